// Whatever a user types into a rate box: an accepted rate lies in (0, 100],
// only the empty text is empty, a text with both decimal marks is refused,
// and "," reads exactly like ".".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/rate_rules.h"
#include "settings/number_text.h"

using qor::dialogs::RateVerdict;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto reading = qor::dialogs::ReadVatRate(text);
    if ((reading.verdict == RateVerdict::Empty) != text.empty()) std::abort();
    if (reading.verdict == RateVerdict::Accepted && !(reading.value > 0.0 && reading.value <= 100.0)) std::abort();
    const bool comma = text.find(',') != std::string::npos;
    const bool point = text.find('.') != std::string::npos;
    if (comma && point && reading.verdict != RateVerdict::Refused) std::abort();
    if (comma && !point) {
        std::string dotted = text;
        for (char& c : dotted)
            if (c == ',') c = '.';
        const auto same = qor::dialogs::ReadVatRate(dotted);
        if (same.verdict != reading.verdict) std::abort();
        if (same.verdict == RateVerdict::Accepted && same.value != reading.value) std::abort();
    }
    // The settings file's reading of a number in a comma-decimal locale never
    // yields something that is not a finite number.
    const auto number = qor::settings::ParseUserNumber(text, qor::settings::NumberFormat{',', '.'});
    if (number && !(*number == *number)) std::abort();
    return 0;
}
