// Which names on a line are one file: by the system's identity of the file,
// not by its spelling; and which recorded snapshot a committed run needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "base/file_identity.h"
#include "journal/record_format.h"
#include "procedure/run_record_of.h"
#include "qorvat_safety_fixture.h"
#include "safety/check/run_claim.h"
#include "support/temp_folder.h"
#include "safety/check/snapshot_guard.h"

namespace qor::qorvat {
namespace {

TEST(FileIdentity, NamesOfOneFileAreOneWhateverTheSpelling) {
    qor::testing::TempFolder folder;
    const std::filesystem::path config = folder.Write("company.conf", "PWD=secret\n");
    // The same text as company.conf, so a comparison by content would wrongly take the two for one
    // file.
    folder.Write("other.conf", "PWD=secret\n");
    std::filesystem::create_directory(folder.path() / "sub");
    std::filesystem::create_symlink(config, folder.path() / "link.conf");
    // A hard link has a path of its own and nothing to resolve, so only the system's identity of
    // the file can match it to company.conf.
    std::filesystem::create_hard_link(config, folder.path() / "hard.conf");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The relative names in the cases resolve against this folder; the previous one is put back at
    // the end so that later tests do not start here.
    std::filesystem::current_path(folder.path());
    struct Case {
        const char* name;
        std::string a;
        std::string b;
        bool same;
    };
    // A file that does not exist yet has no identity to ask for, so "./sub/../new.json" and
    // "new.json" must be matched by the place they lead to. An empty name matches nothing.
    const std::vector<Case> cases{
        {"the same spelling", "company.conf", "company.conf", true},
        {"a leading ./", "./company.conf", "company.conf", true},
        {"the full path", config.string(), "company.conf", true},
        {"through a folder and back", "sub/../company.conf", "company.conf", true},
        {"a symbolic link", "link.conf", "company.conf", true},
        {"a hard link", "hard.conf", "./company.conf", true},
        {"another file of the same text", "other.conf", "company.conf", false},
        {"a new file beside an existing one", "new.json", "company.conf", false},
        {"two spellings of one new file", "./sub/../new.json", "new.json", true},
        {"two new files", "a.json", "b.json", false},
        {"no file named", "", "company.conf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameFile(c.a, c.b), c.same);
        // Asked both ways round, since the answer must not depend on which name comes first.
        EXPECT_EQ(SameFile(c.b, c.a), c.same);
    }
    // The output is held against each named input. night.json does not exist and --settings is
    // empty, so both are passed over; link.conf leads to company.conf, which gives --config.
    const std::optional<NamedFile> over =
        WrittenOver("./link.conf", {{"--before", "night.json"}, {"--settings", ""}, {"--config", "company.conf"}});
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->option, "--config");
    const std::string said = WouldWriteOver("the report", "./link.conf", *over, "name another file with --out");
    // The message shows the name the user gave, as a full path, and not the target of the link.
    EXPECT_NE(said.find((folder.path() / "link.conf").string()), std::string::npos) << said;
    EXPECT_NE(said.find("--config"), std::string::npos) << said;
    std::filesystem::current_path(previous);
}

// The records go through the formatter and the reader, so the runs carry the numbers a journal
// file would give them.
std::vector<safety::JournalRun> Journal(const std::vector<journal::RunRecord>& records) {
    std::string text;
    for (const journal::RunRecord& r : records) text += journal::FormatRecord(r);
    std::istringstream in(text);
    std::ostringstream err;
    return safety::ReadJournalRuns(in, err);
}

// Every snapshot made here has the same time and differs only in its digest, so it is the place in
// the journal that sets the order.
journal::RunRecord Taken(const char* digest) {
    return SnapshotRecordOf("erp", "books", "host db1", {digest, "2026-12-25T20:00:00.000000Z", "night.json"},
                            {"2026-12-25T22:00:00.000+02:00", "admin", "ERP-01"});
}

journal::RunRecord Ran(const char* procedure, journal::Outcome outcome = journal::Outcome::Committed) {
    journal::RunRecord r = safety::fixture::Record(procedure);
    r.outcome = outcome;
    return r;
}

TEST(SnapshotGuard, ARecordedSnapshotGuardsTheFirstCommittedRunAfterIt) {
    using journal::Outcome;
    struct Case {
        const char* name;
        std::vector<journal::RunRecord> records;
        // Counted over runs of any outcome, while a snapshot takes no number. With a plan, a
        // rolled back run and a transfer after the snapshot, the transfer is 3.
        int guarded;  // 0: none
    };
    // The guard asked about is always the snapshot with digest ab12. In the last case that digest
    // is recorded twice, and the earlier record decides: run 1, not run 2.
    const std::vector<Case> cases{
        {"a committed run after it", {Taken("ab12"), Ran("run switch")}, 1},
        {"the first of two", {Taken("ab12"), Ran("run switch"), Ran("run transfer")}, 1},
        {"a plan and a rolled back run pass", {Taken("ab12"), Ran("plan switch"), Ran("run switch", Outcome::RolledBack),
                                               Ran("run transfer")}, 3},
        {"an add-in's run", {Taken("ab12"), Ran("NewVATApply")}, 1},
        {"nothing committed after it", {Taken("ab12"), Ran("run switch", Outcome::Refused)}, 0},
        {"another snapshot guards the run", {Taken("cd34"), Ran("run switch")}, 0},
        {"a run before it only", {Ran("run switch"), Taken("ab12")}, 0},
        {"two snapshots before one run", {Taken("cd34"), Taken("ab12"), Ran("run switch")}, 1},
        {"a later snapshot of the same file", {Taken("ab12"), Ran("run switch"), Taken("ab12"), Ran("run items")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int hashed = 0;
        // The runs outlive the pointer into them that the guard gives back.
        const std::vector<safety::JournalRun> runs = Journal(c.records);
        // The digest is passed as a function, so that the file is read only if needed; the counter
        // shows how often it was asked for.
        const safety::JournalRun* run = safety::RunGuardedBy(runs, [&] {
            ++hashed;
            return std::optional<std::string>("ab12");
        });
        EXPECT_EQ(run ? run->number : 0, c.guarded);
        // A file is hashed only when some snapshot guards a run.
        EXPECT_LE(hashed, 1);
    }
    // A digest alone guards nothing: this journal has no snapshot record. The temporary runs live
    // until the end of the statement, long enough for the comparison with nullptr.
    EXPECT_EQ(safety::RunGuardedBy(Journal({Ran("run switch")}), [] { return std::optional<std::string>("ab12"); }), nullptr);
    // A file that cannot be hashed guards nothing it can be known by.
    EXPECT_EQ(safety::RunGuardedBy(Journal({Taken("ab12"), Ran("run switch")}), [] { return std::optional<std::string>(); }),
              nullptr);
}

}  // namespace
}  // namespace qor::qorvat
