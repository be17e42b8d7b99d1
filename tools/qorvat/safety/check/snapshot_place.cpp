#include "safety/check/snapshot_place.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "base/file_problem.h"
#include "base/invocation.h"
#include "base/sha256.h"
#include "run_journal/journal_table.h"

namespace qor::qorvat::safety {
namespace {

std::string Text(const JsonValue& object, const char* name) {
    const JsonValue* value = object.isObject() ? object.find(name) : nullptr;
    return value && value->isText() ? value->text() : std::string();
}

// The snapshot's part of its record.
const JsonValue& Taken(const JournalRun& r) { return *r.record.find("inputs")->find("snapshot"); }

// Whether the bookkeeping of the run failed to note its outcome: the
// outcome the record shows is then not the run's.
bool OutcomeMissed(const JournalRun& r) {
    const JsonValue* missed = r.record.find("missed");
    if (!missed || !missed->isArray()) return false;
    for (const JsonValue& m : missed->array())
        if (m.isText() && m.text() == "outcome") return true;
    return false;
}

// A run that recorded it was about to commit, and whose outcome no record
// tells: it may have committed.
bool OutcomeUnknown(const JournalRun& r) { return r.number > 0 && r.record.find("begun") && !r.record.find("outcome"); }

// A record whose run may have changed the books: committed, an item change
// that failed part of the way (outside any unit of work), or one whose
// outcome went unnoted.
bool Changed(const JournalRun& r) {
    const std::string procedure = Text(r.record, "procedure");
    const std::string outcome = Text(r.record, "outcome");
    if (r.number == 0 || !(KindOfProcedure(procedure) || IsUndoProcedure(procedure))) return false;
    if (procedure.rfind("plan ", 0) == 0) return false;  // a plan rolls back by design
    return outcome == "committed" || (outcome == "failed" && KindOfProcedure(procedure) == RunKind::Items) ||
           OutcomeMissed(r);
}

// The add-in's records name no database: it ran on the host's own
// connection, whichever company that was. qorvat's name the database as
// the server named it, whatever the connection string said; those written
// before they did, and a snapshot without that name, go by the connection
// string's data source.
bool OnTheSameBooks(const JournalRun& r, const SnapshotFacts& snapshot) {
    // A record that names another server is another company's, whatever
    // its database is called there.
    const std::string server = Text(r.record, "server");
    if (!server.empty() && !snapshot.server.empty() && !OneServer(server, snapshot.server, snapshot.sameServers))
        return false;
    const std::string database = Text(r.record, "database");
    if (!database.empty() && !snapshot.database.empty()) return database == snapshot.database;
    const std::string target = Text(r.record, "target");
    return target.empty() || snapshot.target.empty() || target == snapshot.target;
}

const JournalRun& Numbered(const std::vector<JournalRun>& runs, int number) {
    const auto found = std::find_if(runs.begin(), runs.end(), [&](const JournalRun& r) { return r.number == number; });
    if (found == runs.end())
        throw UsageError("there is no run " + std::to_string(number) + " in the journal; it holds " +
                         std::to_string(std::count_if(runs.begin(), runs.end(), [](const JournalRun& r) { return r.number > 0; })));
    return *found;
}

// The snapshot's record: the first whose digest is the file's. Throws when
// the journal recorded this snapshot (its time and database) with another
// digest: the file was changed since it was written.
const JournalRun* RecordOf(const std::vector<JournalRun>& runs, const SnapshotFacts& snapshot) {
    const JournalRun* sameTime = nullptr;
    for (const JournalRun& r : runs) {
        if (r.number != 0 || !IsSnapshotRecord(r.record)) continue;
        if (Text(Taken(r), "sha256") == snapshot.sha256) return &r;
        if (!sameTime && Text(Taken(r), "serverTime") == snapshot.serverTime &&
            OnTheSameBooks(r, snapshot))
            sameTime = &r;
    }
    if (sameTime)
        throw UsageError("the snapshot's file is not the one that the journal recorded at " +
                         Text(sameTime->record, "time") + " (SHA-256 " + Text(Taken(*sameTime), "sha256") +
                         "): it was changed since qorvat wrote it; take a new snapshot before the next run");
    return nullptr;
}

}  // namespace

std::string SnapshotDatabase(const Snapshot& snapshot) { return snapshot.database; }

SnapshotFacts FactsOf(const Snapshot& snapshot, const std::string& path, const SameServers& sameServers) {
    // The bytes it was read from, hashed as they were read.
    if (!snapshot.fileSha256.empty())
        return {snapshot.fileSha256, snapshot.serverTime, SnapshotDatabase(snapshot), snapshot.target, snapshot.server,
                sameServers};
    // In pieces: a company's snapshot is large, and its text is not kept.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) throw UsageError(CannotBeRead("the snapshot", path));
    Sha256 digest;
    std::string piece(1 << 16, '\0');
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0)
        digest.Update(std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
    if (in.bad()) throw UsageError("the snapshot " + path + " cannot be read to its end");
    return {digest.HexDigest(), snapshot.serverTime, SnapshotDatabase(snapshot), snapshot.target, snapshot.server,
            sameServers};
}

std::string Described(const JournalRun& r) {
    return "run " + std::to_string(r.number) + " (" + (Text(r.record, "time").empty() ? "?" : Text(r.record, "time")) +
           ", " + Text(r.record, "procedure") + ", " + (OutcomeUnknown(r) ? "begun, outcome not known" : Text(r.record, "outcome")) + ")";
}

RunPlace PlaceRun(const std::vector<JournalRun>& runs, const SnapshotFacts& snapshot, std::optional<int> run,
                  const std::set<int>& passOver) {
    RunPlace place;
    for (const int number : passOver) place.passedOver.push_back(&Numbered(runs, number));
    std::sort(place.passedOver.begin(), place.passedOver.end(),
              [](const JournalRun* a, const JournalRun* b) { return a->number < b->number; });
    const auto counts = [&](const JournalRun& r) {
        return Changed(r) && OnTheSameBooks(r, snapshot) && !passOver.count(r.number);
    };
    const JournalRun* taken = RecordOf(runs, snapshot);
    place.recorded = taken != nullptr;
    // A change to the same books after the snapshot whose outcome is not
    // known makes every expectation a guess; the administrator decides,
    // by name, to take it as not committed.
    std::string unknown;
    for (auto r = taken ? runs.begin() + (taken - runs.data()) + 1 : runs.begin(); r != runs.end(); ++r)
        if (OutcomeUnknown(*r) && OnTheSameBooks(*r, snapshot) && !passOver.count(r->number) &&
            (taken || !RecordedBefore(*r, snapshot.serverTime)))
            unknown += "\n  " + Described(*r);
    if (!unknown.empty())
        throw UsageError("the journal records changes to the same books that began to commit and whose outcome no "
                         "record tells (the program was stopped between its commit and its outcome's record, or "
                         "before the commit):" +
                         unknown +
                         "\nif the rows show that it did not commit, name it with --pass-over N to take it as not "
                         "committed; if it did commit, the check will then show its rows as differences");
    if (!taken) {
        place.run = &SelectRun(runs, snapshot.serverTime, run);
    } else {
        const auto at = runs.begin() + (taken - runs.data());
        if (run) {
            // SelectRun judges the number: there, of the three, committed.
            place.run = &SelectRun(runs, snapshot.serverTime, run);
            if (place.run < taken)
                throw UsageError("the journal records the snapshot after " + Described(*place.run) +
                                 ": it shows the books after that run, so it can neither check it nor undo it");
        } else {
            std::vector<const JournalRun*> candidates;
            for (auto r = at + 1; r != runs.end(); ++r)
                if (counts(*r) && !IsUndoProcedure(Text(r->record, "procedure")) && Text(r->record, "outcome") == "committed")
                    candidates.push_back(&*r);
            if (candidates.empty())
                throw UsageError("the journal holds no committed run after the snapshot's record (" +
                                 Text(taken->record, "time") + ")");
            if (candidates.size() > 1) {
                std::string list;
                for (const JournalRun* r : candidates) list += "\n  " + Described(*r);
                throw UsageError("the journal holds " + std::to_string(candidates.size()) +
                                 " committed runs after the snapshot; name the one to check with --run N:" + list);
            }
            place.run = candidates.front();
        }
        std::string between;
        for (auto r = at + 1; &*r != place.run; ++r)
            if (counts(*r)) between += "\n  " + Described(*r);
        if (!between.empty())
            throw UsageError("the snapshot is not the one of run " + std::to_string(place.run->number) +
                             ": the journal records changes to the same books between the two:" + between +
                             "\nname a run made on another company with --pass-over N");
    }
    for (auto r = runs.begin() + (place.run - runs.data()) + 1; r != runs.end(); ++r)
        if (counts(*r)) place.after.push_back(&*r);
    return place;
}

std::vector<std::string> PlacementWarnings(const RunPlace& place) {
    std::vector<std::string> warnings;
    if (!place.recorded)
        warnings.push_back("the journal holds no record of this snapshot: the run was placed after it by the clocks "
                           "of the server and of the machine that ran it");
    for (const JournalRun* r : place.after)
        warnings.push_back(Described(*r) + " came after the run: a possible cause of any row changed since");
    return warnings;
}

void PlacementNotes(const RunPlace& place, std::vector<std::string>& notes) {
    if (!place.recorded)
        notes.push_back("το ημερολόγιο δεν έχει εγγραφή αυτού του στιγμιότυπου: η θέση του ως προς την εκτέλεση "
                        "κρίθηκε από τα ρολόγια του διακομιστή και του υπολογιστή της εκτέλεσης");
    for (const JournalRun* r : place.after)
        notes.push_back("μεταγενέστερη εκτέλεση, πιθανή αιτία όποιας εγγραφής άλλαξε από τότε: " + Described(*r));
}

std::vector<std::string> PassedOver(const RunPlace& place) {
    std::vector<std::string> out;
    for (const JournalRun* r : place.passedOver) out.push_back(Described(*r));
    return out;
}

}  // namespace qor::qorvat::safety
