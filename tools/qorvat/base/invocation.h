// What one command line asks for, once parsed: the mode (plan or run), the
// procedure and its inputs, where to connect and where to log. Parsing only
// checks the shape of the line; whether the inputs would merge categories is
// judged later, the way the engine and the dialogs judge it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qor::qorvat {

enum class Mode { Plan, Run };
enum class Procedure { Switch, Transfer, Items };
enum class Dialect { Oracle, SqlServer };

// A line the program cannot make sense of; the text says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One regime of the transfer. A rate text that is absent stands for no new
// rate; the texts are judged with the rate-box rules.
struct RegimeInput {
    std::optional<int16_t> existing;   // --normal-old / --reduced-old
    std::optional<int16_t> oldRates;   // --normal-to / --reduced-to
    std::optional<std::array<std::string, 3>> rateTexts;  // --normal-rates / --reduced-rates
};

struct SwitchInput {
    // The restore dialog's presets.
    int16_t newCat = 5;
    int16_t toNewCat = 0;
    int16_t oldCat = 0;
    int16_t toOldCat = 10;
};

struct TransferInput {
    RegimeInput normal;
    RegimeInput reduced;
};

struct ItemsInput {
    // Exactly one of the two forms the host gives for a selection.
    std::string keyList;
    bool keysAreSelect = false;
    // The items' codes as the host's users know them (--item-codes): read
    // into keyList from the items once connected, before the question.
    std::vector<std::string> codes;
    int16_t newCategory = -1;
    // Only without a database: the category the items are taken to share.
    std::optional<int16_t> currentCategory;
};

struct Invocation {
    // Set when --help was asked for: the words before it choose the text.
    bool help = false;
    std::optional<Mode> mode;
    std::optional<Procedure> procedure;

    bool offline = false;
    std::optional<Dialect> dialect;
    std::optional<int32_t> databaseKind;
    std::string connect;     // --connect
    std::string configPath;  // --config
    std::string settingsPath;
    std::string logPath;
    // --yes: run without the question, as a script does.
    bool yes = false;

    SwitchInput switchInput;
    TransferInput transfer;
    ItemsInput items;
};

// argv without the program name. Throws UsageError.
Invocation ParseArguments(int argc, const char* const* argv);

// An option word, "--name" or "--name=value", split at its '='.
struct OptionWord {
    std::string name;
    std::optional<std::string> value;
};
OptionWord SplitOption(const std::string& word);
// The option's value: the one after its '=', else the next word of argv
// (i moves on to it). Throws UsageError when there is none.
std::string OptionValue(const OptionWord& option, int argc, const char* const* argv, int& i);

// The journal file: --log, else QorERPSwitchTAXCategory.log beside --settings, else in the current folder.
std::string LogFilePath(const Invocation& invocation);
// QorERPSwitchTAXCategory.log beside the settings file (the add-in's own journal), else in the current folder.
std::string DefaultJournalPath(const std::string& settingsPath);
// Whether a default journal at journalPath is one where every user's runs
// meet, so that one qorvat creates there gets the package's rights (on
// Windows): the site-wide place, or the add-in's journal in the DLL's folder.
// A settings file copied to a private folder, or the working folder, holds a
// journal of the runner's own, which keeps its folder's rights.
bool MeetingJournal(const std::string& journalPath);

const char* ProcedureName(Procedure procedure);

}  // namespace qor::qorvat
