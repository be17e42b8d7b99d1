/*
 * Keeps one RunRecord from the start of a run to its end and hands it to the journal port at most
 * twice, by Begin and by Write. In between, the wrapped host objects add statements to it, the
 * message port adds the texts of the boxes, and Ended, Finished or Interrupted sets the outcome.
 * Steps that may fail mostly run through Note, which turns an exception into a bit of missed_; the
 * statement recorders raise the separate flag statementsMissed_, which is merged when a record is
 * written. Begin has to come before Write for both records to share a place, since Write reads
 * place_ and begunNotes_.
 */
#include "journal/run_recorder.h"

#include <exception>

#include "journal/record_format.h"
#include "journal/statement_recorders.h"

namespace qor::journal {
namespace {

// Callable only while an exception is being handled: the bare throw raises that one again to sort
// it by type, and with none active it would end the process. bad_alloc is caught first because it
// derives from std::exception.
std::string FailureText() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "δεν υπήρχε αρκετή μνήμη";
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "άγνωστη αποτυχία";
    }
}

}  // namespace

// Reasons are matched to places by index and may be fewer: two places with one reason show the
// second place without a line below it.
ui::Message NotRecordedMessage(const std::vector<std::string>& placesTried, const std::vector<std::string>& reasons) {
    std::string text = std::string(kNotRecordedWarning) + "\r\n" + kPlacesTried;
    for (std::size_t i = 0; i < placesTried.size(); ++i) {
        text += "\r\n" + placesTried[i];
        if (i < reasons.size() && !reasons[i].empty()) text += "\r\n    " + reasons[i];
    }
    return ui::Message{text, std::nullopt, ui::Buttons::Ok, ui::Icon::Exclamation};
}

ui::Message DivertedMessage(const std::vector<DivertedFrom>& divertedFrom, const std::string& recordedAt) {
    std::string text = std::string(kDivertedWarning) + "\r\n" + kPlacesTried;
    for (const DivertedFrom& place : divertedFrom) {
        text += "\r\n" + place.place + "\r\n    " + PlaceFailureName(place.why);
        if (!place.detail.empty()) text += ": " + place.detail;
    }
    text += "\r\n" + std::string(kRecordedAt) + "\r\n" + recordedAt;
    return ui::Message{text, std::nullopt, ui::Buttons::Ok, ui::Icon::Exclamation};
}

// The result follows the table's order, not the order of the failures: 5 (1 + 4) gives "stamp",
// "statements", and 0 gives an empty list.
std::vector<std::string> MissedNames(unsigned missed) {
    static constexpr std::pair<Missed, const char*> kNames[] = {{Missed::Stamp, "stamp"},
                                                                {Missed::Inputs, "inputs"},
                                                                {Missed::Statements, "statements"},
                                                                {Missed::Messages, "messages"},
                                                                {Missed::Outcome, "outcome"},
                                                                {Missed::Begun, "begun"}};
    std::vector<std::string> names;
    for (const auto& [bit, name] : kNames)
        if (missed & static_cast<unsigned>(bit)) names.emplace_back(name);
    return names;
}

RunRecorder::RunRecorder(JournalPort& journal, ui::MessageBoxPort& messages, const char* procedure,
                         std::optional<int32_t> sessionLevel) noexcept
    : journal_(journal), realMessages_(messages) {
    try {
        record_.emplace();
        record_->procedure = procedure;
        record_->sessionLevel = sessionLevel;
        record_->id = NewRunId();
    } catch (...) {
        // No record at all: the run goes on as if there were no journal, and Write warns.
        record_.reset();
        return;
    }
    // The record is already in place here, so a failing clock or user lookup costs only the stamp;
    // the run is still recorded under its id.
    Note(Missed::Stamp, [this](RunRecord& record) {
        const Stamp stamp = journal_.Now();
        record.time = stamp.localTime;
        record.user = stamp.user;
        record.computer = stamp.computer;
    });
}

// The result starts out as real and is replaced only once the decorator exists, so a null object,
// an absent record or a failed allocation gives the caller back what it passed in.
template <class Recorded, class Real>
std::shared_ptr<Real> RunRecorder::Wrapped(std::shared_ptr<Real> real) noexcept {
    if (!real) return real;
    std::shared_ptr<Real> recorded = real;
    Note(Missed::Statements, [&](RunRecord& record) {
        // The decorator keeps references to the record's statement list and to the flag, so this
        // recorder must outlive every object it has wrapped.
        recorded = std::make_shared<Recorded>(real, record.statements, statementsMissed_);
    });
    return recorded;
}

std::shared_ptr<HostBusinessObject> RunRecorder::Recording(std::shared_ptr<HostBusinessObject> real) noexcept {
    return Wrapped<StatementRecordingObject>(std::move(real));
}

std::shared_ptr<HostSession> RunRecorder::Recording(std::shared_ptr<HostSession> real) noexcept {
    return Wrapped<StatementRecordingSession>(std::move(real));
}

// Zero is tested first, so it counts as committed whatever refusedStatus is. With refusedStatus 7,
// a status of 7 is a refusal and 3 a rollback.
void RunRecorder::Ended(int32_t status, int32_t refusedStatus, const std::string& detail) noexcept {
    Note(Missed::Outcome, [&](RunRecord& record) {
        record.status = status;
        if (status == 0) {
            record.outcome = Outcome::Committed;
            record.detail.clear();
            return;
        }
        record.outcome = status == refusedStatus ? Outcome::Refused : Outcome::RolledBack;
        // Copied last, as it may run out of memory: status and outcome are already set by then,
        // and only the text is lost.
        record.detail = detail;
    });
}

// Nothing here can throw, so it checks for the record itself instead of going through Note.
void RunRecorder::Finished(int32_t status) noexcept {
    if (!record_) return;
    record_->status = status;
    record_->outcome = status == 0 ? Outcome::Committed : Outcome::Failed;
}

void RunRecorder::Interrupted(const char* description) noexcept {
    Note(Missed::Outcome, [&](RunRecord& record) {
        record.outcome = Outcome::Interrupted;
        record.detail = description ? description : "";
    });
}

// The text is noted before the box opens, so it is kept even if showing it fails. Note swallows
// its own failure, while one from the real port reaches the caller.
ui::Answer RunRecorder::ShownMessages::Show(const ui::Message& message) {
    run_.Note(Missed::Messages, [&](RunRecord& record) { record.messages.push_back(message.text); });
    return run_.realMessages_.Show(message);
}

void RunRecorder::Begin() noexcept {
    try {
        // Thrown to reach the handler below, so that an absent record ends like a refused append:
        // with the Begun bit set.
        if (!record_) throw std::bad_alloc();
        RunRecord begun = *record_;
        begun.outcome = Outcome::Begun;
        begun.status.reset();
        begun.detail.clear();
        begun.messages.clear();
        // missed_ itself is left alone; the flag is merged for this copy only. With missed_ 1 and
        // the flag raised, the value is 5.
        begun.missed = MissedNames(missed_ | (statementsMissed_ ? static_cast<unsigned>(Missed::Statements) : 0u));
        // The notes come with the places, found once for the append; the
        // outcome's record goes to the same place and says the same of it.
        PlaceNotes& notes = begunNotes_;
        const AppendResult result = journal_.AppendRecord([&begun, &notes](const PlaceNotes& found) {
            notes = found;
            begun.passedOver = found.passedOver;
            begun.divertedFrom = found.divertedFrom;
            return FormatRecord(begun);
        });
        if (result.written && !result.places.empty()) {
            place_ = result.places.front();
            begunLanding_ = result;
            return;
        }
    } catch (...) {
        // Noted below, as any place that refused it.
    }
    missed_ |= static_cast<unsigned>(Missed::Begun);
}

void RunRecorder::Write() noexcept {
    if (statementsMissed_) missed_ |= static_cast<unsigned>(Missed::Statements);
    AppendResult result;
    try {
        if (!record_) throw std::bad_alloc();
        record_->missed = MissedNames(missed_);
        RunRecord& record = *record_;
        // With a begun record in place, only its place is tried; if that append fails, control
        // falls through to the warning and no other place is sought.
        if (place_) {
            // Where the begun record went: a run's two records are read together.
            record.passedOver = begunNotes_.passedOver;
            record.divertedFrom = begunNotes_.divertedFrom;
            result = journal_.AppendAt(*place_, FormatRecord(record));
            if (result.written) {
                // Begin had to stay silent, so the notice it earned is shown here, after the
                // outcome is written.
                if (begunLanding_.divertedNotice) WarnDiverted(begunLanding_);
                return;
            }
        } else {
            // The notes come with the places, found once for the append, so
            // that they describe the very decision that placed the record.
            result = journal_.AppendRecord([&record](const PlaceNotes& notes) {
                record.passedOver = notes.passedOver;
                record.divertedFrom = notes.divertedFrom;
                return FormatRecord(record);
            });
            if (result.written) {
                if (result.divertedNotice) WarnDiverted(result);
                return;
            }
        }
    } catch (...) {
        // Failed before any place was tried: the user still learns where the journal is.
        result = AppendResult{};
        try {
            // Still inside the outer handler, so FailureText sees the failure that brought control
            // here.
            const std::string why = "δεν δοκιμάστηκε: " + FailureText();
            result.places = journal_.Places();
            // One copy of the reason for each place, so that the warning can pair them by index.
            // If listing the places fails, the warning goes out without them.
            result.reasons.assign(result.places.size(), why);
        } catch (...) {
        }
    }
    // Reached only when the outcome's record was not written; each successful append has returned
    // above.
    Warn(std::move(result.places), std::move(result.reasons));
}

// Goes straight to the real port, so the warning is not added to the record, which is already
// written. If building or showing the full text fails, the fixed sentence without places is tried
// once.
void RunRecorder::WarnDiverted(const AppendResult& result) noexcept {
    try {
        realMessages_.Show(DivertedMessage(result.divertedFrom, result.places.empty() ? "" : result.places.front()));
    } catch (...) {
        try {
            realMessages_.Show(ui::Message{kDivertedWarning, std::nullopt, ui::Buttons::Ok, ui::Icon::Exclamation});
        } catch (...) {
            // Nothing is left to tell the user with.
        }
    }
}

void RunRecorder::Warn(std::vector<std::string> places, std::vector<std::string> reasons) noexcept {
    try {
        realMessages_.Show(NotRecordedMessage(places, reasons));
    } catch (...) {
        try {
            realMessages_.Show(ui::Message{kNotRecordedWarning, std::nullopt, ui::Buttons::Ok, ui::Icon::Exclamation});
        } catch (...) {
            // Nothing is left to tell the user with.
        }
    }
}

}  // namespace qor::journal
