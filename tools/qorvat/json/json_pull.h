// Reading a large JSON text front to back without building it in memory:
// the snapshot of a million documents is read field by field into its own
// structures, at a fraction of the memory a tree of values would take. It
// stands on the same tokenizer as the tree, so it takes the same texts.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_tokenizer.h"

namespace qor::qorvat {

// Every method throws std::runtime_error saying what was expected where.
class JsonPull {
public:
    explicit JsonPull(std::string_view text) : in_(text) {}
    // A stream's text, a window at a time; `read` is handed each byte once.
    JsonPull(std::istream& source, std::function<void(std::string_view)> read, std::size_t chunk = 1 << 20)
        : in_(source, std::move(read), chunk) {}

    void BeginObject();
    // The next field's name, with its ':' taken; false at the object's end.
    bool NextField(std::string& name);
    void BeginArray();
    // True when another item follows; false at the array's end.
    bool NextItem();

    bool NextIsNull();  // takes the null when it is one
    std::string String();
    std::optional<std::string> StringOrNull();
    // A text as JsonTextOrBytes writes it: null, a string, or
    // {"bytes":"<lower-case hex>"}; anything else is refused.
    std::optional<std::string> TextOrNull();
    // A number written as a whole number (no fraction, no exponent) that
    // int64_t holds exactly.
    int64_t WholeNumber();
    std::optional<int64_t> WholeNumberOrNull();
    // Any value, passed over.
    void Skip();
    // Nothing but blanks is left.
    void End();

private:
    void Expect(JsonToken token, const char* what);

    JsonTokenizer in_;
};

}  // namespace qor::qorvat
