// The companion's one reader of JSON text, under both its faces: the tree
// of a journal line and the pull reader of a snapshot of hundreds of MB.
// It takes what a strict JSON parser takes and nothing more, so that what
// one face reads the other reads too: no lone surrogate, only UTF-8, no raw
// control character in a string, JSON's own numbers, no comma before a
// closing bracket, one value with only blanks after it, no name twice in an
// object, and a bound on how deep values nest.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qor::qorvat {

// How many objects and arrays may be open at once: a journal record nests
// four deep and a snapshot five; far deeper is neither, and would run a
// tree's reader out of stack.
inline constexpr std::size_t kJsonMaxDepth = 64;

enum class JsonToken { BeginObject, EndObject, BeginArray, EndArray, Name, String, Number, True, False, Null, End };

// Where a token stands: inside which kind of value.
enum class JsonPlace { Top, Object, Array };

// Reads text front to back, one token at a time, and throws
// std::runtime_error ("JSON: what at offset") where the text leaves JSON.
class JsonTokenizer {
public:
    explicit JsonTokenizer(std::string_view text) : text_(text) {}
    // The text of a stream, a window of it at a time: a file of hundreds of
    // MB is never in memory whole. Each byte read is handed to `read`, once,
    // in order (to hash the file as it passes). A stream that fails is a text
    // that ends there.
    // chunk: how many bytes each read of the stream asks for.
    JsonTokenizer(std::istream& source, std::function<void(std::string_view)> read, std::size_t chunk = 1 << 20);

    // The next token, read once and kept until it is taken.
    JsonToken Peek();
    JsonToken Take();

    // What the last token read holds: a Name's or String's text decoded, a
    // Number's text as written and its value.
    const std::string& text() const { return text_of_; }
    std::string_view numberText() const { return number_; }
    double number() const { return value_; }
    // Where the last token read stands.
    JsonPlace place() const { return place_; }

    [[noreturn]] void Fail(const std::string& what) const;

private:
    // What may come next.
    enum class Expect { Value, ValueOrClose, Name, NameOrClose, AfterValue };
    struct Open {
        bool object;
        std::set<std::string> names;  // an object's names so far
    };

    JsonToken Scan();
    JsonToken AfterValue();
    JsonToken ValueAt(char c);
    JsonToken NameAt(char c);
    JsonToken Close();
    JsonToken Opened(bool object);
    JsonToken Word(std::string_view word, JsonToken token);
    // Whether n more bytes stand from at_, reading on in a stream for them.
    bool Have(std::size_t n);
    void Refill(std::size_t n);
    void Blanks();
    char Current();
    void ReadString();
    void ReadEscape();
    uint32_t ReadHex4();
    void ReadNumber();
    void Step();  // a byte of a number, kept
    void Digits();
    bool Digit();

    std::string_view text_;
    std::size_t at_ = 0;
    // A stream's window: text_ views buffer_, whose first byte is the
    // stream's byte `base_`.
    std::istream* source_ = nullptr;
    std::function<void(std::string_view)> read_;
    std::string buffer_;
    std::size_t base_ = 0;
    std::size_t chunk_ = 0;
    std::vector<Open> open_;
    Expect expect_ = Expect::Value;
    bool peeked_ = false;
    JsonToken token_ = JsonToken::End;
    JsonPlace place_ = JsonPlace::Top;
    std::string text_of_;
    std::string number_;
    double value_ = 0;
};

}  // namespace qor::qorvat
