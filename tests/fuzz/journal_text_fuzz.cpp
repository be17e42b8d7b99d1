// The journal's texts from both ends. Whatever bytes a database, a driver or
// a user puts into a record, the record is JSON that the reader takes back,
// with the statements as sent; and whatever line the reader is given, it
// neither crashes nor sends a control character to the terminal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "journal/password_scrub.h"
#include "journal/record_format.h"
#include "json/json_value.h"
#include "run_journal/journal_table.h"

namespace {

bool IsUtf8(const std::string& text) {
    return qor::journal::JsonString(text).find("\xEF\xBF\xBD") == std::string::npos &&
           text.find("\xEF\xBF\xBD") == std::string::npos;
}

void RecordsReadBack(const std::string& text) {
    qor::journal::RunRecord r;
    r.time = r.user = r.computer = r.target = r.detail = text;
    r.categories = {{"new", 2, text}};
    r.keys = r.keyStatement = text;
    r.statements = {{text, 1.5, 0, 3, 4, text, {}}};
    r.messages = {text};
    const std::string line = qor::journal::FormatRecord(r);
    if (line.find_first_of("\r\n") != line.size() - 2) std::abort();
    const qor::qorvat::JsonValue record = qor::qorvat::ParseJson(line);  // throws: no JSON
    if (IsUtf8(text)) {
        if (record["statements"].array().at(0)["sql"].text() != text) std::abort();
        if (record["inputs"]["keys"].text() != text) std::abort();
        // An empty text is written as null.
        if (!text.empty() && record["detail"].text() != qor::journal::ScrubPasswords(text)) std::abort();
    }
}

void LinesReadSafely(const std::string& text) {
    for (const std::optional<int> run : {std::optional<int>(), std::optional<int>(1)}) {
        std::istringstream in(text);
        std::ostringstream out, err;
        qor::qorvat::PrintJournal(in, run, out, err);
        for (const std::string& shown : {out.str(), err.str()})
            for (const char c : shown)
                if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RecordsReadBack(text);
    LinesReadSafely(text);
    // A record around the text, read back as a journal line.
    LinesReadSafely("{\"time\":\"" + text + "\"}\n" + text);
    return 0;
}
