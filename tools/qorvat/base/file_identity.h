// Whether two names on a command line are one file, by what the system
// knows the file by rather than by how it was spelt: ./x, x, a symbolic
// link to x and a hard link to it are all x. A command writes only where
// none of the files it was given lies.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::qorvat {

// The same device and inode (POSIX), the same volume and file index
// (Windows). A name that is no file yet is judged by its full path with
// its folders' links resolved, so that two names of one new file are one.
bool SameFile(const std::string& a, const std::string& b);

// A file that an option of the line names: "--config", "the journal".
struct NamedFile {
    std::string option;
    std::string path;
};

// The first of named (an empty path is none) that is the file written;
// nullopt when the file written is none of them.
std::optional<NamedFile> WrittenOver(const std::string& written, const std::vector<NamedFile>& named);

// Why a file would not be written, for the terminal: "the report
// /night/company.conf is the file that --config names; it is never
// written over (not even with --replace): name another file with --out".
std::string WouldWriteOver(const std::string& what, const std::string& path, const NamedFile& named,
                           const std::string& instead);

}  // namespace qor::qorvat
