// The night's order on the stand-in: a snapshot, one of the three procedures
// run through the add-in's own dialogs on the headless forms, the check of
// that run, and qorvat's undo, each of snapshot, check and undo as the
// administrator runs them: the qorvat program as a process.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "procedure_rig.h"
#include "qorvat_process_support.h"
#include "table_rows.h"

namespace qor::dbtest {

enum class NightRun { NewRates, Restore, Items };

class UndoRig : public ProcedureTest {
protected:
    void SetUp() override;

    // qorvat snapshot into the test's folder; the tables as they were then,
    // and their checksums as the server gave them, are kept beside it.
    void TakeSnapshot();
    // The procedure through its dialog, committed; returns its number in the journal.
    int Run(NightRun run);
    // qorvat check of run N; without one, of the run the check itself finds after the snapshot.
    ProcessResult Check(std::optional<int> run);
    ProcessResult Undo(const std::string& mode, int run);
    // The same undo as a process the test may wait on, signal or read.
    std::unique_ptr<ChildProcess> StartUndo(const std::string& mode, int run);

    // The server's checksum of each table the snapshot has one of, now.
    std::map<std::string, std::string> ChecksumsNow();
    std::map<std::string, std::string> SnapshotChecksums() const;

    std::vector<std::string> UndoWords(const std::string& mode, int run) const;
    std::string JournalPath() const;
    // The records of the runs and undos, the snapshot's record left out.
    std::vector<JsonValue> Journal() const;
    void Sql(const std::string& statement);

    testing::TempFolder files;
    std::string config;
    std::string snapshotPath;
    HostTablesState atSnapshot;
};

std::string Name(NightRun run);
inline void PrintTo(NightRun run, std::ostream* os) { *os << Name(run); }

}  // namespace qor::dbtest
