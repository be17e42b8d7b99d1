// The mark that qorvat's pages carry in their head, by which --replace knows
// a report it wrote from a page someone else wrote, or signed and filed.
#pragma once

#include <string>

namespace qor::qorvat {

inline constexpr const char* kReportMark = "<meta name=\"generator\" content=\"qorvat check\">";

// Whether the head of the file at path carries the mark.
bool CarriesReportMark(const std::string& path);

}  // namespace qor::qorvat
