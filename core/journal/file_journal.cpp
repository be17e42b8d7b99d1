/*
 * Appends a record to the first of an ordered list of files that takes it, and gathers why the
 * earlier ones did not. Append wraps a fixed text and goes through AppendRecord, which asks for
 * the text afresh before each try, while AppendAt skips the list and writes to one named place.
 * Places leave as UTF-8 text from PathText, and AppendAt turns such a text back into a path.
 */
#include "journal/file_journal.h"

#include <cstdio>

namespace qor::journal {

const char* PlaceFailureName(PlaceFailure failure) {
    switch (failure) {
        case PlaceFailure::Held: return "held";
        case PlaceFailure::Denied: return "denied";
        case PlaceFailure::NotFound: return "not found";
        case PlaceFailure::Refused: return "refused";
        case PlaceFailure::Failed: return "failed";
    }
    return "failed";
}

FileJournal::FileJournal(std::vector<std::filesystem::path> candidates, WholeRecordAppender append,
                         std::function<Stamp()> stamp)
    : candidates_(std::move(candidates)),
      append_([whole = std::move(append)](const std::filesystem::path& file, std::string_view text, PlaceError& error) {
          // This kind of appender reports a text only, so error.why keeps its default, Failed, for
          // every place.
          return whole(file, text, error.text);
      }),
      stamp_(std::move(stamp)) {}

FileJournal::FileJournal(std::vector<std::filesystem::path> candidates, PlaceAppender append,
                         std::function<Stamp()> stamp, std::vector<std::string> passedOver)
    : candidates_(std::move(candidates)),
      append_(std::move(append)),
      stamp_(std::move(stamp)),
      passedOver_(std::move(passedOver)) {}

Stamp FileJournal::Now() { return stamp_(); }

AppendResult FileJournal::Append(const std::string& recordText) {
    return AppendRecord([&recordText](const PlaceNotes&) { return recordText; });
}

AppendResult FileJournal::AppendRecord(const RecordFor& record) {
    AppendResult result;
    PlaceNotes notes{passedOver_, {}};
    for (const std::filesystem::path& file : candidates_) {
        PlaceError error;
        if (append_(file, record(notes), error)) {
            result.written = true;
            result.places = {PathText(file)};
            // Drops what earlier failures left: when A fails and B takes the record, places is {B}
            // and A stands in divertedFrom alone.
            result.reasons.clear();
            // Read before the move below, which may leave the list empty.
            result.divertedNotice = !notes.divertedFrom.empty();
            result.divertedFrom = std::move(notes.divertedFrom);
            return result;
        }
        result.places.push_back(PathText(file));
        result.reasons.push_back(error.text);
        notes.divertedFrom.push_back({PathText(file), error.why, std::move(error.text)});
    }
    // An empty candidate list also ends here, with written false and no places.
    return result;
}

AppendResult FileJournal::AppendAt(const std::string& place, const std::string& recordText) {
    AppendResult result;
    result.places = {place};
    PlaceError error;
    // Going through u8string makes the bytes read as UTF-8; a plain std::string would be read in
    // the platform's narrow encoding.
    result.written = append_(std::filesystem::path(std::u8string(place.begin(), place.end())), recordText, error);
    if (!result.written) result.reasons = {std::move(error.text)};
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
    // Sign and size are split so that -30 gives "-00:30" and -210 gives "-03:30"; dividing the
    // signed value would lose the first one's minus.
    const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", year, month, day, hour, minute,
                  second, millis, sign, magnitude / 60, magnitude % 60);
    return text;
}

}  // namespace qor::journal
