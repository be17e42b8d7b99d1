#include "json_value.h"

#include <cstdlib>
#include <stdexcept>

namespace qor::companion {
namespace {

class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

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
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
            ++at_;
    }
    bool Take(char c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    bool Word(const char* word) {
        const std::string w(word);
        if (text_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }
    void Utf8(unsigned code, std::string& out) {
        if (code < 0x80) out += static_cast<char>(code);
        else if (code < 0x800) out += static_cast<char>(0xC0 | (code >> 6)), out += static_cast<char>(0x80 | (code & 0x3F));
        else
            out += static_cast<char>(0xE0 | (code >> 12)), out += static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                out += static_cast<char>(0x80 | (code & 0x3F));
    }
    std::string String() {
        if (!Take('"')) Fail("a string expected");
        std::string out;
        while (true) {
            if (at_ >= text_.size()) Fail("an open string");
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return out;
            if (c < 0x20) Fail("a raw control character in a string");
            if (c != '\\') { out += static_cast<char>(c); continue; }
            if (at_ >= text_.size()) Fail("an open escape");
            const char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u':
                    if (at_ + 4 > text_.size()) Fail("a short \\u escape");
                    Utf8(static_cast<unsigned>(std::strtoul(text_.substr(at_, 4).c_str(), nullptr, 16)), out);
                    at_ += 4;
                    break;
                default: Fail("an unknown escape");
            }
        }
    }
    JsonValue Value() {
        Blanks();
        JsonValue value;
        if (at_ >= text_.size()) Fail("a value expected");
        const char c = text_[at_];
        if (c == '"') {
            value.data = String();
        } else if (c == '{') {
            ++at_;
            auto object = std::make_shared<JsonValue::Object>();
            if (!Take('}')) {
                do {
                    Blanks();
                    const std::string key = String();
                    if (!Take(':')) Fail("':' expected");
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
            char* end = nullptr;
            const double number = std::strtod(text_.c_str() + at_, &end);
            if (end == text_.c_str() + at_) Fail("a value expected");
            at_ = static_cast<std::size_t>(end - text_.c_str());
            value.data = number;
        }
        return value;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

JsonValue ParseJson(const std::string& text) { return Reader(text).Document(); }

}  // namespace qor::companion
