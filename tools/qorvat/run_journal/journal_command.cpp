#include "run_journal/journal_command.h"

#include <filesystem>
#include <fstream>

#include "base/exit_codes.h"
#include "base/failure.h"
#include "base/file_problem.h"
#include "base/invocation.h"
#include "base/terminal_text.h"
#include "base/whole_number.h"
#include "run_journal/journal_table.h"

namespace qor::qorvat {

JournalRequest ParseJournalArguments(int argc, const char* const* argv) {
    JournalRequest request;
    bool runGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            // Parsing goes on after the help word, so "--help --bogus" still throws.
            request.help = true;
            continue;
        }
        if (word.rfind("--", 0) == 0) {
            const OptionWord option = SplitOption(word);
            if (option.name != "--run" && option.name != "--settings")
                throw UsageError("unknown option " + option.name + " of journal");
            const std::string value = OptionValue(option, argc, argv, i);
            if (option.name == "--run") {
                if (runGiven) throw UsageError("--run is given twice");
                runGiven = true;
                // Zero is refused because numbering starts at 1; the journal reader gives 0 to
                // snapshot records, which are no runs.
                const std::optional<int> number = WholeNumberOf<int>(value);
                if (!number || *number < 1)
                    throw UsageError("--run needs the number of a run, 1 or more, not \"" + value + "\"");
                request.run = *number;
            } else {
                if (!request.settingsPath.empty()) throw UsageError("--settings is given twice");
                request.settingsPath = value;
            }
            continue;
        }
        if (!request.file.empty()) throw UsageError("unexpected word \"" + word + "\": journal reads one file");
        request.file = word;
    }
    // Checked after the loop, so the order of the words does not matter; JournalFilePath would
    // otherwise silently ignore the settings.
    if (!request.file.empty() && !request.settingsPath.empty())
        throw UsageError("name the journal FILE or the --settings beside which it lies, not both");
    return request;
}

std::string JournalFilePath(const JournalRequest& request) {
    return request.file.empty() ? DefaultJournalPath(request.settingsPath) : request.file;
}

int ShowJournal(const JournalRequest& request, std::ostream& out, std::ostream& err) {
    const std::string path = JournalFilePath(request);
    // A folder opens as a stream that reads nothing, and would show an empty journal.
    std::ifstream in;
    std::string why = UnreadableBecause(path);
    if (why.empty()) {
        in.open(std::filesystem::path(path), std::ios::binary);
        if (!in) why = "it cannot be opened";
    }
    if (!why.empty()) {
        return Fail(err, kExitUsage, "the journal " + FullPath(path) + " cannot be read: " + why);
    }
    return PrintJournal(in, request.run, out, err);
}

}  // namespace qor::qorvat
