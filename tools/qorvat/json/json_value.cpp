#include "json/json_value.h"

#include <utility>

#include "json/json_tokenizer.h"

namespace qor::qorvat {
namespace {

// One value and what it holds; the tokenizer bounds the depth, and with it
// this recursion.
JsonValue Build(JsonTokenizer& in) {
    JsonValue value;
    switch (in.Take()) {
        case JsonToken::BeginObject: {
            auto object = std::make_shared<JsonValue::Object>();
            while (in.Take() == JsonToken::Name) {
                std::string key = in.text();
                value.keys.push_back(key);
                JsonValue member = Build(in);
                (*object)[std::move(key)] = std::move(member);
            }
            value.data = object;
            break;
        }
        case JsonToken::BeginArray: {
            auto array = std::make_shared<JsonValue::Array>();
            while (in.Peek() != JsonToken::EndArray) array->push_back(Build(in));
            in.Take();
            value.data = array;
            break;
        }
        case JsonToken::String: value.data = in.text(); break;
        case JsonToken::Number: value.data = in.number(); break;
        case JsonToken::True: value.data = true; break;
        case JsonToken::False: value.data = false; break;
        case JsonToken::Null: value.data = nullptr; break;
        default: in.Fail("a value expected");
    }
    return value;
}

}  // namespace

JsonValue ParseJson(const std::string& text) {
    JsonTokenizer in(text);
    JsonValue value = Build(in);
    in.Take();  // the end, or a throw for what follows the value
    return value;
}

}  // namespace qor::qorvat
