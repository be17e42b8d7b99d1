// The safety net around one night's run, whoever made the run: the files of
// the night (the configuration, the snapshot, the check's report and the
// journal of the runs), qorvat's snapshot, check and undo over them as the
// administrator types them, and the checksums that set the books beside
// the snapshot's. The fixtures of the runs made by qorvat and of the runs
// made through the dialogs both stand on it.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "qorvat_process_support.h"
#include "standin/standin_session.h"
#include "support/temp_folder.h"

namespace qor::dbtest {

// Where a night's files go. The journal lies in the rig's folder when its
// path is relative; the check writes its report under its name in the
// folder, or, without one, beside the snapshot under qorvat's own name.
struct NightFileNames {
    std::string snapshot;
    std::filesystem::path journal;
    std::optional<std::string> report;
};

class SafetyNetRig {
protected:
    SafetyNetRig(const std::string& database, const NightFileNames& names);

    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
    std::string JournalPath() const { return journalPath; }

    // The words of each command over the night's files, with the test's own
    // words after them; the snapshot's record goes to the journal of the
    // runs unless those words name another.
    std::vector<std::string> SnapshotWords(const std::vector<std::string>& more = {}) const;
    std::vector<std::string> CheckWords(const std::vector<std::string>& more = {}) const;
    std::vector<std::string> UndoWords(const std::string& mode, int run, const std::vector<std::string>& more = {}) const;
    // A procedure of qorvat ("run transfer ..."), logged to the journal of the runs.
    std::vector<std::string> RunWords(const std::vector<std::string>& procedure) const;

    // qorvat snapshot, which must succeed.
    void TakeSnapshot(const std::vector<std::string>& more = {}) const;
    // The undo as a process the test may wait on, signal or read.
    std::unique_ptr<ChildProcess> StartUndo(const std::string& mode, int run) const;

    // The records of the runs and undos, a run a record as qorvat numbers
    // them: a run's outcome in place of its begun record, the snapshots'
    // records left out.
    std::vector<JsonValue> Journal() const;

    // The server's checksum of each table the snapshot has one of, now, and
    // the ones the snapshot holds.
    std::map<std::string, std::string> ServerChecksums(standin::StandinSession& session) const;
    std::map<std::string, std::string> SnapshotChecksums() const;

    testing::TempFolder folder;
    // qorvat's configuration file; a test may point it at another.
    std::string config;
    const std::string snapshotPath;
    const std::string journalPath;
    const std::optional<std::string> reportPath;
};

}  // namespace qor::dbtest
