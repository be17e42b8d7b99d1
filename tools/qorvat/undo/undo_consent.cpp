/*
 * Builds the text a person sees before agreeing to an undo, from the run's JSON record and the
 * number of statements planned. Record texts are read leniently and pass through TerminalText on
 * their way into the preview, which ends with a note when the run also wrote settings.
 */
#include "undo/undo_consent.h"

#include "base/terminal_text.h"
#include "journal/run_record.h"
#include "procedure/run_record_of.h"

namespace qor::qorvat {
namespace {

// A field that is absent or not a text reads as empty, so an incomplete record still gives a
// preview, with gaps in it.
std::string TextOf(const JsonValue& record, const char* field) {
    const JsonValue* value = record.find(field);
    return value && value->isText() ? value->text() : "";
}

}  // namespace

std::string SettingsWrittenBy(const JsonValue& record) {
    const JsonValue* messages = record.find("messages");
    if (!messages || !messages->isArray()) return "";
    // The first message that begins with the prefix wins, and what follows the prefix is returned
    // unescaped; the prefix further inside a message does not count.
    for (const JsonValue& message : messages->array())
        if (message.isText() && message.text().rfind(kSettingsWrittenPrefix, 0) == 0)
            return message.text().substr(std::string(kSettingsWrittenPrefix).size());
    return "";
}

std::string UndoPreview(const safety::JournalRun& run, std::size_t statements) {
    const JsonValue& r = run.record;
    std::string what = "the undo will take back run " + std::to_string(run.number) + ": " +
                       TerminalText(TextOf(r, "procedure")) + ", " + TerminalText(TextOf(r, "time")) + ", " +
                       TerminalText(TextOf(r, "user")) + "@" + TerminalText(TextOf(r, "computer")) + ", " +
                       TerminalText(TextOf(r, "program")) + "\n  with " + std::to_string(statements) +
                       (statements == 1 ? " statement" : " statements") + " in one unit of work\n";
    // The run's own message takes precedence; the add-in's general note is used only when no
    // message names the values written.
    if (const std::string written = SettingsWrittenBy(r); !written.empty())
        what += "  the run wrote " + TerminalText(written) +
                "; the undo does not put the settings file back: set those values again by hand\n";
    else if (TextOf(r, "program") == journal::kAddinProgram && TextOf(r, "procedure") == "NewVATApply")
        what += "  the add-in wrote the run's old-rates categories (CategNormal, CategReduced) into its settings file;"
                " the undo does not put them back: set them again by hand\n";
    return what;
}

}  // namespace qor::qorvat
