// SHA-256's compression of whole 64-byte blocks into its eight words of
// state, two ways: the portable one, and the processor's own SHA
// instructions where it has them. A company's snapshot is a gigabyte at
// 10^7 documents, and each of the snapshot, the check and the undo hashes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qor::qorvat {

using Sha256State = std::array<uint32_t, 8>;
using Sha256Compressor = void (*)(Sha256State& state, const uint8_t* blocks, std::size_t count);

void CompressPortably(Sha256State& state, const uint8_t* blocks, std::size_t count);
// None where the processor has no SHA instructions (or is no x86).
Sha256Compressor ShaInstructionCompressor();
// The instructions where there are any, else the portable way.
Sha256Compressor FastestSha256Compressor();

}  // namespace qor::qorvat
