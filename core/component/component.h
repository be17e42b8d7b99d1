// One loaded add-in: the platform it shows its windows and messages on, the
// settings store, and the one instance of each dialog, created on first use.
// The Windows DLL keeps exactly one Component; tests make their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "component/dialog_ports.h"
#include "journal/journal_port.h"
#include "settings/profile_store.h"
#include "ui/form.h"
#include "ui/message_box.h"

namespace qor {

struct Platform {
    ui::FormBackend& forms;
    ui::MessageBoxPort& messages;
    settings::ProfileStore& profile;
    settings::NumberFormatPort& numbers;
    journal::JournalPort& journal;
};

class Component {
public:
    Component(Platform platform, DialogFactory& dialogs) : platform_(platform), dialogs_(dialogs) {}
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const Platform& platform() const { return platform_; }
    ui::MessageBoxPort& messages() const { return platform_.messages; }

    SessionDialog& RestoreDialog();
    SessionDialog& NewVatDialog();
    ItemVatDialog& ItemDialog();

    // What the rights check of the entry method now running read of
    // SessionLevel (none when it did not ask), for the journal of its runs.
    void SetEntrySessionLevel(std::optional<int32_t> level) { entrySessionLevel_ = level; }
    std::optional<int32_t> EntrySessionLevel() const { return entrySessionLevel_; }

private:
    Platform platform_;
    DialogFactory& dialogs_;
    std::unique_ptr<SessionDialog> restoreDialog_;
    std::unique_ptr<SessionDialog> newVatDialog_;
    std::unique_ptr<ItemVatDialog> itemDialog_;
    std::optional<int32_t> entrySessionLevel_;
};

}  // namespace qor
