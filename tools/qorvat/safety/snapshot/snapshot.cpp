/*
 * Finds a snapshot's tables by name and moves snapshots to and from files. Saving writes a partial
 * file beside the target and renames it over the target only after a checked flush. Loading
 * streams a file that can seek, and otherwise parses text read whole. Failures to save or load are
 * thrown with a message made from the path.
 */
#include "safety/snapshot/snapshot.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/file_problem.h"
#include "base/file_text.h"
#include "base/terminal_text.h"

namespace qor::qorvat::safety {

const TableRows* Snapshot::Table(const std::string& name) const {
    // The pointer leads into tables, so it is good only until that vector grows or the snapshot is
    // gone.
    for (const TableRows& t : tables)
        if (t.table == name) return &t;
    return nullptr;
}

TableRows* Snapshot::Table(const std::string& name) {
    for (TableRows& t : tables)
        if (t.table == name) return &t;
    return nullptr;
}

std::map<std::string, std::string> Snapshot::KeyColumns() const {
    std::map<std::string, std::string> columns;
    for (const TableRows& t : tables) columns[t.table] = t.keyColumn;
    return columns;
}

std::string SnapshotToJson(const Snapshot& snapshot) {
    std::ostringstream out;
    WriteSnapshot(snapshot, out);
    return std::move(out).str();
}

std::string SaveSnapshot(const Snapshot& snapshot, const std::string& path) {
    const std::filesystem::path file(path);
    const std::filesystem::path partial = file.string() + ".partial";
    std::string fileDigest;
    {
        // Cleared because a failed open need not set errno, and a value left by an earlier call
        // would name the wrong cause.
        errno = 0;
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) throw WriteFailed(CannotBeWritten("the snapshot", path, errno));
        fileDigest = WriteSnapshot(snapshot, out);
        // Bytes still in the stream's buffer can fail only when pushed out, so the flush must come
        // before the last check.
        out.flush();
        if (!out) throw WriteFailed(CannotBeWritten("the whole snapshot", path, errno));
    }
    // Written whole under another name first, so that a cut write never
    // leaves a snapshot that looks complete.
    std::error_code ignored;
    std::filesystem::rename(partial, file, ignored);
    if (ignored) {
        // Kept first, because remove writes its own result into the same error_code.
        const int why = ignored.value();
        std::filesystem::remove(partial, ignored);
        throw WriteFailed(CannotBeWritten("the snapshot", path, why));
    }
    return fileDigest;
}

Snapshot LoadSnapshot(const std::string& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file) throw std::runtime_error(CannotBeRead("the snapshot", path));
    // A file that cannot go back to its start (a pipe) is read whole, once.
    const bool seekable = file.tellg() != std::streampos(-1);
    std::optional<std::string> text;
    if (!seekable) {
        file.close();
        text = ReadFileText(path);
        if (!text) throw std::runtime_error(CannotBeRead("the snapshot", path));
    }
    try {
        return text ? SnapshotFromJson(*text) : SnapshotFromStream(file);
    } catch (const std::exception& why) {
        throw std::runtime_error("the snapshot " + TerminalText(FullPath(path)) + " is not one: " + why.what());
    }
}

bool BeginsAsSnapshot(const std::string& path) {
    // Reads only the first 10 bytes. A file that is shorter or cannot be opened answers false.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    static constexpr std::string_view kBeginning = "{\"format\":";
    std::string head(kBeginning.size(), '\0');
    return in && in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == kBeginning;
}

}  // namespace qor::qorvat::safety
