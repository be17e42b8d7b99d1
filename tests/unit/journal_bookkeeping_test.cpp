// The journal's bookkeeping out of memory: every step of a run's recorder
// fails to allocate, and the run sees the host's own status, the host's own
// failure and every box it shows, and no box more; the record, once memory
// is back, names what it missed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "journal/file_journal.h"
#include "journal/run_recorder.h"
#include "json/json_value.h"
#include "out_of_memory.h"
#include "support/memory_journal.h"

namespace qor {
namespace {

using qorvat::ParseJson;
using testing::OutOfMemory;

// Plays the host: it keeps each statement sent, then raises or returns the status set by the test.
// What it received can so be compared with what the recorder managed to note.
class HostObject : public HostBusinessObject {
public:
    int32_t status = 0;
    bool raises = false;
    std::vector<std::string> sent;

    int32_t ExecuteSql(const std::string& sql, const Value&, int32_t&) override {
        // The call arrives while a test's OutOfMemory is in force; without this the fake's own
        // copy of the statement would fail and look like a failure of the recorder.
        const OutOfMemory::Allowed host;
        sent.push_back(sql);
        // Thrown after the statement was stored, so sent holds it even when the call fails; the
        // exception's text is built while allocation is still allowed.
        if (raises) throw HostFailure("Deadlock found when trying to get lock; try restarting transaction");
        return status;
    }
    std::shared_ptr<HostIterator> OpenLockedSet() override { return nullptr; }
    std::shared_ptr<HostSession> Session() override { return nullptr; }
};

class Boxes : public ui::MessageBoxPort {
public:
    std::vector<std::string> shown;
    ui::Answer Show(const ui::Message& message) override {
        const OutOfMemory::Allowed user;
        shown.push_back(message.text);
        return ui::Answer::Ok;
    }
};

// Longer than any string kept inside its own object, so that a copy must allocate.
const std::string kStatement =
    "update InvVat set TaxCat = 7 where TaxCat = 5 and exists (select 1 from DocParam where DocParam.TaxCat = 5)";
const std::string kDetail = " Σφάλμα κατά την ενημέρωση του πίνακα InvVat ";

class Bookkeeping : public ::testing::Test {
protected:
    testing::MemoryJournal journal;
    Boxes boxes;
    std::shared_ptr<HostObject> host = std::make_shared<HostObject>();

    // The size check alone does not stop the test; at(0) then throws on an empty journal instead
    // of reading past the vector. Parsing allocates, so call this after the OutOfMemory block.
    qorvat::JsonValue OnlyRecord() {
        EXPECT_EQ(journal.records.size(), 1u);
        return ParseJson(journal.records.at(0));
    }
    static std::vector<std::string> Texts(const qorvat::JsonValue& list) {
        std::vector<std::string> texts;
        for (const auto& item : list.array()) texts.push_back(item.text());
        return texts;
    }
};

// Recorder and wrapper are made while there is memory, so what can fail here is noting the
// statement. The caller must get 1205 back regardless, and the record must list just "statements"
// as missed.
TEST_F(Bookkeeping, AStatementNotedOutOfMemoryStillReturnsTheHostsStatus) {
    journal::RunRecorder run(journal, boxes, "ERPDoActions", std::nullopt);
    const std::shared_ptr<HostBusinessObject> recorded = run.Recording(host);
    host->status = 1205;
    int32_t out = 0;
    int32_t status = 0;
    {
        const OutOfMemory nothingLeft;
        status = recorded->ExecuteSql(kStatement, Value::null(), out);
        // Shows that an allocation really was refused inside the block; otherwise the test would
        // pass without having tried anything.
        EXPECT_GT(OutOfMemory::refused(), 0);
    }
    EXPECT_EQ(status, 1205);
    EXPECT_EQ(host->sent, std::vector<std::string>{kStatement});
    run.Write();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Texts(OnlyRecord()["missed"]), std::vector<std::string>{"statements"});
}

TEST_F(Bookkeeping, AHostFailureReachesTheCallerAsItWasRaised) {
    journal::RunRecorder run(journal, boxes, "ERPDoActions", std::nullopt);
    const std::shared_ptr<HostBusinessObject> recorded = run.Recording(host);
    host->raises = true;
    int32_t out = 0;
    std::string raised;
    {
        const OutOfMemory nothingLeft;
        // HostFailure is caught by type first. Had the recorder's own allocation failure escaped
        // in its place, the second handler would set "another failure" and the comparison below
        // would tell the two apart.
        try {
            recorded->ExecuteSql(kStatement, Value::null(), out);
        } catch (const HostFailure& failure) {
            const OutOfMemory::Allowed toRead;
            raised = failure.what();
        } catch (...) {
            const OutOfMemory::Allowed toRead;
            raised = "another failure";
        }
    }
    EXPECT_EQ(raised, "Deadlock found when trying to get lock; try restarting transaction");
    EXPECT_EQ(host->sent.size(), 1u);
}

// Without memory for a wrapper, Recording hands back the host's object itself, so the run can go
// on unrecorded. The record lists "statements" as missed although this test sends none.
TEST_F(Bookkeeping, NoRecordingObjectMeansTheHostsOwn) {
    journal::RunRecorder run(journal, boxes, "UpdateVATCateg", std::nullopt);
    std::shared_ptr<HostBusinessObject> recorded;
    {
        const OutOfMemory nothingLeft;
        recorded = run.Recording(host);
    }
    EXPECT_EQ(recorded, host);
    run.Write();
    EXPECT_EQ(Texts(OnlyRecord()["missed"]), std::vector<std::string>{"statements"});
}

TEST_F(Bookkeeping, EveryBoxOfTheRunIsShownAndTheOutcomeKept) {
    journal::RunRecorder run(journal, boxes, "NewVATApply", 503);
    // Built before the block because joining the texts allocates; the box must be tried with a
    // message that is complete.
    const ui::Message failed{kDetail + "Κανονικού (1205)", std::nullopt, ui::Buttons::Ok, ui::Icon::None};
    {
        const OutOfMemory nothingLeft;
        // The copy into keys has to allocate, so the callback itself throws; NoteInputs must
        // swallow that and leave "inputs" in the missed list.
        run.NoteInputs([](journal::RunRecord& record) { record.keys = kStatement; });
        run.messages().Show(failed);
        // Two calls set the outcome, both with a text too long to copy without memory. The later
        // one decides, so the record says "interrupted", and "outcome" appears once in the missed
        // list although two calls were made.
        run.Ended(1205, 1, kDetail);
        run.Interrupted(kDetail.c_str());
    }
    EXPECT_EQ(boxes.shown, std::vector<std::string>{kDetail + "Κανονικού (1205)"});
    run.Write();
    EXPECT_EQ(boxes.shown.size(), 1u) << "no box is added when the record was written";
    const auto record = OnlyRecord();
    EXPECT_EQ(Texts(record["missed"]), (std::vector<std::string>{"inputs", "messages", "outcome"}));
    EXPECT_EQ(record["outcome"].text(), "interrupted");
    EXPECT_EQ(record["sessionLevel"].number(), 503);
}

// A place set but not taken is in the record that the next place took; a
// journal that cannot tell its passed-over places still takes the record.
TEST_F(Bookkeeping, TheRecordNotesThePlacesPassedOverAndIsWrittenWhenThatFails) {
    const std::string ignored =
        "C:\\Addin\\QorERPSwitchTAXCategory.ini: [JOURNAL] Path=\\\\attacker\\x.log ignored: users may write this file";
    journal.passedOver = {ignored, "C:\\Addin\\QorERPSwitchTAXCategory.site.ini: PWD=hunter2; refused"};
    for (const bool raises : {false, true}) {
        journal.records.clear();
        journal.passedOverRaises = raises;
        journal::RunRecorder run(journal, boxes, "ERPDoActions", std::nullopt);
        run.Ended(0, 1, "");
        run.Write();
        const auto record = OnlyRecord();
        EXPECT_EQ(record["outcome"].text(), "committed");
        if (raises) {
            EXPECT_TRUE(record["passedOver"].array().empty());
        } else {
            // Order and wording are kept except for the password: its value up to the semicolon
            // becomes ***, and "; refused" stays.
            EXPECT_EQ(Texts(record["passedOver"]),
                      (std::vector<std::string>{ignored, "C:\\Addin\\QorERPSwitchTAXCategory.site.ini: PWD=***; refused"}));
        }
    }
    EXPECT_TRUE(boxes.shown.empty()) << "a written record warns of nothing";
}

// A record that a later place took names every place tried before it and
// why, and the run says so after its outcome unless the places before
// failed only by design; each append's notes are its own.
TEST_F(Bookkeeping, ADivertedRecordNamesThePlacesBeforeItAndTheRunSaysSo) {
    using journal::PlaceFailure;
    const std::string site = "\\\\server\\audit\\QorERPSwitchTAXCategory.log";
    const std::string beside = "C:\\Addin\\QorERPSwitchTAXCategory.log";
    const std::string own = "C:\\Users\\u\\AppData\\Local\\QorERPSwitchTAXCategory\\QorERPSwitchTAXCategory.log";
    struct Case {
        const char* name;
        // One entry per place in the order of trying, ending in nullopt: {Held, Refused, nullopt}
        // means two places fail and the third takes the record. Its length also sets how many
        // files and attempts are expected.
        std::vector<std::optional<PlaceFailure>> failures;  // per place; none: it takes the record
        bool quietWhenMissing;                              // the port's verdict: by design, no notice
    };
    const Case cases[] = {
        {"the first place takes it", {std::nullopt}, false},
        {"the site journal held", {PlaceFailure::Held, std::nullopt}, false},
        {"both held, the private one takes it", {PlaceFailure::Held, PlaceFailure::Refused, std::nullopt}, false},
        {"a DLL copied by hand: its own place", {PlaceFailure::NotFound, std::nullopt}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::filesystem::path> files{site, beside, own};
        files.resize(c.failures.size());
        std::vector<std::string> attempts;
        std::size_t at = 0;
        journal::FileJournal places(
            files,
            journal::PlaceAppender([&](const std::filesystem::path&, std::string_view text, journal::PlaceError& error) {
                attempts.emplace_back(text);
                const auto failure = c.failures.at(at++);
                if (!failure) return true;
                error = {*failure, "CreateFileW: (32)"};
                return false;
            }),
            [] { return journal::Stamp{}; }, {"C:\\Addin\\QorERPSwitchTAXCategory.ini: ignored"});
        // Adds the port's verdict to the plain journal: the record is appended as usual and only
        // divertedNotice is cleared afterwards, so the box is suppressed while divertedFrom stays
        // in the record.
        struct QuietPort : journal::FileJournal {
            using FileJournal::FileJournal;
            bool quiet = false;
            journal::AppendResult AppendRecord(const journal::RecordFor& record) override {
                journal::AppendResult result = FileJournal::AppendRecord(record);
                if (quiet) result.divertedNotice = false;
                return result;
            }
        };
        Boxes shown;
        journal::RunRecorder run(places, shown, "ERPDoActions", std::nullopt);
        run.Ended(0, 1, "");
        run.Write();
        ASSERT_EQ(attempts.size(), c.failures.size());
        const auto landed = ParseJson(attempts.back());
        EXPECT_EQ(Texts(landed["passedOver"]), std::vector<std::string>{"C:\\Addin\\QorERPSwitchTAXCategory.ini: ignored"});
        const auto& diverted = landed["divertedFrom"].array();
        ASSERT_EQ(diverted.size(), c.failures.size() - 1);
        // Entry i belongs to files[i]. Only the last failure is nullopt and the loop ends before
        // it, so the dereference has a value; with three places it checks site with Held and
        // beside with Refused.
        for (std::size_t i = 0; i < diverted.size(); ++i) {
            EXPECT_EQ(diverted[i]["place"].text(), files[i].string());
            EXPECT_EQ(diverted[i]["why"].text(), journal::PlaceFailureName(*c.failures[i]));
            EXPECT_EQ(diverted[i]["detail"].text(), "CreateFileW: (32)");
        }
        // The first attempt names no place before it: the notes grow with the attempts.
        EXPECT_TRUE(ParseJson(attempts.front())["divertedFrom"].array().empty());
        // No box is due when the first place took the record. For the DLL copied by hand the
        // answer depends on the port, so it is checked with QuietPort further down.
        if (c.failures.size() == 1 || c.quietWhenMissing) {
            if (!c.quietWhenMissing) EXPECT_TRUE(shown.shown.empty());
        } else {
            ASSERT_EQ(shown.shown.size(), 1u);
            const std::string& box = shown.shown[0];
            EXPECT_EQ(box.rfind(journal::kDivertedWarning, 0), 0u) << box;
            EXPECT_NE(box.find(std::string(journal::kRecordedAt) + "\r\n" + files.back().string()), std::string::npos) << box;
            for (std::size_t i = 0; i + 1 < files.size(); ++i)
                EXPECT_NE(box.find(files[i].string() + "\r\n    " + journal::PlaceFailureName(*c.failures[i])),
                          std::string::npos)
                    << box;
            EXPECT_EQ(box.find(journal::kNotRecordedWarning), std::string::npos) << "it was recorded";
        }
        if (c.quietWhenMissing) {
            // The lambda below shares at and attempts with the first run by reference; without the
            // reset, at would already be past the last entry and failures.at() would throw.
            at = 0;
            attempts.clear();
            QuietPort quiet(files, journal::PlaceAppender([&](const std::filesystem::path&, std::string_view text,
                                                              journal::PlaceError& error) {
                                attempts.emplace_back(text);
                                const auto failure = c.failures.at(at++);
                                if (!failure) return true;
                                error = {*failure, "CreateFileW: (3)"};
                                return false;
                            }),
                            [] { return journal::Stamp{}; });
            quiet.quiet = true;
            Boxes none;
            journal::RunRecorder byHand(quiet, none, "ERPDoActions", std::nullopt);
            byHand.Ended(0, 1, "");
            byHand.Write();
            EXPECT_TRUE(none.shown.empty()) << "the private journal of a DLL copied by hand warns of nothing";
            EXPECT_EQ(ParseJson(attempts.back())["divertedFrom"].array().size(), 1u) << "and still says where it went";
        }
    }
}

// Here even the recorder's construction happens without memory. The host's object comes back
// unwrapped, the status and the box still get through, and Write shows where the journal would
// have been instead of adding a record.
TEST_F(Bookkeeping, ARecorderThatCouldNotBeginStillWarnsWhereTheJournalIs) {
    journal.places = {"C:\\Addin\\QorERPSwitchTAXCategory.log", "\\\\server\\audit\\QorERPSwitchTAXCategory.log"};
    // Held in an optional so that the recorder can be made inside the block without a heap
    // allocation for itself and still be alive for Write after it.
    std::optional<journal::RunRecorder> run;
    std::shared_ptr<HostBusinessObject> recorded;
    int32_t status = 0;
    const ui::Message done{"Η μετατροπή ολοκληρώθηκε επιτυχώς", std::nullopt, ui::Buttons::Ok, ui::Icon::None};
    {
        const OutOfMemory nothingLeft;
        run.emplace(journal, boxes, "ERPDoActions", std::nullopt);
        recorded = run->Recording(host);
        int32_t out = 0;
        status = recorded->ExecuteSql(kStatement, Value::null(), out);
        run->messages().Show(done);
    }
    EXPECT_EQ(recorded, host);
    EXPECT_EQ(status, 0);
    run->Write();
    EXPECT_TRUE(journal.records.empty());
    ASSERT_EQ(boxes.shown.size(), 2u);
    // One reason per place, in the places' order: both say in Greek that the place was not tried
    // because there was not enough memory.
    EXPECT_EQ(boxes.shown[1], journal::NotRecordedMessage(journal.places, {"δεν δοκιμάστηκε: δεν υπήρχε αρκετή μνήμη",
                                                                          "δεν δοκιμάστηκε: δεν υπήρχε αρκετή μνήμη"})
                                  .text);
}

}  // namespace
}  // namespace qor
