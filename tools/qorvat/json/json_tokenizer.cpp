#include "json/json_tokenizer.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "json/json_text.h"

namespace qor::qorvat {

JsonTokenizer::JsonTokenizer(std::istream& source, std::function<void(std::string_view)> read, std::size_t chunk)
    : source_(&source), read_(std::move(read)), chunk_(std::max<std::size_t>(chunk, 1)) {}

void JsonTokenizer::Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(base_ + at_));
}

bool JsonTokenizer::Have(std::size_t n) {
    if (text_.size() - at_ >= n) return true;
    if (!source_) return false;
    Refill(n);
    return text_.size() - at_ >= n;
}

void JsonTokenizer::Refill(std::size_t n) {
    // What is read already goes: every token keeps its own copy of its text.
    buffer_.erase(0, at_);
    base_ += at_;
    at_ = 0;
    while (buffer_.size() < n && *source_) {
        const std::size_t had = buffer_.size();
        buffer_.resize(had + chunk_);
        source_->read(buffer_.data() + had, static_cast<std::streamsize>(chunk_));
        buffer_.resize(had + static_cast<std::size_t>(source_->gcount()));
        if (read_ && buffer_.size() > had) read_(std::string_view(buffer_).substr(had));
    }
    text_ = buffer_;
}

JsonToken JsonTokenizer::Peek() {
    if (!peeked_) {
        token_ = Scan();
        peeked_ = true;
    }
    return token_;
}

JsonToken JsonTokenizer::Take() {
    Peek();
    peeked_ = false;
    return token_;
}

void JsonTokenizer::Blanks() {
    while (Have(1) && IsJsonBlank(text_[at_])) ++at_;
}

char JsonTokenizer::Current() {
    if (!Have(1)) Fail("the text ends early");
    return text_[at_];
}

JsonToken JsonTokenizer::Scan() {
    Blanks();
    place_ = open_.empty() ? JsonPlace::Top : open_.back().object ? JsonPlace::Object : JsonPlace::Array;
    switch (expect_) {
        case Expect::AfterValue: return AfterValue();
        case Expect::ValueOrClose:
            if (Current() == ']') return Close();
            return ValueAt(Current());
        case Expect::Value: return ValueAt(Current());
        case Expect::NameOrClose:
            if (Current() == '}') return Close();
            return NameAt(Current());
        case Expect::Name: return NameAt(Current());
    }
    Fail("a value expected");
}

// After a value: the end of the text, a comma and the next member, or the
// close of the object or array that holds it. A comma is always followed by
// a member, so that no comma stands before a close.
JsonToken JsonTokenizer::AfterValue() {
    if (open_.empty()) {
        if (Have(1)) Fail("text after the value");
        return JsonToken::End;
    }
    const bool object = open_.back().object;
    const char c = Current();
    if (c == ',') {
        ++at_;
        expect_ = object ? Expect::Name : Expect::Value;
        return Scan();
    }
    if (c == (object ? '}' : ']')) return Close();
    Fail(object ? "',' or '}' expected" : "',' or ']' expected");
}

JsonToken JsonTokenizer::Close() {
    ++at_;
    const bool object = open_.back().object;
    open_.pop_back();
    expect_ = Expect::AfterValue;
    return object ? JsonToken::EndObject : JsonToken::EndArray;
}

JsonToken JsonTokenizer::Opened(bool object) {
    if (open_.size() >= kJsonMaxDepth) Fail("nested too deeply");
    ++at_;
    open_.push_back({object, {}});
    expect_ = object ? Expect::NameOrClose : Expect::ValueOrClose;
    return object ? JsonToken::BeginObject : JsonToken::BeginArray;
}

JsonToken JsonTokenizer::Word(std::string_view word, JsonToken token) {
    if (!Have(word.size()) || text_.substr(at_, word.size()) != word) Fail("a value expected");
    at_ += word.size();
    expect_ = Expect::AfterValue;
    return token;
}

JsonToken JsonTokenizer::ValueAt(char c) {
    switch (c) {
        case '{': return Opened(true);
        case '[': return Opened(false);
        case 't': return Word("true", JsonToken::True);
        case 'f': return Word("false", JsonToken::False);
        case 'n': return Word("null", JsonToken::Null);
        case '"':
            ReadString();
            expect_ = Expect::AfterValue;
            return JsonToken::String;
        default: break;
    }
    if (c != '-' && !Digit()) Fail("a value expected");
    ReadNumber();
    expect_ = Expect::AfterValue;
    return JsonToken::Number;
}

// A member's name and its ':'. A name twice in one object would leave the
// reader to choose which of the two holds, and an edited file to hide one.
JsonToken JsonTokenizer::NameAt(char c) {
    if (c != '"') Fail("a name expected");
    ReadString();
    if (!open_.back().names.insert(text_of_).second) {
        // Named when it is short enough to read; a hostile one may be megabytes.
        constexpr std::size_t kShownName = 64;
        Fail(text_of_.size() <= kShownName ? "the key " + JsonQuoted(text_of_) + " twice" : "a long key twice");
    }
    Blanks();
    if (Current() != ':') Fail("':' expected");
    ++at_;
    expect_ = Expect::Value;
    return JsonToken::Name;
}

void JsonTokenizer::ReadString() {
    ++at_;  // the opening '"'
    text_of_.clear();
    for (;;) {
        const auto c = static_cast<unsigned char>(Current());
        if (c == '"') {
            ++at_;
            return;
        }
        if (c == '\\') {
            ReadEscape();
        } else if (c < 0x20) {
            Fail("a raw control character in a string");
        } else if (c < 0x80) {
            // A run of plain characters at once: most of a snapshot's text.
            // Where a stream's window ends inside it, the next turn reads on.
            const std::size_t start = at_;
            while (at_ < text_.size()) {
                const auto p = static_cast<unsigned char>(text_[at_]);
                if (p < 0x20 || p >= 0x80 || p == '"' || p == '\\') break;
                ++at_;
            }
            text_of_.append(text_.substr(start, at_ - start));
        } else {
            Have(4);
            const std::size_t length = Utf8SequenceAt(text_, at_);
            if (length == 0) Fail("bytes that are no UTF-8");
            text_of_.append(text_.substr(at_, length));
            at_ += length;
        }
    }
}

uint32_t JsonTokenizer::ReadHex4() {
    uint32_t code = 0;
    Have(4);
    const std::size_t digits = HexDigits(text_, at_, code);
    at_ += digits;
    if (digits < 4) Fail("a \\u escape needs four hexadecimal digits");
    return code;
}

// An escape; a \u escape of a surrogate only as the high half followed by
// the low half, since a lone one stands for no character.
void JsonTokenizer::ReadEscape() {
    ++at_;  // the '\'
    if (!Have(1)) Fail("an open escape");
    const char letter = text_[at_++];
    if (const std::optional<char> simple = SimpleEscape(letter)) {
        text_of_ += *simple;
        return;
    }
    if (letter != 'u') Fail("an unknown escape");
    uint32_t code = ReadHex4();
    if (IsLowSurrogate(code)) Fail("a lone surrogate");
    if (IsHighSurrogate(code)) {
        if (!Have(2) || text_.substr(at_, 2) != "\\u") Fail("a lone surrogate");
        at_ += 2;
        const uint32_t low = ReadHex4();
        if (!IsLowSurrogate(low)) Fail("a lone surrogate");
        code = PairedCodePoint(code, low);
    }
    AppendUtf8(code, text_of_);
}

bool JsonTokenizer::Digit() { return Have(1) && text_[at_] >= '0' && text_[at_] <= '9'; }

void JsonTokenizer::Step() { number_ += text_[at_++]; }

void JsonTokenizer::Digits() {
    if (!Digit()) Fail("a digit expected");
    while (Digit()) Step();
}

// JSON's own number form and nothing more: no hex, no nan, no infinity, no
// '+', no leading zero, no bare '.', read without regard to the locale, and
// within the range of a double.
void JsonTokenizer::ReadNumber() {
    // Kept as it is read: a stream's window may move on within the number.
    number_.clear();
    if (text_[at_] == '-') Step();
    if (!Digit()) Fail("a digit expected");
    if (text_[at_] == '0') {
        Step();
        if (Digit()) Fail("a number with a leading zero");
    } else {
        Digits();
    }
    if (Have(1) && text_[at_] == '.') {
        Step();
        Digits();
    }
    if (Have(1) && (text_[at_] == 'e' || text_[at_] == 'E')) {
        Step();
        if (Have(1) && (text_[at_] == '+' || text_[at_] == '-')) Step();
        Digits();
    }
    const auto [stop, error] = std::from_chars(number_.data(), number_.data() + number_.size(), value_);
    if (error != std::errc() || stop != number_.data() + number_.size()) Fail("a number out of range");
}

}  // namespace qor::qorvat
