#include "journal/run_recorder.h"

#include "journal/record_format.h"
#include "journal/statement_recorders.h"

namespace qor::journal {

ui::Message NotRecordedMessage(const std::vector<std::string>& placesTried) {
    std::string text = std::string(kNotRecordedWarning) + "\r\n" + kPlacesTried;
    for (const std::string& place : placesTried) text += "\r\n" + place;
    return ui::Message{text, std::nullopt, ui::Buttons::Ok, ui::Icon::Exclamation};
}

RunRecorder::RunRecorder(JournalPort& journal, ui::MessageBoxPort& messages, std::string procedure,
                         std::optional<int32_t> sessionLevel)
    : journal_(journal), realMessages_(messages) {
    try {
        const Stamp stamp = journal_.Now();
        record_.time = stamp.localTime;
        record_.user = stamp.user;
        record_.computer = stamp.computer;
    } catch (...) {
        // A run without its time is still recorded.
    }
    record_.procedure = std::move(procedure);
    record_.sessionLevel = sessionLevel;
}

std::shared_ptr<HostBusinessObject> RunRecorder::Recording(std::shared_ptr<HostBusinessObject> real) {
    if (!real) return real;
    return std::make_shared<StatementRecordingObject>(std::move(real), record_.statements);
}

std::shared_ptr<HostSession> RunRecorder::Recording(std::shared_ptr<HostSession> real) {
    if (!real) return real;
    return std::make_shared<StatementRecordingSession>(std::move(real), record_.statements);
}

void RunRecorder::Ended(int32_t status, int32_t refusedStatus, const std::string& detail) {
    record_.status = status;
    if (status == 0) {
        record_.outcome = Outcome::Committed;
        record_.detail.clear();
        return;
    }
    record_.outcome = status == refusedStatus ? Outcome::Refused : Outcome::RolledBack;
    record_.detail = detail;
}

void RunRecorder::Finished(int32_t status) {
    record_.status = status;
    record_.outcome = status == 0 ? Outcome::Committed : Outcome::Failed;
}

void RunRecorder::Interrupted(const std::string& description) {
    record_.outcome = Outcome::Interrupted;
    record_.detail = description;
}

ui::Answer RunRecorder::ShownMessages::Show(const ui::Message& message) {
    texts_.push_back(message.text);
    return real_.Show(message);
}

void RunRecorder::Write() noexcept {
    AppendResult result;
    try {
        result = journal_.Append(FormatRecord(record_));
    } catch (...) {
        result.written = false;
    }
    if (result.written) return;
    try {
        realMessages_.Show(NotRecordedMessage(result.places));
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

}  // namespace qor::journal
