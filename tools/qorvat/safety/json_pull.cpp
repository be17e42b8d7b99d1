/*
 * Pulls values off a JSON text from a position that moves forward as the caller asks for them. The
 * caller opens an object or list, then alternates NextField or NextItem with reading or skipping
 * exactly one value until false comes back. Each open level has a flag in first_, which decides
 * whether a comma is due and is dropped at the closing bracket. A mismatch throws with the offset
 * reached.
 */
#include "safety/json_pull.h"

#include <charconv>
#include <stdexcept>

#include "json_text.h"

namespace qor::companion::safety {

void JsonPull::Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(at_));
}

void JsonPull::Blanks() {
    while (at_ < text_.size() && IsJsonBlank(text_[at_])) ++at_;
}

// Leaves the position on the character it returns, so callers can choose a branch before taking
// anything.
char JsonPull::Peek() {
    Blanks();
    if (at_ >= text_.size()) Fail("the text ends early");
    return text_[at_];
}

void JsonPull::Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' expected");
    ++at_;
}

void JsonPull::BeginObject() {
    Expect('{');
    first_.push_back(true);
}

bool JsonPull::NextField(std::string& name) {
    if (first_.empty()) Fail("no object is open");
    if (Peek() == '}') {
        ++at_;
        first_.pop_back();
        return false;
    }
    // The comma is taken only before a second or later member, so {"a":1,} fails: after the comma
    // String meets } instead of a quote.
    if (!first_.back()) Expect(',');
    first_.back() = false;
    name = String();
    Expect(':');
    return true;
}

void JsonPull::BeginArray() {
    Expect('[');
    first_.push_back(true);
}

bool JsonPull::NextItem() {
    if (first_.empty()) Fail("no list is open");
    if (Peek() == ']') {
        ++at_;
        first_.pop_back();
        return false;
    }
    // After a comma true is returned without looking further, so in [1,] it is the read of the
    // next item that fails on ].
    if (!first_.back()) Expect(',');
    first_.back() = false;
    return true;
}

bool JsonPull::NextIsNull() {
    if (Peek() != 'n') return false;
    if (text_.substr(at_, 4) != "null") Fail("a value expected");
    at_ += 4;
    return true;
}

std::string JsonPull::String() {
    Expect('"');
    std::string out;
    for (;;) {
        // Everything up to the next quote or backslash is copied in one stretch, and bytes above
        // 0x7F pass through unchanged.
        const std::size_t plain = text_.find_first_of("\"\\", at_);
        if (plain == std::string_view::npos) Fail("an open string");
        for (std::size_t i = at_; i < plain; ++i)
            if (static_cast<unsigned char>(text_[i]) < 0x20) {
                at_ = i;
                Fail("a raw control character in a string");
            }
        out.append(text_.substr(at_, plain - at_));
        at_ = plain + 1;
        if (text_[plain] == '"') return out;
        if (at_ >= text_.size()) Fail("an open escape");
        const char e = text_[at_++];
        if (const std::optional<char> simple = SimpleEscape(e)) {
            out += *simple;
            continue;
        }
        switch (e) {
            case 'u': {
                const auto hex = [&]() {
                    uint32_t code = 0;
                    if (HexDigits(text_, at_, code) != 4) Fail("a \\u escape needs four hexadecimal digits");
                    at_ += 4;
                    return code;
                };
                uint32_t code = hex();
                if (IsHighSurrogate(code) && text_.substr(at_, 2) == "\\u") {
                    at_ += 2;
                    const uint32_t low = hex();
                    if (!IsLowSurrogate(low)) Fail("a lone surrogate");
                    code = PairedCodePoint(code, low);
                } else if (code >= 0xDC80 && code <= 0xDCFF) {
                    // A byte of the rows that is no UTF-8, as the snapshot writes it.
                    out += static_cast<char>(code - 0xDC00);
                    break;
                }
                AppendUtf8(code, out);
                break;
            }
            default: Fail("an unknown escape");
        }
    }
}

std::optional<std::string> JsonPull::StringOrNull() {
    if (NextIsNull()) return std::nullopt;
    return String();
}

std::optional<std::string> JsonPull::TextOrNull() {
    if (Peek() != '{') return StringOrNull();
    BeginObject();
    std::string field;
    if (!NextField(field) || field != "bytes") Fail("a text's bytes expected");
    const std::string hex = String();
    if (hex.size() % 2 != 0) Fail("a text's bytes are an odd number of hexadecimal digits");
    const auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        Fail("a text's bytes are not lower-case hexadecimal digits");
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // Two digits make a byte: 4a gives 4 << 4 | 10, which is 74, the letter J.
    for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(digit(hex[i]) << 4 | digit(hex[i + 1]));
    if (NextField(field)) Fail("a text's bytes with more than them");
    return bytes;
}

int64_t JsonPull::WholeNumber() {
    Blanks();
    int64_t value = 0;
    const char* begin = text_.data() + at_;
    const auto [stop, error] = std::from_chars(begin, text_.data() + text_.size(), value);
    // A number too large for int64_t sets error and fails here rather than wrapping.
    if (error != std::errc() || stop == begin) Fail("a whole number expected");
    at_ += static_cast<std::size_t>(stop - begin);
    // from_chars stops at the first character that is no digit, so 12.5 would otherwise pass as 12
    // and leave .5 behind.
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))
        Fail("a whole number expected");
    return value;
}

std::optional<int64_t> JsonPull::WholeNumberOrNull() {
    if (NextIsNull()) return std::nullopt;
    return WholeNumber();
}

// Nested values are passed over by recursion, and strings go through String, so a bracket inside
// one does not end the object.
void JsonPull::Skip() {
    const char c = Peek();
    if (c == '"') {
        String();
    } else if (c == '{') {
        BeginObject();
        std::string name;
        while (NextField(name)) Skip();
    } else if (c == '[') {
        BeginArray();
        while (NextItem()) Skip();
    } else if (c == 'n' || c == 't' || c == 'f') {
        for (const std::string_view word : {"null", "true", "false"})
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return;
            }
        Fail("a value expected");
    } else {
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::string_view("+-.eE0123456789").find(text_[at_]) != std::string_view::npos))
            ++at_;
        if (at_ == start) Fail("a value expected");
    }
}

// Reading a value stops right after it, so trailing text goes unnoticed unless the caller finishes
// with this call.
void JsonPull::End() {
    Blanks();
    if (at_ != text_.size()) Fail("text after the value");
}

}  // namespace qor::companion::safety
