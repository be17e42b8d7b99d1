/*
 * Runs SHA-256's 64 rounds over whole blocks, in plain integer arithmetic or with the x86 SHA
 * instructions, and picks between the two at run time. Both ways read and leave the state as the
 * same eight words in order, so a caller can use either through one function pointer. Padding and
 * partial blocks are the caller's work.
 */
#include "base/sha256_blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define QOR_SHA_INSTRUCTIONS 1
#endif

namespace qor::qorvat {
namespace {

// Aligned to 16 bytes because CompressWithSha reads four constants at a time with _mm_load_si128,
// which requires it.
alignas(16) constexpr std::array<uint32_t, 64> kRoundConstants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// bits must stay within 1 to 31: a shift by 32 is undefined.
constexpr uint32_t RotateRight(uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

void CompressBlock(Sha256State& state, const uint8_t* block) {
    std::array<uint32_t, 64> w{};
    // Words are big-endian whatever the processor: bytes 61 62 63 80 (hex) give 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
               (uint32_t{block[4 * i + 2]} << 8) | uint32_t{block[4 * i + 3]};
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // A copy, so state still holds its old values when the rounds' result is added to it at the
    // end.
    auto [a, b, c, d, e, f, g, h] = state;
    for (int i = 0; i < 64; ++i) {
        const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        const uint32_t choose = (e & f) ^ (~e & g);
        const uint32_t t1 = h + s1 + choose + kRoundConstants[i] + w[i];
        const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    const std::array<uint32_t, 8> round{a, b, c, d, e, f, g, h};
    for (std::size_t i = 0; i < state.size(); ++i) state[i] += round[i];
}

#ifdef QOR_SHA_INSTRUCTIONS

// Checks SSSE3 and SSE4.1 as well as SHA, since CompressWithSha also shuffles, aligns and blends
// with them. A CPUID leaf the processor lacks counts as no support.
bool ProcessorHasSha() {
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    const bool sha = (ebx >> 29) & 1;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const bool ssse3 = (ecx >> 9) & 1, sse41 = (ecx >> 19) & 1;
    return sha && ssse3 && sse41;
}

// The state is held as the instructions take it: ABEF and CDGH. Each step
// of four rounds adds its four words of the schedule to their constants;
// the schedule's later words come from the four before them.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithSha(Sha256State& state, const uint8_t* blocks,
                                                                 std::size_t count) {
    // Reverses the bytes inside each 32-bit lane, the vector form of the big-endian read in
    // CompressBlock.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    // Names list lanes from high to low: a plain load puts a lowest, hence dcba. The two shuffles
    // and the align and blend regroup the lanes into the pairs the round instruction expects.
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; count > 0; --count, blocks += 64) {
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteOrder);
        // w is a ring of the last 16 schedule words. At step 4, w[0] holds words 0 to 3 and w[3]
        // words 12 to 15; words 16 to 19 then overwrite w[0], the oldest.
        for (int step = 0; step < 16; ++step) {
            __m128i words = w[step & 3];
            if (step >= 4) {
                const __m128i earlier = _mm_sha256msg1_epu32(w[step & 3], w[(step + 1) & 3]);
                // The align picks the words seven back: for words 16 to 19 at step 4, words 9 to
                // 12.
                const __m128i sum = _mm_add_epi32(earlier, _mm_alignr_epi8(w[(step + 3) & 3], w[(step + 2) & 3], 4));
                words = _mm_sha256msg2_epu32(sum, w[(step + 3) & 3]);
                w[step & 3] = words;
            }
            __m128i keyed =
                _mm_add_epi32(words, _mm_load_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * step])));
            // Each call does two rounds with the low two lanes of keyed and returns the new ABEF;
            // the old ABEF serves as the new CDGH. The variables thus swap roles here, and the
            // second call swaps them back.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, keyed);
            // Brings the upper two keyed words down for the second pair of rounds.
            keyed = _mm_shuffle_epi32(keyed, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, keyed);
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Undoes the regrouping done before the loop, so state leaves in the order CompressPortably
    // uses.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}

#endif

}  // namespace

void CompressPortably(Sha256State& state, const uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 64) CompressBlock(state, blocks);
}

Sha256Compressor ShaInstructionCompressor() {
#ifdef QOR_SHA_INSTRUCTIONS
    // CompressWithSha is compiled for instructions the rest of the program does not assume, so its
    // address is given out only after this check.
    if (ProcessorHasSha()) return &CompressWithSha;
#endif
    return nullptr;
}

// Never null, unlike ShaInstructionCompressor, so Sha256 can call the result unchecked.
Sha256Compressor FastestSha256Compressor() {
    const Sha256Compressor instructions = ShaInstructionCompressor();
    return instructions ? instructions : &CompressPortably;
}

}  // namespace qor::qorvat
