// The journal as a file: the record goes to the first of the candidate files
// that can be appended to; a folder is never created here, so that a mistyped
// place fails rather than grows folders. What the machine does (the stamp,
// the locked append) is given by the platform that owns it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_port.h"

namespace qor::journal {

inline constexpr const char* kJournalFileName = "QorERPSwitchTAXCategory.log";

// Opens file for appending (creating it) and writes text as one whole, never
// interleaved with another process appending at the same moment (AppendLocked).
// False, with the reason in error, when the file cannot be opened or written.
using WholeRecordAppender = std::function<bool(const std::filesystem::path& file, std::string_view text, std::string& error)>;

// Why an append failed: its kind, and the call and the system's text.
struct PlaceError {
    PlaceFailure why = PlaceFailure::Failed;
    std::string text;
};
// The same, telling why a place did not take the record.
using PlaceAppender = std::function<bool(const std::filesystem::path& file, std::string_view text, PlaceError& error)>;

class FileJournal : public JournalPort {
public:
    FileJournal(std::vector<std::filesystem::path> candidates, WholeRecordAppender append, std::function<Stamp()> stamp);
    FileJournal(std::vector<std::filesystem::path> candidates, PlaceAppender append, std::function<Stamp()> stamp,
                std::vector<std::string> passedOver = {});

    Stamp Now() override;
    AppendResult Append(const std::string& recordText) override;
    AppendResult AppendAt(const std::string& place, const std::string& recordText) override;
    std::vector<std::string> Places() override;
    std::vector<std::string> PassedOver() override { return passedOver_; }
    // Each candidate in turn, the record written afresh for each with the
    // places that failed before it.
    AppendResult AppendRecord(const RecordFor& record) override;

    const std::vector<std::filesystem::path>& candidates() const { return candidates_; }

private:
    std::vector<std::filesystem::path> candidates_;
    PlaceAppender append_;
    std::function<Stamp()> stamp_;
    std::vector<std::string> passedOver_;
};

// A path as UTF-8 text.
std::string PathText(const std::filesystem::path& path);

// Local time as the record writes it, ISO 8601 with milliseconds and the
// offset from UTC (offsetMinutes: local time minus UTC).
std::string LocalTimeText(int year, int month, int day, int hour, int minute, int second, int millis, long offsetMinutes);

}  // namespace qor::journal
