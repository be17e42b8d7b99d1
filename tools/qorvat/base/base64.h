// Base64 (RFC 4648, its standard alphabet, with padding): how the snapshot
// file holds the rows' 16-byte digests, at 4 characters for every 3 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qor::qorvat {

void AppendBase64(std::string_view bytes, std::string& out);
// None for a text that is not exactly what AppendBase64 writes.
std::optional<std::string> FromBase64(std::string_view text);

}  // namespace qor::qorvat
