// The journal as a file: the record goes to the first of the candidate files
// that can be appended to, its folder created when missing.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "journal/journal_port.h"

namespace qor::journal {

inline constexpr const char* kJournalFileName = "QorERPSwitchTAXCategory.log";

class FileJournal : public JournalPort {
public:
    explicit FileJournal(std::vector<std::filesystem::path> candidates, std::function<Stamp()> stamp = {});

    Stamp Now() override;
    AppendResult Append(const std::string& recordText) override;

    const std::vector<std::filesystem::path>& candidates() const { return candidates_; }

private:
    std::vector<std::filesystem::path> candidates_;
    std::function<Stamp()> stamp_;
};

}  // namespace qor::journal
