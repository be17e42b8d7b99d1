// Reading the answers of the item queries, as the selection check reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/host_model.h"

namespace qor::items {

// Opens the query and moves to its first row; nullptr when there is none
// (the data set already released).
std::shared_ptr<HostDataSet> OpenFirstRow(HostSession& session, const std::string& sql);

// A column read as a number, plain decimal text included; nullopt otherwise.
std::optional<double> AsNumber(const Value& value);

// The count of distinct categories is more than one. Raises ValueTypeError
// for a count that is no number (null and empty included).
bool MoreThanOne(const Value& count);

// The shared category as a 16-bit code; nullopt for a null, a fraction or a
// number out of range.
std::optional<int16_t> AsCategoryCode(const Value& value);

}  // namespace qor::items
