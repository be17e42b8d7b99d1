// Reading a large JSON text front to back without building it in memory:
// the snapshot of a million documents is read field by field into its own
// structures, at a fraction of the memory a tree of values would take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::companion::safety {

// Every method throws std::runtime_error saying what was expected where.
class JsonPull {
public:
    explicit JsonPull(std::string_view text) : text_(text) {}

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
    // {"bytes":"<hex of every byte>"}.
    std::optional<std::string> TextOrNull();
    int64_t WholeNumber();
    std::optional<int64_t> WholeNumberOrNull();
    // Any value, passed over.
    void Skip();
    // Nothing but blanks is left.
    void End();

private:
    [[noreturn]] void Fail(const std::string& what) const;
    void Blanks();
    char Peek();
    void Expect(char c);

    std::string_view text_;
    std::size_t at_ = 0;
    // Per open object or array: whether its first member is still to come.
    std::vector<bool> first_;
};

}  // namespace qor::companion::safety
