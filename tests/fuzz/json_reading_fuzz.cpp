// The companion's one JSON tokenizer under both its faces. Whatever bytes
// it is given, the tree of a journal line and the pull reader of a snapshot
// take the same texts and see the same values in them, neither crashes, and
// the bytes written as a snapshot's text come back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "json/json_pull.h"
#include "json/json_text.h"
#include "json/json_value.h"
#include "support/json_faces.h"

namespace {

using qor::qorvat::JsonPull;
using qor::qorvat::JsonValue;

void Check(bool holds) {
    if (!holds) std::abort();
}

// The value the tree holds, read again through the pull reader.
void SameThroughThePull(const JsonValue& value, JsonPull& in) {
    if (value.isObject()) {
        in.BeginObject();
        std::string name;
        for (const std::string& key : value.keys) {
            Check(in.NextField(name) && name == key);
            SameThroughThePull(value[key], in);
        }
        Check(!in.NextField(name));
    } else if (value.isArray()) {
        in.BeginArray();
        for (const JsonValue& item : value.array()) {
            Check(in.NextItem());
            SameThroughThePull(item, in);
        }
        Check(!in.NextItem());
    } else if (value.isText()) {
        Check(in.String() == value.text());
    } else if (value.isNull()) {
        Check(in.NextIsNull());
    } else {
        in.Skip();  // a number or a word, taken above by both alike
    }
}

std::optional<JsonValue> Tree(const std::string& text) {
    try {
        return qor::qorvat::ParseJson(text);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::optional<JsonValue> tree = Tree(text);
    Check(tree.has_value() == qor::testing::PullTakes(text));
    if (tree) {
        JsonPull in(text);  // throws, and so crashes, where the faces differ
        SameThroughThePull(*tree, in);
        in.End();
    }

    // The same bytes as a text that the snapshot writes: valid UTF-8 JSON
    // that both faces take, and the very bytes again through the pull reader.
    const std::string json = qor::qorvat::JsonTextOrBytes(text);
    Check(qor::qorvat::IsWellFormedUtf8(json));
    JsonPull in(json);
    Check(in.TextOrNull() == text);
    in.End();
    const JsonValue written = qor::qorvat::ParseJson(json);
    Check(written.isText() ? written.text() == text : written["bytes"].isText());
    return 0;
}
