/*
 * Turns the tokenizer's stream of tokens into typed reads that the caller makes in the order of
 * the text. A caller opens an object or array, loops on NextField or NextItem, and reads or skips
 * exactly one value each turn; the call that returns false has also taken the closing bracket. A
 * token of the wrong kind ends in the tokenizer's Fail, which throws with the position.
 */
#include "json/json_pull.h"

#include <charconv>

#include "json/json_text.h"

namespace qor::qorvat {

void JsonPull::Expect(JsonToken token, const char* what) {
    if (in_.Take() != token) in_.Fail(std::string(what) + " expected");
}

void JsonPull::BeginObject() { Expect(JsonToken::BeginObject, "'{'"); }

bool JsonPull::NextField(std::string& name) {
    // Peek comes before place(), because scanning the token is what sets the place. At a closing
    // '}' the place is still the object being closed.
    const JsonToken next = in_.Peek();
    if (in_.place() != JsonPlace::Object) in_.Fail("no object is open");
    if (next != JsonToken::Name && next != JsonToken::EndObject) in_.Fail("a field expected");
    in_.Take();
    if (next == JsonToken::EndObject) return false;
    name = in_.text();
    return true;
}

void JsonPull::BeginArray() { Expect(JsonToken::BeginArray, "'['"); }

// The item itself is not taken, so a caller that does not read it gets true for the same item
// again.
bool JsonPull::NextItem() {
    const JsonToken next = in_.Peek();
    if (in_.place() != JsonPlace::Array) in_.Fail("no list is open");
    if (next != JsonToken::EndArray) return true;
    in_.Take();
    return false;
}

bool JsonPull::NextIsNull() {
    if (in_.Peek() != JsonToken::Null) return false;
    in_.Take();
    return true;
}

std::string JsonPull::String() {
    Expect(JsonToken::String, "a string");
    return in_.text();
}

std::optional<std::string> JsonPull::StringOrNull() {
    if (NextIsNull()) return std::nullopt;
    return String();
}

std::optional<std::string> JsonPull::TextOrNull() {
    if (NextIsNull()) return std::nullopt;
    if (in_.Peek() != JsonToken::BeginObject) return String();
    in_.Take();
    const auto refuse = [&] { in_.Fail("a text or {\"bytes\":\"<lower-case hex>\"} expected"); };
    // The checks run left to right, each Take moving on one token, so text() is first the name and
    // then the hex. A second field is refused by the EndObject check below.
    if (in_.Take() != JsonToken::Name || in_.text() != "bytes" || in_.Take() != JsonToken::String) refuse();
    std::optional<std::string> bytes = BytesOfHex(in_.text());
    if (!bytes || in_.Take() != JsonToken::EndObject) refuse();
    return bytes;
}

int64_t JsonPull::WholeNumber() {
    Expect(JsonToken::Number, "a whole number");
    const std::string_view text = in_.numberText();
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the '.' of 12.5 and at the 'e' of 1e3, so the end is compared too; a
    // value beyond int64_t sets the error.
    if (error != std::errc() || stop != text.data() + text.size()) in_.Fail("a whole number expected");
    return value;
}

std::optional<int64_t> JsonPull::WholeNumberOrNull() {
    if (NextIsNull()) return std::nullopt;
    return WholeNumber();
}

void JsonPull::Skip() {
    // Counted rather than recursive: the tokenizer has already bounded the
    // depth, and the count needs no stack.
    std::size_t open = 0;
    // The body runs at least once, so a plain value takes one token. For {"a":[1]} the count goes
    // 1, 2, 1, 0 and the loop ends at the last '}'.
    do {
        switch (in_.Take()) {
            case JsonToken::BeginObject:
            case JsonToken::BeginArray: ++open; break;
            case JsonToken::EndObject:
            case JsonToken::EndArray:
                if (open == 0) in_.Fail("a value expected");
                --open;
                break;
            case JsonToken::Name:
                if (open == 0) in_.Fail("a value expected");
                break;
            case JsonToken::End: in_.Fail("a value expected");
            default: break;
        }
    } while (open > 0);
}

void JsonPull::End() { Expect(JsonToken::End, "the end of the text"); }

}  // namespace qor::qorvat
