// The line structure of a private-profile file, kept byte for byte so that a
// write can change one line and leave the others exactly as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::settings {

struct ProfileLine {
    std::string content;     // without its line ending
    std::string terminator;  // "\r\n", "\n" or "" for a last line without one
};

std::vector<ProfileLine> SplitProfileLines(std::string_view text);
std::string JoinProfileLines(const std::vector<ProfileLine>& lines);

// The section a header line opens ("[ name ]" gives "name"); nullopt for any other line.
std::optional<std::string> SectionName(std::string_view line);

struct ProfileEntry {
    std::string key;    // blanks removed at both ends
    std::string value;  // blanks removed at both ends, quotes kept
    // A line with no '=' names a key without a value: reading it gives the
    // caller's default, as GetPrivateProfileString does.
    bool hasValue = true;
};

// A key line ("key = value", or "key" alone, without a value); nullopt for
// a blank line or a section header.
std::optional<ProfileEntry> EntryOf(std::string_view line);

// Case-insensitive comparison of section and key names.
bool SameName(std::string_view a, std::string_view b);

// One pair of matching surrounding quotes (' or ") removed.
std::string WithoutQuotes(const std::string& value);

// The first maxCharacters characters (UTF-8 sequences kept whole).
std::string FirstCharacters(const std::string& text, std::size_t maxCharacters);

std::string TrimProfileBlanks(std::string_view text);

}  // namespace qor::settings
