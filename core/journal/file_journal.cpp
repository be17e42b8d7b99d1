#include "journal/file_journal.h"

#include <cstdio>

namespace qor::journal {

FileJournal::FileJournal(std::vector<std::filesystem::path> candidates, WholeRecordAppender append,
                         std::function<Stamp()> stamp)
    : candidates_(std::move(candidates)), append_(std::move(append)), stamp_(std::move(stamp)) {}

Stamp FileJournal::Now() { return stamp_(); }

AppendResult FileJournal::Append(const std::string& recordText) {
    AppendResult result;
    for (const std::filesystem::path& file : candidates_) {
        std::string error;
        if (append_(file, recordText, error)) {
            result.written = true;
            result.places = {PathText(file)};
            result.reasons.clear();
            return result;
        }
        result.places.push_back(PathText(file));
        result.reasons.push_back(std::move(error));
    }
    return result;
}

AppendResult FileJournal::AppendAt(const std::string& place, const std::string& recordText) {
    AppendResult result;
    result.places = {place};
    std::string error;
    result.written = append_(std::filesystem::path(std::u8string(place.begin(), place.end())), recordText, error);
    if (!result.written) result.reasons = {std::move(error)};
    return result;
}

std::vector<std::string> FileJournal::Places() {
    std::vector<std::string> places;
    for (const std::filesystem::path& file : candidates_) places.push_back(PathText(file));
    return places;
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string LocalTimeText(int year, int month, int day, int hour, int minute, int second, int millis, long offsetMinutes) {
    const char sign = offsetMinutes < 0 ? '-' : '+';
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", year, month, day, hour, minute,
                  second, millis, sign, magnitude / 60, magnitude % 60);
    return text;
}

}  // namespace qor::journal
