/*
 * Turns a text of "key = value" lines into a StandinConfig, and builds the connection string and
 * the built-in value lists. The file is read whole and handed to the parser, which fills one field
 * per known key. A line it cannot use throws with its line number, so a caller gets a complete
 * configuration or none. The password stays apart from the connection text until the full string
 * is asked for.
 */
#include "standin/standin_config.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qor::standin {
namespace {

std::string Trim(const std::string& s) {
    // The '\r' matters because the file is read in binary mode, where lines ending in CRLF keep it
    // after getline.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

template <typename Int>
Int ParseNumber(const std::string& value, int lineNumber) {
    Int result{};
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    // The whole value must be consumed: "12x" stops at the x and throws. So do an empty value and
    // one outside the type's range, such as 40000 for the 16-bit is_admin.
    if (error != std::errc() || end != value.data() + value.size())
        throw std::runtime_error("stand-in configuration, line " + std::to_string(lineNumber) + ": \"" + value +
                                 "\" is not a number");
    return result;
}

}  // namespace

// An entry's place, counted from 0, is its category number: in TradePerson.TaxCat the new rates
// stand at 5 and 6, the old ones at 10 and 11, as the walk-through chooses them. An entry put in
// the middle would shift all those after it.
std::map<std::string, std::string> StandinConfig::DefaultValueLists() {
    return {
        {"TradePerson.TaxCat",
         "Κανονικό καθεστώς,Μειωμένο καθεστώς,Απαλλασσόμενο,Ενδοκοινοτικό,Τρίτες χώρες,Νέοι συντελεστές κανονικού,"
         "Νέοι συντελεστές μειωμένου,Αγρότες ειδικού καθεστώτος,Ναυτιλία,Άρθρο 39α,Παλαιοί συντελεστές κανονικού,"
         "Παλαιοί συντελεστές μειωμένου"},
        {"SKMaterial.VATCtgr", "Κανονικός,Μειωμένος,Υπερμειωμένος,Απαλλαγή"},
    };
}

std::string StandinConfig::FullConnectionString() const {
    if (password.empty()) return connection;
    std::string result = connection;
    if (!result.empty() && result.back() != ';') result += ';';
    // In braces, every '}' doubled, as the connection string rules have it:
    // a password may hold ';', '}', '{' or blanks at its ends.
    std::string braced = "{";
    // For example, connection "DSN=x" and password "a;b}c" give "DSN=x;PWD={a;b}}c};".
    for (const char c : password) braced += c == '}' ? std::string("}}") : std::string(1, c);
    return result + "PWD=" + braced + "};";
}

StandinConfig ParseStandinConfig(const std::string& text) {
    StandinConfig config;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const std::string trimmed = Trim(line);
        // A '#' starts a comment only at the front of a line; later it belongs to the value.
        if (trimmed.empty() || trimmed.front() == '#') continue;
        // Only the first '=' divides, so a connection string keeps its own: "connection = DSN=x"
        // gives the value "DSN=x". A repeated key overwrites the earlier value.
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos)
            throw std::runtime_error("stand-in configuration, line " + std::to_string(lineNumber) + ": no '='");
        const std::string key = Trim(trimmed.substr(0, equals));
        const std::string value = Trim(trimmed.substr(equals + 1));
        if (key == "connection") config.connection = value;
        else if (key == "password") config.password = value;
        else if (key == "session_level") config.sessionLevel = ParseNumber<int32_t>(value, lineNumber);
        else if (key == "is_admin") config.isAdmin = ParseNumber<int16_t>(value, lineNumber);
        else if (key == "database_kind") config.databaseKind = ParseNumber<int32_t>(value, lineNumber);
        else if (key == "selected_keys") config.selectedKeys = value;
        else if (key == "server_name") config.serverName = value;
        else if (key == "selected_count") config.selectedCount = ParseNumber<int32_t>(value, lineNumber);
        else if (key.rfind("valuelist.", 0) == 0 && key.size() > 10) {
            // Both prefixes are 10 characters long, so "valuelist.SKMaterial.VATCtgr" is stored
            // under "SKMaterial.VATCtgr". A bare prefix with no name after it ends as an unknown
            // key.
            config.valueLists[key.substr(10)] = value;
            config.listsGiven.insert(key.substr(10));
        }
        else if (key.rfind("leave_out.", 0) == 0 && key.size() > 10) config.leftOutColumns[key.substr(10)] = value;
        else
            throw std::runtime_error("stand-in configuration, line " + std::to_string(lineNumber) +
                                     ": unknown key \"" + key + "\"");
    }
    return config;
}

StandinConfig ReadStandinConfig(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the stand-in configuration " + path);
    std::ostringstream text;
    // An empty file gives an empty text, which parses to a StandinConfig with its initial values,
    // as no key is required.
    text << file.rdbuf();
    return ParseStandinConfig(text.str());
}

}  // namespace qor::standin
