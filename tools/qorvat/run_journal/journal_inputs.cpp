#include "run_journal/journal_inputs.h"

#include <optional>

#include "base/shown_number.h"
#include "base/terminal_text.h"

namespace qor::qorvat {
namespace {

// A field of the inputs as shown: "?" where it is of another kind. The inputs
// only inform the reader; they never decide what is a record, so that adding
// them to the view numbers the journal's runs as before.
std::optional<std::string> ShownText(const JsonValue& object, const char* name) {
    const JsonValue* value = object.find(name);
    if (!value || value->isNull()) return std::nullopt;
    return value->isText() ? TerminalText(value->text()) : std::string("?");
}

std::optional<std::string> ShownNumber(const JsonValue& object, const char* name) {
    const JsonValue* value = object.find(name);
    if (!value || value->isNull()) return std::nullopt;
    return value->isNumber() ? FormatNumber(value->number()) : std::string("?");
}

}  // namespace

std::string ShownTime(const std::string& iso) {
    if (iso.size() < 19 || iso[10] != 'T') return iso;
    return iso.substr(0, 10) + " " + iso.substr(11, 8);
}

std::string RoleWords(const std::string& role) {
    // The preview's and the question's words for the same categories, so
    // that the journal reads as the run read when it was asked.
    for (const std::string regime : {"normal", "reduced"}) {
        if (role == regime + "InUse") return regime + " regime, the category in use";
        if (role == regime + "OldRatesTo") return regime + " regime, the old-rates category";
    }
    // The switch's: the category in use goes to the old rates' code.
    if (role == "newRates") return "the category of the new rates";
    if (role == "newRatesTo") return "the category of the new rates becomes";
    if (role == "inUse") return "the category in use";
    if (role == "oldRatesTo") return "the category in use becomes";
    if (role == "current") return "the VAT category of the items";
    if (role == "new") return "the new VAT category";
    return TerminalText(role);
}

std::vector<std::string> InputsOf(const JsonValue& r) {
    std::vector<std::string> lines;
    const JsonValue* inputs = r.find("inputs");
    if (!inputs || !inputs->isObject()) return lines;
    if (const JsonValue* categories = inputs->find("categories"); categories && categories->isArray()) {
        for (const JsonValue& c : categories->array()) {
            const JsonValue* codeValue = c.find("code");
            const bool none = codeValue && codeValue->isNumber() && codeValue->number() < 0;
            const std::optional<std::string> text = ShownText(c, "text");
            const JsonValue* role = c.find("role");
            std::string line = (role && role->isText() ? RoleWords(role->text()) : ShownText(c, "role").value_or("?")) +
                               ": " + ShownNumber(c, "code").value_or("-");
            if (none) line += " (none)";
            else if (text && !text->empty()) line += " " + *text;
            lines.push_back(line);
        }
    }
    if (const JsonValue* rates = inputs->find("rates"); rates && rates->isObject()) {
        for (const std::string& regime : rates->keys) {
            std::string line = "rates " + TerminalText(regime);
            const JsonValue& list = (*rates)[regime];
            if (list.isArray())
                for (std::size_t i = 0; i < list.array().size(); ++i)
                    line += (i ? ", " : " ") + (list.array()[i].isNumber() ? FormatNumber(list.array()[i].number()) : "-");
            lines.push_back(line);
        }
    }
    for (const char* field : {"keys", "keyStatement"})
        if (const JsonValue* value = inputs->find(field); value && value->isText())
            lines.push_back(field + (" " + TerminalText(value->text())));
    if (const JsonValue* undoes = inputs->find("undoes"); undoes && undoes->isObject()) {
        const std::optional<std::string> time = ShownText(*undoes, "time");
        lines.push_back("undoes run " + ShownNumber(*undoes, "run").value_or("-") + ", " +
                        ShownText(*undoes, "procedure").value_or("-") + ", " +
                        (time && *time != "?" ? ShownTime((*undoes)["time"].text()) : time.value_or("-")));
    }
    return lines;
}

}  // namespace qor::qorvat
