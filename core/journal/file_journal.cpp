#include "journal/file_journal.h"

#include <system_error>

#include "journal/local_machine.h"

namespace qor::journal {

FileJournal::FileJournal(std::vector<std::filesystem::path> candidates, std::function<Stamp()> stamp)
    : candidates_(std::move(candidates)), stamp_(std::move(stamp)) {}

Stamp FileJournal::Now() { return stamp_ ? stamp_() : StampNow(); }

AppendResult FileJournal::Append(const std::string& recordText) {
    AppendResult result;
    for (const std::filesystem::path& file : candidates_) {
        std::error_code ignored;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
        std::string error;
        if (AppendWholeRecord(file, recordText, error)) {
            result.written = true;
            result.places = {PathText(file)};
            return result;
        }
        result.places.push_back(PathText(file));
    }
    return result;
}

}  // namespace qor::journal
