/*
 * Settles whether a run may go ahead, from the command line or from a typed answer. TakeYes lifts
 * the consent word out of the arguments, MissingConsent gives a reason when nobody could answer,
 * and Ask prints what will happen, then passes at once or reads one line. That line counts as
 * consent only if trimming and folding turn it into one of four accepted words.
 */
#include "procedure/confirmation.h"

#include <array>

#include "base/invocation.h"

namespace qor::qorvat {
namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The Latin letters folded to lower case, and the Greek capitals of ΝΑΙ with
// the accented forms of the iota folded to a bare ι: what a person types for yes.
std::string Folded(std::string_view text) {
    static const std::array<std::pair<std::string_view, std::string_view>, 6> greek{{
        {"Ν", "ν"}, {"Α", "α"}, {"Ι", "ι"}, {"Ί", "ι"}, {"ί", "ι"}, {"Ά", "α"},
    }};
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        // Each key is a whole UTF-8 letter, so a match skips all its bytes at once; "ΝΑΊ" becomes
        // "ναι" in three rounds. Near the end substr yields a shorter piece, which simply fails to
        // match.
        for (const auto& [from, to] : greek) {
            if (text.substr(at, from.size()) == from) {
                out += to;
                at += from.size();
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        // Bytes of other UTF-8 letters lie outside A to Z and are copied unchanged, one at a time.
        const char c = text[at++];
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

}  // namespace

bool IsYesAnswer(std::string_view answer) {
    const std::string folded = Folded(Trimmed(answer));
    return folded == "ναι" || folded == "ν" || folded == "yes" || folded == "y";
}

std::string MissingConsent(bool yes, bool stdinIsTerminal) {
    if (yes || stdinIsTerminal) return "";
    return "standard input is not a terminal, so nobody can answer \"" + std::string(kStartQuestion) +
           "\": give --yes to run without the question";
}

std::string NotRunAtTheQuestion(bool stopped) {
    return std::string("not run: ") + (stopped ? "stopped at the question" : "the answer was not yes") +
           "; nothing was changed and nothing recorded";
}

// Words keep their order in rest, which holds the argv pointers themselves, so argv must outlive
// the result. A repeated --yes counts once.
ConsentWords TakeYes(int argc, const char* const* argv) {
    ConsentWords words;
    for (int i = 0; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--yes") words.yes = true;
        else words.rest.push_back(argv[i]);
    }
    return words;
}

ConsentWords TakeYesOfARun(int argc, const char* const* argv) {
    ConsentWords words = TakeYes(argc, argv);
    // The first word of the original line is tested, not of rest, so "--yes run" is refused while
    // "run --yes" passes.
    if (words.yes && (argc == 0 || std::string_view(argv[0]) != "run"))
        throw UsageError("--yes is for run: a plan asks nothing and changes nothing");
    return words;
}

Confirmation::Confirmation(bool yes, std::ostream& out, LineReader readLine)
    : yes_(yes), out_(out), readLine_(std::move(readLine)) {}

bool Confirmation::Ask(const std::string& what, const std::string& caution) {
    out_ << what;
    if (yes_) {
        out_ << "(--yes: no question asked)\n" << std::flush;
        return true;
    }
    if (!caution.empty()) out_ << "Προσοχή: " << caution << "\n";
    out_ << kStartQuestion << " [Ναι/Όχι] " << std::flush;
    const std::optional<std::string> answer = readLine_();
    // Without an answer the cursor may still stand after the question, so the line is ended before
    // anything else is printed.
    if (!answer) out_ << "\n";
    return answer && IsYesAnswer(*answer);
}

}  // namespace qor::qorvat
