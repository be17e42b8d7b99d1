// The snapshot file's proof of itself: its last field is the SHA-256 of
// every byte before that field's ",\n", so that a cut or edited file is
// known before anything in it is trusted. Worked out over the bytes as they
// pass, a slice at a time, so that a file of hundreds of MB is never held.
#pragma once

#include <string>
#include <string_view>

#include "base/sha256.h"
#include "safety/snapshot/snapshot_form.h"

namespace qor::qorvat::safety {

class OwnDigest {
public:
    // The file's next bytes, in order.
    void Feed(std::string_view bytes);
    // The SHA-256 of the whole file, its own digest included. Throws
    // std::runtime_error when the file carries no digest of its own, does
    // not end with it, or its content does not match it.
    std::string Finish();

private:
    // The last bytes are held back from the hash: the digest's field and
    // what follows it stand there in a whole file.
    static constexpr std::size_t kHeldBack = kDigestField.size() + 64 + 3;
    static constexpr std::string_view kFormatOne = "\"format\":1,";

    Sha256 hashed_;
    std::string heldBack_;
    // The end of what was fed, for a field that stands across two slices.
    std::string carry_;
    bool anyField_ = false;
    bool formatOne_ = false;
};

}  // namespace qor::qorvat::safety
