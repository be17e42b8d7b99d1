/*
 * Turns the words of a command line into an Invocation, and throws UsageError for a line that is
 * malformed or contradicts itself. ParseArguments walks the words once: SplitOption and
 * OptionValue find an option's value, Apply converts and stores it, and plain words set the mode
 * and the procedure. Rules that join several options wait for CheckComplete after the last word,
 * because options may come in any order. The journal functions at the end work on paths: the one
 * the line gave, or a default derived from the settings path.
 */
#include "base/invocation.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "base/platform.h"
#include "base/whole_number.h"
#include "items/item_statements.h"
#include "journal/file_journal.h"
#include "journal/run_record.h"

#ifdef _WIN32
#include "platform/site_journal_place.h"
#endif

namespace qor::qorvat {
namespace {

// The range in the message follows Int, so for a category code it reads -32768 to 32767.
template <typename Int>
Int ParseInteger(const std::string& option, const std::string& text) {
    const std::optional<Int> value = WholeNumberOf<Int>(text);
    if (!value)
        throw UsageError(option + " needs a whole number between " + std::to_string(std::numeric_limits<Int>::min()) +
                         " and " + std::to_string(std::numeric_limits<Int>::max()) + ", not \"" + text + "\"");
    return *value;
}

int16_t ParseCode(const std::string& option, const std::string& text) { return ParseInteger<int16_t>(option, text); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One rate of a list as the list writes it: blanks, a sign, digits with at
// most one '.' among them, blanks; or nothing at all, for no new rate. The
// comma parts the rates, so it cannot also be the decimal point here, and
// nothing is read up to a bad character as the rate boxes read: "23;13"
// and "1e1" are no list of rates. Whether the number is a rate is the
// rate boxes' rule to judge, later.
std::optional<std::string> ListedRate(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    std::size_t end = text.size();
    while (end > at && IsBlank(text[end - 1])) --end;
    const std::string rate = text.substr(at, end - at);
    // The sign is stepped over here but stays in the text returned. "+.5" and "5." pass, "1.2.3"
    // fails at its second point, and a lone "-" or "." fails below for want of a digit.
    std::size_t i = rate.empty() || (rate[0] != '+' && rate[0] != '-') ? 0 : 1;
    bool digit = false;
    bool point = false;
    for (; i < rate.size(); ++i) {
        if (rate[i] >= '0' && rate[i] <= '9') digit = true;
        else if (rate[i] == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!rate.empty() && !digit) return std::nullopt;
    // An empty text is returned as a value, not as nullopt: it is a place left blank in the list,
    // which the caller accepts.
    return rate;
}

// "24,,6" gives "24", "" and "6"; "23.5" gives the first rate and leaves the other two empty.
std::array<std::string, 3> ParseRateList(const std::string& option, const std::string& text) {
    std::array<std::string, 3> rates;
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Tested before the piece is stored, so that a fourth can't be written past the array.
        // "1,2,3," is refused too, since the last comma opens a fourth, empty piece.
        if (index == rates.size()) throw UsageError(option + " takes at most three rates (high,low,super-reduced)");
        const std::optional<std::string> rate =
            ListedRate(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!rate)
            throw UsageError(option + " takes up to three numbers separated by commas, with '.' as the decimal "
                             "point (\"24,13,6\", \"24,,6\", \"23.5\"), not \"" + text + "\"");
        rates[index++] = *rate;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return rates;
}

// The text goes into the item statements as it is, so only whole numbers,
// with blanks around them, may pass.
void CheckKeyList(const std::string& text) {
    // This always throws, so the code after each call may take it that the tested condition did
    // not hold.
    const auto refuse = [&] {
        std::string why = "--keys takes whole numbers separated by commas, not \"" + text + "\"";
        if (items::IsSelectStatement(text)) why += "; a statement goes with --select";
        throw UsageError(why);
    };
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        const std::size_t start = at;
        if (at < text.size() && text[at] == '-') ++at;
        const std::size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        // No digit where a key must stand covers an empty list, "1,,2", "1," and "+5", as only a
        // minus sign is stepped over.
        if (at == digits) refuse();
        int64_t key = 0;
        // The characters are known to be good by now; from_chars is asked only whether the key
        // fits 64 bits. 9223372036854775808 is refused, and the number itself is dropped because
        // the text is what gets stored.
        if (std::from_chars(text.data() + start, text.data() + at, key).ec != std::errc()) refuse();
        while (at < text.size() && IsBlank(text[at])) ++at;
        // The only way out without a refusal, reached just after a complete key and its blanks, so
        // the list can't end on a comma.
        if (at == text.size()) return;
        if (text[at] != ',') refuse();
        ++at;
    }
}

// A key statement is the user's own SQL; it must at least be one, or the
// core would take it for a list of keys.
void CheckKeyStatement(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    // Seven characters are the word and the blank that must end it: "SELECT id" passes, "selected"
    // does not. Only this copy is put in lower case; the statement itself keeps its letters.
    std::string word = text.substr(at, 7);
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word.size() < 7 || word.compare(0, 6, "select") != 0 || !IsBlank(word[6]))
        throw UsageError("--select takes a statement that begins with select, not \"" + text + "\"");
}

constexpr const char* kItemsOnce = "give the items once, with --keys, with --item-codes or with --select";

// The host's item codes are texts: a code is what stands between the commas,
// its blanks around it dropped, and none may be empty.
std::vector<std::string> ParseItemCodes(const std::string& text) {
    // " A1 , B 2" gives "A1" and "B 2": blanks inside a code stay. The result holds at least one
    // code, because an empty text is refused as an empty code.
    std::vector<std::string> codes;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        std::string code = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!code.empty() && IsBlank(code.front())) code.erase(code.begin());
        while (!code.empty() && IsBlank(code.back())) code.pop_back();
        if (code.empty()) throw UsageError("--item-codes takes item codes separated by commas, none empty, not \"" + text + "\"");
        codes.push_back(code);
        if (comma == std::string::npos) return codes;
        start = comma + 1;
    }
}

// Which options each procedure takes, besides the common ones.
const std::map<std::string, std::set<Procedure>>& ProcedureOptions() {
    // ParseArguments uses the keys to tell known options from unknown ones, and CheckComplete uses
    // the sets to refuse an option of another procedure. An option added here also needs its
    // branch in Apply, which passes over a name it has no branch for.
    static const std::map<std::string, std::set<Procedure>> options{
        {"--new-cat", {Procedure::Switch}},          {"--to-new-cat", {Procedure::Switch}},
        {"--old-cat", {Procedure::Switch}},          {"--to-old-cat", {Procedure::Switch}},
        {"--normal-old", {Procedure::Transfer}},     {"--normal-to", {Procedure::Transfer}},
        {"--normal-rates", {Procedure::Transfer}},   {"--reduced-old", {Procedure::Transfer}},
        {"--reduced-to", {Procedure::Transfer}},     {"--reduced-rates", {Procedure::Transfer}},
        {"--keys", {Procedure::Items}},              {"--select", {Procedure::Items}},
        {"--item-codes", {Procedure::Items}},
        {"--new-category", {Procedure::Items}},      {"--current-category", {Procedure::Items}},
    };
    return options;
}

const std::set<std::string>& CommonOptions() {
    static const std::set<std::string> options{"--connect", "--config",  "--database-kind", "--settings",
                                               "--journal", "--log",     "--dialect"};
    return options;
}

// The first branch that matches ends the chain, so the test for an empty file name has to stand
// before the branches that store those paths.
void Apply(Invocation& inv, const std::string& option, const std::string& value) {
    if (option == "--connect") inv.connect = value;
    else if (option == "--config") inv.configPath = value;
    else if (option == "--database-kind") inv.databaseKind = ParseInteger<int32_t>(option, value);
    else if ((option == "--settings" || option == "--journal" || option == "--log") && value.empty())
        throw UsageError(option + " needs a file, not an empty word");
    else if (option == "--settings") inv.settingsPath = value;
    else if (option == "--journal" || option == "--log") {
        // --log is the older name of --journal, which the other commands take.
        if (!inv.logPath.empty()) throw UsageError("give the journal once, with --journal (or --log)");
        // ParseArguments catches one name given twice, but not --journal together with --log. An
        // empty value was refused above, so a path already present here means that the other name
        // came first.
        inv.logPath = value;
    }
    else if (option == "--dialect") {
        if (value == "oracle") inv.dialect = Dialect::Oracle;
        else if (value == "sqlserver") inv.dialect = Dialect::SqlServer;
        else throw UsageError("--dialect is oracle or sqlserver, not \"" + value + "\"");
    } else if (option == "--new-cat") inv.switchInput.newCat = ParseCode(option, value);
    else if (option == "--to-new-cat") inv.switchInput.toNewCat = ParseCode(option, value);
    else if (option == "--old-cat") inv.switchInput.oldCat = ParseCode(option, value);
    else if (option == "--to-old-cat") inv.switchInput.toOldCat = ParseCode(option, value);
    else if (option == "--normal-old") inv.transfer.normal.existing = ParseCode(option, value);
    else if (option == "--normal-to") inv.transfer.normal.oldRates = ParseCode(option, value);
    else if (option == "--normal-rates") inv.transfer.normal.rateTexts = ParseRateList(option, value);
    else if (option == "--reduced-old") inv.transfer.reduced.existing = ParseCode(option, value);
    else if (option == "--reduced-to") inv.transfer.reduced.oldRates = ParseCode(option, value);
    else if (option == "--reduced-rates") inv.transfer.reduced.rateTexts = ParseRateList(option, value);
    else if (option == "--keys" || option == "--select") {
        // Three options fill the one choice of items, and a repeat under another name is caught
        // here. The test works because each of them leaves keyList or codes non-empty once it is
        // accepted.
        if (!inv.items.keyList.empty() || !inv.items.codes.empty()) throw UsageError(kItemsOnce);
        if (value.empty()) throw UsageError(option + " needs a value");
        if (option == "--keys") CheckKeyList(value);
        else CheckKeyStatement(value);
        inv.items.keyList = value;
        // keyList holds either a list of keys or a statement; this flag records which of the two
        // checks it passed.
        inv.items.keysAreSelect = option == "--select";
    } else if (option == "--item-codes") {
        if (!inv.items.keyList.empty() || !inv.items.codes.empty()) throw UsageError(kItemsOnce);
        inv.items.codes = ParseItemCodes(value);
    } else if (option == "--new-category") inv.items.newCategory = ParseCode(option, value);
    else if (option == "--current-category") inv.items.currentCategory = ParseCode(option, value);
}

std::optional<Procedure> ProcedureNamed(const std::string& word) {
    if (word == "switch") return Procedure::Switch;
    if (word == "transfer") return Procedure::Transfer;
    if (word == "items") return Procedure::Items;
    return std::nullopt;
}

// The mode and the procedure are tested first because the later rules dereference both. The order
// also decides which message a line with several mistakes gets.
void CheckComplete(const Invocation& inv, const std::set<std::string>& given) {
    if (!inv.mode) throw UsageError("say what to do: plan or run");
    if (!inv.procedure) throw UsageError("name the procedure: switch, transfer or items");
    for (const std::string& option : given) {
        const auto found = ProcedureOptions().find(option);
        // An option not found in the map is a common one, which goes with every procedure.
        if (found != ProcedureOptions().end() && !found->second.count(*inv.procedure))
            throw UsageError(option + " does not belong to " + ProcedureName(*inv.procedure));
    }
    if (inv.offline && *inv.mode != Mode::Plan) throw UsageError("--offline is for plan only");
    if (inv.yes && *inv.mode != Mode::Run) throw UsageError("--yes is for run: a plan asks nothing and changes nothing");
    if (inv.dialect && !inv.offline) throw UsageError("--dialect is for plan --offline; online the database kind decides");
    if (inv.dialect && inv.databaseKind) throw UsageError("give --dialect or --database-kind, not both");
    if (inv.offline && (!inv.connect.empty() || !inv.configPath.empty()))
        throw UsageError("--offline runs without a database: leave out --connect and --config");
    if (!inv.offline && inv.connect.empty() && inv.configPath.empty())
        throw UsageError("name the database with --connect or --config (or plan --offline)");
    // given is asked rather than logPath, so that the message names the option the user typed.
    for (const char* journal : {"--journal", "--log"})
        if (inv.offline && given.count(journal))
            throw UsageError(std::string(journal) + " is for a database: an offline plan records nothing");
    if (*inv.procedure == Procedure::Items) {
        if (inv.items.keyList.empty() && inv.items.codes.empty())
            throw UsageError("items needs --keys, --item-codes or --select");
        if (inv.offline && !inv.items.codes.empty())
            throw UsageError("--item-codes is read from the items of a database: offline, give --keys");
        // Presence is read from given, not from the stored number, so a code of 0 would still
        // count as given.
        if (!given.count("--new-category")) throw UsageError("items needs --new-category");
        if (inv.offline && !inv.items.currentCategory)
            throw UsageError("items offline needs --current-category: there is no database to read it from");
        if (!inv.offline && inv.items.currentCategory)
            throw UsageError("--current-category is for plan --offline; online it is read from the items");
    }
}

}  // namespace

const char* ProcedureName(Procedure procedure) {
    switch (procedure) {
        case Procedure::Switch: return "switch";
        case Procedure::Transfer: return "transfer";
        case Procedure::Items: return "items";
    }
    // Reached only by a value outside the enumerators; the switch has no default branch.
    return "?";
}

// Only the first '=' splits, so "--connect=DSN=x" gives the value "DSN=x". "--keys=" gives an
// empty value, which is not the same as none: OptionValue then doesn't take the next word.
OptionWord SplitOption(const std::string& word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) return {word, std::nullopt};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

// Moves i onto the word it takes, so that the caller's loop doesn't read it again. That word is
// taken whatever it looks like, which lets "--keys -5" work.
std::string OptionValue(const OptionWord& option, int argc, const char* const* argv, int& i) {
    if (option.value) return *option.value;
    if (i + 1 >= argc) throw UsageError(option.name + " needs a value");
    return argv[++i];
}

// argv must begin after the program's own name: the word at index 0 is read like the others.
Invocation ParseArguments(int argc, const char* const* argv) {
    Invocation inv;
    std::set<std::string> given;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        // Reading goes on after a request for help, so a malformed word still throws; only the
        // test for completeness at the end is left out.
        if (word == "--help" || word == "-h") {
            inv.help = true;
            continue;
        }
        if (word == "--offline") {
            inv.offline = true;
            continue;
        }
        if (word == "--yes") {
            if (inv.yes) throw UsageError("--yes is given twice");
            inv.yes = true;
            continue;
        }
        if (word.rfind("--", 0) == 0) {
            const OptionWord option = SplitOption(word);
            // Switches without a value are matched as whole words above, so "--offline=1" arrives
            // here and is refused as unknown.
            if (!CommonOptions().count(option.name) && !ProcedureOptions().count(option.name))
                throw UsageError("unknown option " + option.name);
            const std::string value = OptionValue(option, argc, argv, i);
            // Tested before Apply, so a second value never replaces the first.
            if (!given.insert(option.name).second) throw UsageError(option.name + " is given twice");
            Apply(inv, option.name, value);
            continue;
        }
        // The mode counts only before the procedure: "plan switch" is accepted, while in "switch
        // plan" the second word is unexpected. A second mode word is refused in the same way.
        if (!inv.mode && !inv.procedure && (word == "plan" || word == "run")) {
            inv.mode = word == "plan" ? Mode::Plan : Mode::Run;
        } else if (!inv.procedure && ProcedureNamed(word)) {
            inv.procedure = ProcedureNamed(word);
        } else if (word == "undo") {
            throw UsageError("undo comes right after plan or run: qorvat plan undo --before SNAP.json --run N ...");
        } else {
            throw UsageError("unexpected word \"" + word + "\"");
        }
    }
    if (!inv.help) CheckComplete(inv, given);
    return inv;
}

// On Windows a site place, when one is set, wins over the settings file's folder. If reading it or
// turning it into a string throws, the choice falls through to that folder.
std::string DefaultJournalPath(const std::string& settingsPath) {
#ifdef _WIN32
    // Beside the DLL, qorvat follows the site-wide place that the add-in
    // follows, under the same rule: set by administrators only.
    if (const std::string program = ProgramFolder(); !program.empty()) {
        try {
            const win32::SitePlace site = win32::ReadSitePlace(std::filesystem::path(program));
            if (!site.file.empty()) return site.file.string();
        } catch (const std::exception&) {
            // A place with no name in the ANSI code page cannot be passed on as one.
        }
    }
#endif
    std::filesystem::path folder;
    // Without a settings file the folder stays empty, and the result is the bare file name,
    // relative to the current folder.
    if (!settingsPath.empty()) folder = std::filesystem::path(settingsPath).parent_path();
    return (folder / journal::kJournalFileName).string();
}

// On Windows this holds for a journal at the site place, or for one with the usual file name in a
// folder that also contains kAddinProgram; a usual name alone is not enough. On other systems it
// is false for every path.
bool MeetingJournal(const std::string& journalPath) {
#ifdef _WIN32
    const std::filesystem::path journal(journalPath);
    if (const std::string program = ProgramFolder(); !program.empty()) {
        try {
            const win32::SitePlace site = win32::ReadSitePlace(std::filesystem::path(program));
            if (!site.file.empty() && site.file == journal) return true;
        } catch (const std::exception&) {
            // No site place that could be passed on as a name: none to match.
        }
    }
    // The add-in's own journal beside the settings file is the one in the
    // DLL's folder: only there does the package keep one for every user.
    std::error_code absent;
    // With the error code passed in, a folder that is missing or can't be looked at gives false
    // instead of an exception.
    return journal.filename() == journal::kJournalFileName &&
           std::filesystem::is_regular_file(journal.parent_path() / journal::kAddinProgram, absent);
#else
    static_cast<void>(journalPath);  // a POSIX file takes the umask's rights
    return false;
#endif
}

// An empty logPath can only mean that neither --journal nor --log was given, since Apply refuses
// an empty value for both.
std::string LogFilePath(const Invocation& invocation) {
    return invocation.logPath.empty() ? DefaultJournalPath(invocation.settingsPath) : invocation.logPath;
}

}  // namespace qor::qorvat
