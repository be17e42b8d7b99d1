// The undo's question before its unit of work: which run it takes back, and
// what of that run it leaves as it is (the values the run wrote into the
// settings file, which live outside the books).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "safety/check/run_claim.h"

namespace qor::qorvat {

// True when the undo may open its unit of work and send its statements;
// stopped says whether a stop request (Ctrl+C) came while it asked.
using UndoConsent = std::function<bool(const safety::JournalRun& run, std::size_t statements,
                                       const std::function<bool()>& stopped)>;

// The lines shown before an undo, from the run's record; texts escaped.
std::string UndoPreview(const safety::JournalRun& run, std::size_t statements);

// What the record says the run wrote into the settings file; empty when it wrote nothing there.
std::string SettingsWrittenBy(const JsonValue& record);

}  // namespace qor::qorvat
