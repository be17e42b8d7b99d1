/*
 * Keeps a document for each row key in lists parallel to rows_, so a row's position there is its
 * index in the lists in use. Set fills numbers_ and nulls_ until a document does not survive the
 * round trip through int64_t, then turns all into texts_ and never goes back. Readers go through
 * DocumentAt, which hides the form in use.
 */
#include "safety/snapshot/document_links.h"

#include "base/whole_number.h"

namespace qor::qorvat::safety {
namespace {

std::optional<int64_t> ExactNumber(const Cell& cell) {
    if (!cell) return std::nullopt;
    const std::optional<int64_t> number = WholeNumberOf<int64_t>(*cell);
    // 007 would come back as 7, so it counts as text.
    if (!number || std::to_string(*number) != *cell) return std::nullopt;
    return number;
}

}  // namespace

Cell DocumentLinks::DocumentAt(std::size_t at) const {
    if (texts_) return (*texts_)[at];
    if (nulls_[at]) return std::nullopt;
    return std::to_string(numbers_[at]);
}

void DocumentLinks::Set(const Key& key, const Cell& document) {
    std::optional<std::size_t> at = rows_.Find(key);
    const bool added = !at;
    if (added) {
        // The position is known only after the insert, and the lists must gain their entry at that
        // same place.
        rows_.Insert(key, std::nullopt);
        at = rows_.Find(key);
    }
    const auto place = static_cast<std::ptrdiff_t>(*at);
    const std::optional<int64_t> number = ExactNumber(document);
    if (!texts_ && document && !number) {
        // The first document that is no number: every one becomes text.
        std::vector<Cell> texts;
        texts.reserve(numbers_.size() + 1);
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            texts.push_back(nulls_[i] ? Cell() : Cell(std::to_string(numbers_[i])));
        texts_ = std::move(texts);
        numbers_ = {};
        nulls_ = {};
    }
    if (texts_) {
        if (added) texts_->insert(texts_->begin() + place, document);
        else (*texts_)[*at] = document;
        return;
    }
    if (added) {
        // A NULL stores 0 as a filler; nulls_ tells it from a document 0.
        numbers_.insert(numbers_.begin() + place, number.value_or(0));
        nulls_.insert(nulls_.begin() + place, !document);
    } else {
        numbers_[*at] = number.value_or(0);
        nulls_[*at] = !document;
    }
}

Cell DocumentLinks::DocumentOf(const Key& key) const {
    const std::optional<std::size_t> at = rows_.Find(key);
    return at ? DocumentAt(*at) : std::nullopt;
}

// Documents compare as cells, so the two sides may hold them in different forms.
bool DocumentLinks::operator==(const DocumentLinks& other) const {
    if (!rows_.SameCategories(other.rows_)) return false;
    for (std::size_t at = 0; at < rows_.size(); ++at)
        if (DocumentAt(at) != other.DocumentAt(at)) return false;
    return true;
}

}  // namespace qor::qorvat::safety
