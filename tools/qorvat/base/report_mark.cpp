#include "base/report_mark.h"

#include <filesystem>
#include <fstream>

namespace qor::qorvat {

bool CarriesReportMark(const std::string& path) {
    // The mark stands in the head, before the page's title and style.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head.find(kReportMark) != std::string::npos;
}

}  // namespace qor::qorvat
