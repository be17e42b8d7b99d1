// What the item procedure's tests share: a component on the headless forms
// and scripted message boxes, whose boxes are also logged into the recording
// host's call list so that a test sees what was released before each box.
#pragma once

#include <stdexcept>
#include <string>

#include "component/component.h"
#include "headless/headless_forms.h"
#include "headless/scripted_messages.h"
#include "support/memory_journal.h"
#include "support/recording_host.h"

namespace qor::testing {

// The item procedure never reads or writes the settings file; a store that
// refuses every use makes a stray access fail the test instead of passing.
class NoSettings : public settings::ProfileStore {
public:
    std::string GetString(const std::string&, const std::string&, const std::string&, std::size_t,
                          const std::string&) override {
        throw std::logic_error("the item procedure read the settings file");
    }
    bool WriteString(const std::string&, const std::string&, const std::string&, const std::string&) override {
        throw std::logic_error("the item procedure wrote the settings file");
    }
    std::string ComponentFolder() override { throw std::logic_error("the item procedure asked for its folder"); }
};

class PointNumbers : public settings::NumberFormatPort {
public:
    settings::NumberFormat UserFormat() override { return {}; }
};

struct ItemPlatform {
    explicit ItemPlatform(RecordingHost& host) {
        messages.OnShow([&host](const ui::Message&) { host.calls.push_back("Message"); });
    }
    Platform platform() { return Platform{forms, messages, settings, numbers, journal}; }

    headless::HeadlessBackend forms;
    headless::ScriptedMessageBoxes messages;
    NoSettings settings;
    PointNumbers numbers;
    MemoryJournal journal;
};

}  // namespace qor::testing
