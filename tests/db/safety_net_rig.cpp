/*
 * Turns one set of night files into qorvat command lines, runs the snapshot and the undo, and
 * reads the journal and checksums back. The constructor fixes the paths, and each builder puts
 * them into its words when it is called, so a test that reassigns the configuration redirects only
 * the commands built afterwards. A snapshot must have been taken before either checksum method is
 * called, since both load its file.
 */
#include "safety_net_rig.h"

#include <map>

#include <gtest/gtest.h>

#include <algorithm>

#include "safety/read/snapshot_reader.h"
#include "safety/snapshot/snapshot.h"
#include "throwaway_server.h"

namespace qor::dbtest {

namespace safety = qorvat::safety;

namespace {

std::vector<std::string> Joined(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

}  // namespace

// The folder is declared ahead of the other members, so it exists when their initialisers write or
// join paths in it. Joining an absolute journal path drops the folder, which lets several rigs
// share one journal.
SafetyNetRig::SafetyNetRig(const std::string& database, const NightFileNames& names)
    : config(folder.Write("standin.conf", "connection = " + ConfigFor(database).connection + "\n").string()),
      snapshotPath(Path(names.snapshot)),
      journalPath((folder.path() / names.journal).string()),
      reportPath(names.report ? std::optional<std::string>(Path(*names.report)) : std::nullopt) {}

std::vector<std::string> SafetyNetRig::SnapshotWords(const std::vector<std::string>& more) const {
    // The rig takes each night's snapshot and report in the same files, on purpose.
    std::vector<std::string> words{"snapshot", "--config", config, "--out", snapshotPath, "--replace"};
    // Only the separate word "--journal" counts as the test's own choice; "--journal=x" would not
    // stop the default being added.
    if (std::find(more.begin(), more.end(), "--journal") == more.end())
        words.insert(words.end(), {"--journal", journalPath});
    return Joined(std::move(words), more);
}

std::vector<std::string> SafetyNetRig::CheckWords(const std::vector<std::string>& more) const {
    std::vector<std::string> words{"check",   "--before",    snapshotPath, "--config",
                                   config,    "--journal",   journalPath,  "--replace"};
    if (reportPath) words.insert(words.end(), {"--out", *reportPath});
    return Joined(std::move(words), more);
}

std::vector<std::string> SafetyNetRig::UndoWords(const std::string& mode, int run,
                                                 const std::vector<std::string>& more) const {
    // The mode leads: "run" with run 1 gives "run undo --before ... --run 1", where the second
    // "run" is the option carrying the journal's number.
    return Joined({mode, "undo", "--before", snapshotPath, "--run", std::to_string(run), "--journal", journalPath,
                   "--config", config},
                  more);
}

std::vector<std::string> SafetyNetRig::RunWords(const std::vector<std::string>& procedure) const {
    return Joined(procedure, {"--config", config, "--log", journalPath});
}

void SafetyNetRig::TakeSnapshot(const std::vector<std::string>& more) const {
    // A fatal assertion leaves only this method, so a caller must wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(ExitedWith(RunQorvat(SnapshotWords(more)), 0));
}

std::unique_ptr<ChildProcess> SafetyNetRig::StartUndo(const std::string& mode, int run) const {
    // The first argument is the program's own name, as argv[0] expects.
    std::vector<std::string> arguments{QORVAT_PATH};
    for (std::string& word : UndoWords(mode, run)) arguments.push_back(std::move(word));
    // No terminal answers the question before a run: the test says yes up front.
    if (mode == "run") arguments.push_back("--yes");
    // Its refusals and failures come on standard error, read here with the rest.
    return std::make_unique<ChildProcess>(QORVAT_PATH, arguments, true);
}

std::vector<JsonValue> SafetyNetRig::Journal() const {
    std::vector<JsonValue> runs;
    // Maps the id of a run still open to its index in the result. Begun 1, begun 2, outcome 1
    // gives outcome 1, then begun 2: the order of starting is kept, and a run without an outcome
    // stays as its begun record.
    std::map<std::string, std::size_t> begun;
    for (JsonValue& record : JournalRecords(journalPath)) {
        if (record["procedure"].text() == "snapshot") continue;
        const JsonValue* id = record.find("id");
        if (const auto earlier = id ? begun.find(id->text()) : begun.end(); earlier != begun.end()) {
            runs[earlier->second] = std::move(record);
            // Once closed, the id is forgotten, so a later record bearing it is appended instead
            // of overwriting the outcome.
            begun.erase(earlier);
            continue;
        }
        // The id points into the record, so it is read before the move below; the size before the
        // push is the record's index.
        if (id && record.find("begun")) begun.emplace(id->text(), runs.size());
        runs.push_back(std::move(record));
    }
    return runs;
}

std::map<std::string, std::string> SafetyNetRig::ServerChecksums(standin::StandinSession& session) const {
    return safety::ReadChecksums(session, safety::LoadSnapshot(snapshotPath).KeyColumns());
}

std::map<std::string, std::string> SafetyNetRig::SnapshotChecksums() const {
    return safety::LoadSnapshot(snapshotPath).checksums;
}

}  // namespace qor::dbtest
