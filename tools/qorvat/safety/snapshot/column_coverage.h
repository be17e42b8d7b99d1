// How a snapshot covered each column of a digested table, as it records it,
// so that the check and the undo compute the digests as the snapshot did
// whatever rights the user holds since.
#pragma once

#include <optional>
#include <string>

namespace qor::qorvat::safety {

// The column's exact form, its own hash apart (a large object), or not at all.
enum class Coverage { Form, Hash, None };

struct ColumnCoverage {
    std::string column;
    Coverage how = Coverage::None;
    bool operator==(const ColumnCoverage&) const = default;
};

// "form", "hash", "none", as the snapshot writes them.
inline const char* CoverageName(Coverage how) {
    switch (how) {
        case Coverage::Form: return "form";
        case Coverage::Hash: return "hash";
        case Coverage::None: break;
    }
    return "none";
}

// None for any other word.
inline std::optional<Coverage> CoverageNamed(const std::string& name) {
    for (const Coverage how : {Coverage::Form, Coverage::Hash, Coverage::None})
        if (name == CoverageName(how)) return how;
    return std::nullopt;
}

}  // namespace qor::qorvat::safety
