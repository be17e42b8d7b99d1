// The question a run asks before it opens its unit of work: what it will do,
// then "Να ξεκινήσει η εκτέλεση;" on a terminal. The answer is read before
// anything is opened, so that no transaction waits on a person.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qor::qorvat {

inline constexpr const char* kStartQuestion = "Να ξεκινήσει η εκτέλεση;";

// Ναι, ν, yes or y, in either case, blanks around them allowed.
bool IsYesAnswer(std::string_view answer);

// Why a run cannot ask: standard input is no terminal and --yes was not
// given; empty when it can go on. Judged before any connection.
std::string MissingConsent(bool yes, bool stdinIsTerminal);

// What the terminal is told when a run or an undo ends at its question: a
// stop (Ctrl+C, SIGTERM) is said to be one, not taken for an answer.
std::string NotRunAtTheQuestion(bool stopped);

// A line with its --yes words taken out, for a command whose own parser knows
// nothing of the question.
struct ConsentWords {
    bool yes = false;
    std::vector<const char*> rest;
};
ConsentWords TakeYes(int argc, const char* const* argv);
// The same for a line that begins with plan or run: --yes only after run.
// Throws UsageError.
ConsentWords TakeYesOfARun(int argc, const char* const* argv);

class Confirmation {
public:
    // One line the person typed; nullopt at the end of input or a stop request.
    using LineReader = std::function<std::optional<std::string>()>;

    // yes: --yes was given, and nobody is asked.
    Confirmation(bool yes, std::ostream& out, LineReader readLine);

    // Writes what the run will do; true when it may go on. caution, when
    // given, is said again just before the question.
    bool Ask(const std::string& what, const std::string& caution = "");

private:
    bool yes_;
    std::ostream& out_;
    LineReader readLine_;
};

}  // namespace qor::qorvat
