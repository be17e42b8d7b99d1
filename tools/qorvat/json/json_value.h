// A small JSON reader: enough to read a journal line back field by field.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qor::qorvat {

struct JsonValue {
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> data;
    // Keys in the order written.
    std::vector<std::string> keys;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(data); }
    bool isNumber() const { return std::holds_alternative<double>(data); }
    bool isText() const { return std::holds_alternative<std::string>(data); }
    bool isArray() const { return std::holds_alternative<std::shared_ptr<Array>>(data); }
    bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(data); }
    double number() const { return std::get<double>(data); }
    const std::string& text() const { return std::get<std::string>(data); }
    const Array& array() const { return *std::get<std::shared_ptr<Array>>(data); }
    const Object& object() const { return *std::get<std::shared_ptr<Object>>(data); }
    const JsonValue& operator[](const std::string& key) const { return object().at(key); }
    // The field so named; nullptr when there is none or this is no object.
    const JsonValue* find(const std::string& key) const {
        if (!isObject()) return nullptr;
        const auto found = object().find(key);
        return found == object().end() ? nullptr : &found->second;
    }
};

// The one JSON value of text (blanks around it allowed); throws
// std::runtime_error otherwise. Only strict JSON passes, as the tokenizer
// reads it (json_tokenizer.h): at most 64 levels of nesting, and numbers
// within the range of a double.
JsonValue ParseJson(const std::string& text);

}  // namespace qor::qorvat
