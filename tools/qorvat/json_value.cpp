/*
 * Reads one JSON text into a tree of JsonValue by recursive descent, straight over the string in
 * memory. ParseJson makes a Reader for the one call; Value picks the kind by the first character
 * and calls itself for members and elements. The methods share a single cursor, at_: each begins
 * where the last one stopped and leaves it just past what it took. The first departure from JSON
 * throws with the cursor's offset, and no part of the tree is returned.
 */
#include "json_value.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "json_text.h"

namespace qor::companion {
namespace {

class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    // Blanks may follow the value, but nothing else: "1 2" fails at offset 2.
    JsonValue Document() {
        JsonValue value = Value();
        Blanks();
        if (at_ != text_.size()) Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at " + std::to_string(at_));
    }
    void Blanks() {
        while (at_ < text_.size() && IsJsonBlank(text_[at_])) ++at_;
    }
    // Blanks are skipped even when c is not there, so a false return still leaves at_ on the next
    // token. Inside a string or a number that would lose characters, so there at_ is tested
    // directly.
    bool Take(char c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    bool Word(const char* word) {
        const std::string w(word);
        // compare stops at the end of the text, so a word cut short simply differs. What follows
        // the word is left to the caller: "nullx" reads as null and then fails at the x.
        if (text_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }
    // The four hex digits of a \u escape, exactly four.
    uint32_t Hex4() {
        if (at_ + 4 > text_.size()) Fail("a short \\u escape");
        uint32_t code = 0;
        const std::size_t digits = HexDigits(text_, at_, code);
        at_ += digits;
        if (digits < 4) {
            ++at_;  // past the character that is no digit
            Fail("a bad \\u escape");
        }
        return code;
    }
    // A \u escape, the one after it too when it is the low half of a pair.
    uint32_t Escaped() {
        const uint32_t code = Hex4();
        if (IsLowSurrogate(code)) Fail("an unpaired surrogate");
        if (!IsHighSurrogate(code)) return code;
        if (text_.compare(at_, 2, "\\u") != 0) Fail("an unpaired surrogate");
        at_ += 2;
        const uint32_t low = Hex4();
        if (!IsLowSurrogate(low)) Fail("an unpaired surrogate");
        // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return PairedCodePoint(code, low);
    }
    // The length of the UTF-8 sequence at at_ (surrogates and overlong forms
    // are none); fails where there is none.
    std::size_t Utf8Length() {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[i]); };
        const unsigned char lead = byte(at_);
        if (lead < 0x80) return 1;
        std::size_t length = 0;
        uint32_t code = 0;
        // C0 and C1 could only begin overlong forms, and F5 upward only values past 10FFFF, so
        // none of them is taken as a lead.
        if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
        else Fail("bytes that are no UTF-8");
        if (at_ + length > text_.size()) Fail("bytes that are no UTF-8");
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at_ + i) & 0xC0) != 0x80) Fail("bytes that are no UTF-8");
            code = (code << 6) | (byte(at_ + i) & 0x3F);
        }
        // A two-byte form needs no check for length, since a lead from C2 up gives at least 0x80.
        // E0 80 80 comes to 0 and is overlong, ED A0 80 comes to the surrogate D800, and F4 90 80
        // 80 to 110000.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            Fail("bytes that are no UTF-8");
        return length;
    }
    std::string String() {
        if (!Take('"')) Fail("a string expected");
        std::string out;
        while (true) {
            if (at_ >= text_.size()) Fail("an open string");
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20) Fail("a raw control character in a string");
            if (c != '\\') {
                const std::size_t length = Utf8Length();
                out.append(text_, at_, length);
                at_ += length;
                continue;
            }
            if (++at_ >= text_.size()) Fail("an open escape");
            // This leaves at_ past the letter, where Escaped expects the first hex digit.
            const char e = text_[at_++];
            if (const std::optional<char> simple = SimpleEscape(e)) {
                out += *simple;
                continue;
            }
            switch (e) {
                case 'u': AppendUtf8(Escaped(), out); break;
                default: Fail("an unknown escape");
            }
        }
    }
    bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
    void Digits() {
        if (!Digit()) Fail("a digit expected");
        while (Digit()) ++at_;
    }
    // JSON's own number form and nothing more: no hex, no nan, no infinity,
    // no leading '+' or '.', read without regard to the locale.
    double Number() {
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        // Value sends here whatever begins no other kind, so a stray character, or the ']' in
        // "[1,]", gets this message.
        if (!Digit()) Fail("a value expected");
        // A leading zero stands alone: of "01" only the 0 is read, and the 1 fails in the caller.
        if (text_[at_] == '0') ++at_;
        else Digits();
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            Digits();
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            Digits();
        }
        double number = 0;
        // The form is checked beforehand because from_chars by itself would also take inf and nan.
        // 1e999 has the right form but fits no double, and fails here.
        const auto [stop, error] = std::from_chars(text_.data() + start, text_.data() + at_, number);
        if (error != std::errc() || stop != text_.data() + at_) Fail("a number out of range");
        return number;
    }
    JsonValue Value() {
        // A journal record nests four deep; far deeper is no record, and
        // would run the reader out of stack.
        if (++depth_ > kMaxDepth) Fail("nested too deeply");
        // Gives the level back on return, so that siblings do not add up: [[1],[2]] reaches 3, the
        // number being a level too.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        Blanks();
        JsonValue value;
        if (at_ >= text_.size()) Fail("a value expected");
        const char c = text_[at_];
        if (c == '"') {
            value.data = String();
        } else if (c == '{') {
            ++at_;
            auto object = std::make_shared<JsonValue::Object>();
            // Only an empty object may close at once. After a comma another key is required, so
            // {"a":1,} fails with "a string expected".
            if (!Take('}')) {
                do {
                    Blanks();
                    const std::string key = String();
                    if (!Take(':')) Fail("':' expected");
                    // Must come before the assignment below, which would replace the earlier
                    // member while the key stood twice in keys.
                    if (object->count(key)) Fail("a repeated key " + key);
                    value.keys.push_back(key);
                    (*object)[key] = Value();
                } while (Take(','));
                if (!Take('}')) Fail("'}' expected");
            }
            value.data = object;
        } else if (c == '[') {
            ++at_;
            auto array = std::make_shared<JsonValue::Array>();
            if (!Take(']')) {
                do array->push_back(Value());
                while (Take(','));
                if (!Take(']')) Fail("']' expected");
            }
            value.data = array;
        } else if (Word("null")) {
            value.data = nullptr;
        } else if (Word("true")) {
            value.data = true;
        } else if (Word("false")) {
            value.data = false;
        } else {
            value.data = Number();
        }
        return value;
    }

    // 64 nested empty arrays pass; 64 around a number make 65 levels and fail.
    static constexpr int kMaxDepth = 64;

    // Only a reference: the text must outlive the Reader, as it does within ParseJson's one
    // expression.
    const std::string& text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

}  // namespace

JsonValue ParseJson(const std::string& text) { return Reader(text).Document(); }

}  // namespace qor::companion
