/*
 * Hashes a file as its slices pass while keeping a short tail unhashed, then checks the digest
 * that the tail carries. Feed moves bytes from heldBack_ to hashed_ once the tail exceeds
 * kHeldBack, and two flags note whether the digest field or the format-1 mark has passed. Finish,
 * called after the last slice, looks for the field in the tail and compares.
 */
#include "safety/snapshot/own_digest.h"

#include <algorithm>
#include <stdexcept>

namespace qor::qorvat::safety {

void OwnDigest::Feed(std::string_view bytes) {
    if (bytes.empty()) return;
    const std::string seen = carry_ + std::string(bytes);
    if (seen.find(kDigestField) != std::string::npos) anyField_ = true;
    if (seen.find(kFormatOne) != std::string::npos) formatOne_ = true;
    // One byte less than the longer pattern: enough to complete one cut by a slice's end.
    const std::size_t overlap = std::max(kDigestField.size(), kFormatOne.size()) - 1;
    carry_ = seen.substr(seen.size() - std::min(seen.size(), overlap));
    heldBack_.append(bytes);
    if (heldBack_.size() > kHeldBack) {
        const std::size_t ready = heldBack_.size() - kHeldBack;
        hashed_.Update(std::string_view(heldBack_).substr(0, ready));
        heldBack_.erase(0, ready);
    }
}

std::string OwnDigest::Finish() {
    // The last field of the file is in the bytes held back, or the file does
    // not end with it.
    const std::size_t at = heldBack_.rfind(kDigestField);
    if (at == std::string::npos) {
        if (!anyField_) {
            // A format-1 file has no digest: say so by its format, as the fields are read.
            if (formatOne_) {
                hashed_.Update(heldBack_);
                return hashed_.HexDigest();
            }
            throw std::runtime_error("the snapshot carries no digest of its own content: it was cut short or is not one");
        }
        throw std::runtime_error("the snapshot does not end with its digest: it was cut short or edited");
    }
    const std::string_view rest = std::string_view(heldBack_).substr(at + kDigestField.size());
    constexpr std::size_t kHexDigits = 64;
    // The length is tested first, as substr throws std::out_of_range for a start past the end.
    if (rest.size() < kHexDigits || (rest.substr(kHexDigits) != "\"}\n" && rest.substr(kHexDigits) != "\"}"))
        throw std::runtime_error("the snapshot does not end with its digest: it was cut short or edited");
    Sha256 content = hashed_;
    content.Update(std::string_view(heldBack_).substr(0, at));
    // Copied before the content's digest is taken, so that this hash can run on over the field and
    // the file's end.
    Sha256 file = content;
    if (content.HexDigest() != rest.substr(0, kHexDigits))
        throw std::runtime_error("the snapshot's content does not match its own digest: the file was edited or damaged "
                                 "since qorvat wrote it");
    file.Update(std::string_view(heldBack_).substr(at));
    return file.HexDigest();
}

}  // namespace qor::qorvat::safety
