/*
 * Cuts a byte stream of any piece sizes into 64-byte blocks for a compressor chosen at
 * construction. Update carries a partial block over to the next call, and HexDigest pads through
 * Update before reading the state.
 */
#include "base/sha256.h"

#include <cstring>

namespace qor::qorvat {
Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      compress_(FastestSha256Compressor()) {}

Sha256::Sha256(Sha256Compressor compress) : Sha256() {
    // A null compressor keeps the one the delegated constructor chose.
    if (compress) compress_ = compress;
}

void Sha256::Update(std::string_view bytes) {
    totalBytes_ += bytes.size();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t left = bytes.size();
    if (pendingSize_ > 0) {
        const size_t take = std::min(left, pending_.size() - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, data, take);
        pendingSize_ += take;
        data += take;
        left -= take;
        if (pendingSize_ < pending_.size()) return;
        compress_(state_, pending_.data(), 1);
        pendingSize_ = 0;
    }
    const size_t blocks = left / 64;
    if (blocks > 0) compress_(state_, data, blocks);
    data += 64 * blocks;
    left -= 64 * blocks;
    std::memcpy(pending_.data(), data, left);
    pendingSize_ = left;
}

std::string Sha256::HexDigest() {
    // Taken before the padding goes through Update, which would add to totalBytes_.
    const uint64_t bits = totalBytes_ * 8;
    std::string tail(1, '\x80');
    // Zeros up to 8 bytes short of a block end: 3 pending bytes take 1 + 52 + 8, filling 64; 60
    // pending take 1 + 59 + 8, filling 128.
    tail.append((pendingSize_ < 56 ? 55 - pendingSize_ : 119 - pendingSize_), '\0');
    for (int shift = 56; shift >= 0; shift -= 8) tail.push_back(static_cast<char>((bits >> shift) & 0xff));
    Update(tail);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const uint32_t word : state_)
        for (int shift = 28; shift >= 0; shift -= 4) hex.push_back(kHex[(word >> shift) & 0xf]);
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 digest;
    digest.Update(bytes);
    return digest.HexDigest();
}

}  // namespace qor::qorvat
