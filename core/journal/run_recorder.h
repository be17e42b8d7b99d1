// One run on its way into the journal: the dialog opens it at the run's
// start (the confirmation, or the press that passed its check), hands the
// host objects of the run to it for their statements to be noted, tells it
// how the run ended, and has it written once every box of the run is closed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/host_model.h"
#include "journal/journal_port.h"
#include "journal/run_record.h"
#include "ui/message_box.h"

namespace qor::journal {

inline constexpr const char* kNotRecordedWarning =
    "Η εκτέλεση δεν ήταν δυνατό να καταγραφεί στο αρχείο καταγραφής εκτελέσεων. "
    "Το αποτέλεσμά της δεν επηρεάζεται από αυτό.";
inline constexpr const char* kPlacesTried = "Δοκιμάστηκαν οι θέσεις:";

// The warning after a run that no place could take: OK, exclamation, the application title.
ui::Message NotRecordedMessage(const std::vector<std::string>& placesTried);

class RunRecorder {
public:
    RunRecorder(JournalPort& journal, ui::MessageBoxPort& messages, std::string procedure,
                std::optional<int32_t> sessionLevel);
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    RunRecord& record() { return record_; }
    // The boxes of the run go through this port, so the record keeps their texts.
    ui::MessageBoxPort& messages() { return shown_; }

    std::shared_ptr<HostBusinessObject> Recording(std::shared_ptr<HostBusinessObject> real);
    std::shared_ptr<HostSession> Recording(std::shared_ptr<HostSession> real);

    // The run ended with status: committed (0), refused (refusedStatus) or
    // rolled back; detail is the refusal's or the failing step's text.
    void Ended(int32_t status, int32_t refusedStatus, const std::string& detail);
    // A statement that ran without a unit of work: 0 done, otherwise failed.
    void Finished(int32_t status);
    void Interrupted(const std::string& description);

    // Appends the record; when no place takes it, the user is warned with
    // the places tried. Never fails: the run's outcome stands either way.
    void Write() noexcept;

private:
    class ShownMessages : public ui::MessageBoxPort {
    public:
        ShownMessages(ui::MessageBoxPort& real, std::vector<std::string>& texts) : real_(real), texts_(texts) {}
        ui::Answer Show(const ui::Message& message) override;

    private:
        ui::MessageBoxPort& real_;
        std::vector<std::string>& texts_;
    };

    JournalPort& journal_;
    ui::MessageBoxPort& realMessages_;
    RunRecord record_;
    ShownMessages shown_{realMessages_, record_.messages};
};

}  // namespace qor::journal
