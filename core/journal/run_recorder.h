// One run on its way into the journal: the dialog opens it at the run's
// start (the confirmation, or the press that passed its check), hands the
// host objects of the run to it for their statements to be noted, has it
// write that the run has begun just before the commit (or the item change's
// one statement), tells it how the run ended, and has the outcome written
// once every box of the run is closed, to the place the begun record took.
//
// Bookkeeping never changes the run: every step here swallows its own
// failure (out of memory, say), so that a status stays a status, every box
// the run shows is shown and none is added before the outcome. What a
// failing step could not note, the record names in its "missed" list.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_model.h"
#include "journal/journal_port.h"
#include "journal/run_record.h"
#include "ui/message_box.h"

namespace qor::journal {

inline constexpr const char* kNotRecordedWarning =
    "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στο αρχείο καταγραφής εκτελέσεων. "
    "Το αποτέλεσμά της δεν επηρεάζεται από αυτό.";
inline constexpr const char* kPlacesTried = "Δοκιμάστηκαν οι θέσεις:";
inline constexpr const char* kDivertedWarning =
    "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στην πρώτη θέση του αρχείου καταγραφής εκτελέσεων "
    "και καταγράφηκε σε άλλη. Το αποτέλεσμά της δεν επηρεάζεται από αυτό.";
inline constexpr const char* kRecordedAt = "Η εγγραφή γράφτηκε στη θέση:";

// The warning after a run that no place could take: OK, exclamation, the
// application title; each place on its line, its reason (when known) below it.
ui::Message NotRecordedMessage(const std::vector<std::string>& placesTried,
                               const std::vector<std::string>& reasons = {});

// The warning after a run whose record a later place took: OK, exclamation,
// the application title; each place that failed on its line, why below it,
// then the place that holds the record.
ui::Message DivertedMessage(const std::vector<DivertedFrom>& divertedFrom, const std::string& recordedAt);

// What the bookkeeping of a run could not note.
enum class Missed : unsigned { Stamp = 1, Inputs = 2, Statements = 4, Messages = 8, Outcome = 16, Begun = 32 };

// The names the record gives the bits of missed, in a fixed order.
std::vector<std::string> MissedNames(unsigned missed);

class RunRecorder {
public:
    RunRecorder(JournalPort& journal, ui::MessageBoxPort& messages, const char* procedure,
                std::optional<int32_t> sessionLevel) noexcept;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Fills the record's inputs; a failure inside fill leaves them as far as
    // they got and is noted, never raised.
    template <class Fill>
    void NoteInputs(Fill&& fill) noexcept {
        Note(Missed::Inputs, std::forward<Fill>(fill));
    }

    // The boxes of the run go through this port, so the record keeps their texts.
    ui::MessageBoxPort& messages() { return shown_; }

    // The same object with its statements noted; the object itself when even that cannot be had.
    std::shared_ptr<HostBusinessObject> Recording(std::shared_ptr<HostBusinessObject> real) noexcept;
    std::shared_ptr<HostSession> Recording(std::shared_ptr<HostSession> real) noexcept;

    // The run ended with status: committed (0), refused (refusedStatus) or
    // rolled back; detail is the refusal's or the failing step's text.
    void Ended(int32_t status, int32_t refusedStatus, const std::string& detail) noexcept;
    // A statement that ran without a unit of work: 0 done, otherwise failed.
    void Finished(int32_t status) noexcept;
    // Takes the failure's own text, so that not even the call makes a copy.
    void Interrupted(const char* description) noexcept;

    // Appends the record as far as it got, as one whose outcome is not yet
    // known, and keeps the place that took it for the outcome's record. It
    // shows nothing: it comes between the engine and the commit, where no
    // box may stand. A record that no place takes is noted as "begun" in the
    // outcome's "missed", and the run goes on.
    void Begin() noexcept;

    // Appends the record (to the begun record's place, when there is one);
    // when no place takes it, the user is warned with the places tried, and
    // when a later place took the run's records than the one meant, with the
    // places that failed. Never fails: the run's outcome stands either way.
    void Write() noexcept;

    // The record as far as it got (none: not even that could be had).
    const std::optional<RunRecord>& record() const { return record_; }
    unsigned missed() const { return missed_; }

private:
    class ShownMessages : public ui::MessageBoxPort {
    public:
        explicit ShownMessages(RunRecorder& run) : run_(run) {}
        ui::Answer Show(const ui::Message& message) override;

    private:
        RunRecorder& run_;
    };

    // Every step of the bookkeeping: step on the record, when there is one;
    // a failure inside it is noted as what, never raised.
    template <class Step>
    void Note(Missed what, Step&& step) noexcept {
        if (!record_) return;
        try {
            step(*record_);
        } catch (...) {
            missed_ |= static_cast<unsigned>(what);
        }
    }
    // real behind a Recorded decorator; real itself when that cannot be had.
    template <class Recorded, class Real>
    std::shared_ptr<Real> Wrapped(std::shared_ptr<Real> real) noexcept;
    void Warn(std::vector<std::string> places, std::vector<std::string> reasons) noexcept;
    void WarnDiverted(const AppendResult& result) noexcept;

    JournalPort& journal_;
    ui::MessageBoxPort& realMessages_;
    std::optional<RunRecord> record_;
    unsigned missed_ = 0;
    bool statementsMissed_ = false;
    // Where the begun record went; the outcome's goes there too.
    std::optional<std::string> place_;
    // What the begun record's append found and where it landed, for the
    // outcome's record and for the warning that comes after the last box.
    PlaceNotes begunNotes_;
    AppendResult begunLanding_;
    ShownMessages shown_{*this};
};

}  // namespace qor::journal
