// SHA-256 of a stream of bytes, fed in pieces: the digest a snapshot file
// carries of its own content and the one the journal keeps of the file.
// Written here because qorvat is built for Windows and POSIX alike with the
// standard library alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sha256_blocks.h"

namespace qor::qorvat {

class Sha256 {
public:
    Sha256();
    // With a given way of compressing its blocks (none: the fastest).
    explicit Sha256(Sha256Compressor compress);
    void Update(std::string_view bytes);
    // 64 lower-case hex digits. Ends the digest: call Update no more after it.
    std::string HexDigest();

private:
    Sha256State state_;
    Sha256Compressor compress_;
    std::array<uint8_t, 64> pending_{};
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

// The digest of one whole text.
std::string Sha256Hex(std::string_view bytes);

}  // namespace qor::qorvat
