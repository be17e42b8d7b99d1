// The night's order on the stand-in: a snapshot, one of the three procedures
// run through the add-in's own dialogs on the headless forms, the check of
// that run, and qorvat's undo, each of snapshot, check and undo as the
// administrator runs them: the qorvat program as a process.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "procedure_rig.h"
#include "safety_net_rig.h"
#include "table_rows.h"

namespace qor::dbtest {

enum class NightRun { NewRates, Restore, Items };

class UndoRig : public ProcedureTest, public SafetyNetRig {
protected:
    // The runs' journal is the add-in's, beside its settings.
    UndoRig();
    void SetUp() override;

    // qorvat snapshot into the test's folder; the tables as they were then,
    // and their checksums as the server gave them, are kept beside it.
    void TakeSnapshot();
    // The procedure through its dialog, committed; returns its number in the journal.
    int Run(NightRun run);
    // The journal's lines as written (each with its "\r"), but the snapshots'
    // records, which take no run number.
    std::vector<std::string> RunLines() const;
    // qorvat check of run N; without one, of the run the check itself finds after the snapshot.
    ProcessResult Check(std::optional<int> run);
    ProcessResult Undo(const std::string& mode, int run);

    // The server's checksum of each table the snapshot has one of, now.
    std::map<std::string, std::string> ChecksumsNow();
    void Sql(const std::string& statement);

    HostTablesState atSnapshot;
};

std::string Name(NightRun run);
inline void PrintTo(NightRun run, std::ostream* os) { *os << Name(run); }

}  // namespace qor::dbtest
