// Everything a dialog needs to run headless: the recording host, in-memory
// forms, scripted message boxes, a real settings file in a temporary folder
// and a fixed number format, joined in one Component.
#pragma once

#include <string>

#include "component/component.h"
#include "composition/cls_main_workers.h"
#include "headless/headless_forms.h"
#include "headless/scripted_messages.h"
#include "settings/portable_profile_store.h"
#include "support/memory_journal.h"
#include "support/recording_host.h"
#include "support/temp_folder.h"

namespace qor::testing {

class FixedNumberFormat : public settings::NumberFormatPort {
public:
    settings::NumberFormat format;
    settings::NumberFormat UserFormat() override { return format; }
};

// The two rate-change dialogs as the add-in makes them; the item dialog is
// not part of these tests.
class RateDialogsFactory : public DialogFactory {
public:
    explicit RateDialogsFactory(WorkerFactory& workers) : workers_(workers) {}
    std::unique_ptr<SessionDialog> CreateRestoreDialog(Component& component) override;
    std::unique_ptr<SessionDialog> CreateNewVatDialog(Component& component) override;
    std::unique_ptr<ItemVatDialog> CreateItemDialog(Component& component) override;

private:
    WorkerFactory& workers_;
};

struct DialogRig {
    RecordingHost host;
    headless::HeadlessBackend forms;
    headless::ScriptedMessageBoxes messages;
    TempFolder folder;
    settings::PortableProfileStore profile{folder.path().string()};
    FixedNumberFormat numbers;
    ClsMainWorkers workers;
    RateDialogsFactory factory{workers};
    MemoryJournal journal;
    Component component{Platform{forms, messages, profile, numbers, journal}, factory};

    // Logs every message box into the host's call list as "Message: " and its
    // text, so that one log orders host calls and messages together.
    void LogMessagesWithCalls() {
        messages.OnShow([this](const ui::Message& m) { host.calls.push_back("Message: " + m.text); });
    }

    void WriteSettings(const std::string& text) const { folder.Write("QorERPSwitchTAXCategory.ini", text); }
    std::string Settings() const { return folder.Read("QorERPSwitchTAXCategory.ini"); }
};

}  // namespace qor::testing
