// The text of a private-profile file, read and written in memory: its line
// structure is kept byte for byte, so that a write can change one line and
// leave the others exactly as they were.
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

// What a read of key in section finds in the text of a file: the value of
// the key's first line there, blanks at both ends and one pair of quotes
// removed, not yet cut to the caller's buffer; nullopt when the read gives
// the caller's default (no such section or key, or the key without '=').
std::optional<std::string> ReadProfileValue(std::string_view text, std::string_view section, std::string_view key);

// The text after a write of key=value into section: the key's first line
// there rewritten, or a new line after the section's last entry, or the
// section added at the end. Every other line stays byte for byte.
std::string WriteProfileValue(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value);

}  // namespace qor::settings
