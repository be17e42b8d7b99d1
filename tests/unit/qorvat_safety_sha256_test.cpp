// SHA-256 against the published test vectors, fed whole and in pieces that
// cut across its 64-byte blocks and its padding.
#include <gtest/gtest.h>

#include <string>

#include "base/sha256.h"

namespace qor::qorvat::safety {
namespace {

// Hashes the same inputs with each compressor and compares the hex digests. The parameterised test
// feeds every vector whole and then in pieces, so blocks compressed straight from the input and
// bytes carried over between Update calls must end in one digest. A second test sets the
// default-built Sha256 beside the portable one on made-up bytes, where no published digest is
// needed.
struct Vector {
    std::string input;
    const char* digest;
};

class SafetySha256 : public ::testing::TestWithParam<Sha256Compressor> {};

TEST_P(SafetySha256, MatchesThePublishedVectors) {
    // ShaInstructionCompressor() gives null on a processor without the instructions; the suite
    // still lists that instance, so it must skip before Sha256 gets a null function.
    if (!GetParam()) GTEST_SKIP() << "this processor has no SHA instructions";
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) {
        Sha256 whole(GetParam());
        whole.Update(v.input);
        EXPECT_EQ(whole.HexDigest(), v.digest) << v.input.size() << " bytes";
        // With the 0x80 byte and the 8-byte length, 55 bytes just fill one block (55 + 1 + 8 = 64)
        // and 56 need a second.
        for (const size_t piece : {1u, 55u, 56u, 63u, 64u, 65u}) {
            Sha256 fed(GetParam());
            // substr clamps the last piece: 56 bytes by 55 go in as 55 and 1. The empty input
            // makes no Update call at all.
            for (size_t at = 0; at < v.input.size(); at += piece) fed.Update(std::string_view(v.input).substr(at, piece));
            EXPECT_EQ(fed.HexDigest(), v.digest) << v.input.size() << " bytes in pieces of " << piece;
        }
    }
}

// Both ways of compressing the blocks: the portable one everywhere, and the
// processor's instructions where it has them (what Sha256 takes by default).
INSTANTIATE_TEST_SUITE_P(Compressors, SafetySha256, ::testing::Values(&CompressPortably, ShaInstructionCompressor()),
                         [](const ::testing::TestParamInfo<Sha256Compressor>& info) {
                             // Names go by position, so the portable compressor must stay first in
                             // Values.
                             return info.index == 0 ? std::string("Portable") : std::string("ProcessorInstructions");
                         });

TEST(SafetySha256Default, TakesTheFastestWayAndAgreesWithThePortableOne) {
    std::string bytes;
    // The i / 7 term keeps the bytes from repeating every 256, so the blocks differ from one
    // another.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 131 + i / 7) & 0xff));
    // 119 is 64 + 55, the longest tail whose padding still fits its block; 4999 leaves 7 bytes
    // after 78 blocks.
    for (const size_t length : {0u, 63u, 64u, 119u, 128u, 4999u}) {
        Sha256 portable(&CompressPortably), fastest;
        portable.Update(std::string_view(bytes).substr(0, length));
        fastest.Update(std::string_view(bytes).substr(0, length));
        EXPECT_EQ(fastest.HexDigest(), portable.HexDigest()) << length << " bytes";
    }
    EXPECT_EQ(FastestSha256Compressor(), ShaInstructionCompressor() ? ShaInstructionCompressor() : &CompressPortably);
}

}  // namespace
}  // namespace qor::qorvat::safety
