// What the snapshot file's writer and reader share of its form, format 3
// (docs/SNAPSHOT-FORMAT.md).
#pragma once

#include <cstddef>
#include <string_view>

namespace qor::qorvat::safety {

// The last field, whose value is the SHA-256 of every byte before it.
inline constexpr std::string_view kDigestField = ",\n\"sha256\":\"";
// The rows' digests stand in texts of this many rows each, so that no one
// text of the file grows with the table.
inline constexpr std::size_t kDigestsPerText = 1024;
// A table's "keys": whole numbers, written as ranges, or texts, one a row.
inline constexpr std::string_view kWholeKeys = "whole";
inline constexpr std::string_view kTextKeys = "text";

}  // namespace qor::qorvat::safety
