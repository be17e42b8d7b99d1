/*
 * Writes and reads back one message form: the prefix, a number counted from 1, a colon with a
 * space, and the note. Both functions rest on this form and must change together.
 */
#include "run_journal/statement_note.h"

#include <string_view>

namespace qor::qorvat {

namespace {
constexpr std::string_view kStatementNotePrefix = "statement ";
}

std::string StatementNoteMessage(std::size_t index, const std::string& note) {
    return std::string(kStatementNotePrefix) + std::to_string(index + 1) + ": " + note;
}

std::optional<std::pair<std::size_t, std::string>> StatementNoteOf(const std::string& message) {
    if (message.rfind(kStatementNotePrefix, 0) != 0) return std::nullopt;
    const std::size_t digits = kStatementNotePrefix.size();
    const std::size_t colon = message.find(": ", digits);
    // At most nine digits, so the number stays below 1,000,000,000 and cannot overflow even a
    // 32-bit size_t.
    if (colon == std::string::npos || colon == digits || colon - digits > 9) return std::nullopt;
    std::size_t number = 0;
    for (std::size_t i = digits; i < colon; ++i) {
        if (message[i] < '0' || message[i] > '9') return std::nullopt;
        number = number * 10 + static_cast<std::size_t>(message[i] - '0');
    }
    if (number == 0) return std::nullopt;
    return std::make_pair(number, message.substr(colon + 2));
}

}  // namespace qor::qorvat
