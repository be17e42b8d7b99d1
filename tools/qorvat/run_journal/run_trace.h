// A run's two records in qorvat's journal: that it has begun, just before
// its commit, and its outcome once it has ended. Both carry one id and go to
// the place the first one took, so that a process killed between the commit
// and the outcome's record still leaves the begun one, and a reader pairs
// the two as one run.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "journal/journal_port.h"
#include "journal/record_format.h"
#include "run_journal/append_reason.h"

namespace qor::qorvat {

class RunTrace {
public:
    RunTrace(journal::JournalPort& journal, std::string shownPlace)
        : journal_(journal), shownPlace_(std::move(shownPlace)), id_(journal::NewRunId()) {}

    // Appends record as the run's begun record: its outcome's fields left
    // out. A record that no place takes is said on err and noted in the
    // outcome's "missed"; the run goes on, as bookkeeping never decides it.
    void Begun(journal::RunRecord record, std::ostream& err) {
        record.id = id_;
        record.outcome = journal::Outcome::Begun;
        record.status.reset();
        record.detail.clear();
        record.messages.clear();
        const journal::AppendResult result = journal_.Append(journal::FormatRecord(record));
        if (result.written && !result.places.empty()) {
            place_ = result.places.front();
            return;
        }
        missedBegun_ = true;
        err << "qorvat: the record that the run has begun could not be written to " << shownPlace_
            << AppendReason(result) << "; the run goes on\n";
    }

    // Appends the outcome's record, beside the begun one when there is one.
    journal::AppendResult Ended(journal::RunRecord record) {
        record.id = id_;
        if (missedBegun_) record.missed.push_back("begun");
        const std::string text = journal::FormatRecord(record);
        return place_ ? journal_.AppendAt(*place_, text) : journal_.Append(text);
    }

private:
    journal::JournalPort& journal_;
    std::string shownPlace_;
    std::string id_;
    std::optional<std::string> place_;
    bool missedBegun_ = false;
};

}  // namespace qor::qorvat
