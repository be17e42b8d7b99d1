// The texts the engine leaves for the user, as the user must read them: every
// table's context and every refusal, written out here letter for letter
// rather than taken from the engine's own constants, so that a changed
// letter there fails here.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/category_switch.h"
#include "engine/statuses.h"
#include "engine/tax_transfer.h"
#include "support/recording_host.h"

namespace qor {
namespace {

using testing::RecordingHost;

Value ThreeRates() {
    ValueArray rates;
    rates.elements = {Value(24.0), Value(13.0), Value(6.0)};
    return Value(std::move(rates));
}

// The status failing at one statement, or the refused codes, and what the
// engine then leaves in szErrorString.
struct EngineText {
    const char* name;
    std::function<int32_t(HostBusinessObject&, std::string&)> run;
    std::size_t failingStatement;  // ignored for a refusal
    const char* text;
};

int32_t Switch(HostBusinessObject& locked, std::string& error) {
    return engine::ExecuteSwitch({5, 0, 0, 10}, locked, error);
}
int32_t Transfer(HostBusinessObject& locked, std::string& error) {
    return engine::ExecuteTaxTransfer(ThreeRates(), 0, 7, locked, error);
}

const EngineText kTexts[] = {
    // The category switch: two statements a table.
    {"SwitchInvVat", Switch, 0, " Προβλημα στην ενημέρωση του πίνακα InvVat για την φορολογική κατηγορία "},
    {"SwitchClient", Switch, 2, " Προβλημα στην ενημέρωση του πίνακα Client για την φορολογική κατηγορία "},
    {"SwitchSupplier", Switch, 4, " Προβλημα στην ενημέρωση του πίνακα Supplier για την φορολογική κατηγορία "},
    {"SwitchHistDocHdSal", Switch, 6, " Προβλημα στην ενημέρωση του πίνακα HistDocHdSal για την φορολογική κατηγορία "},
    {"SwitchInvPrC", Switch, 8, " Προβλημα στην ενημέρωση του πίνακα InvoicePrepClient για την φορολογική κατηγορία "},
    {"SwitchDocHdSal", Switch, 10, " Προβλημα στην ενημέρωση του πίνακα DocHdSal για την φορολογική κατηγορία "},
    {"SwitchAPMdlAcs", Switch, 12, " Προβλημα στην ενημέρωση του πίνακα APMdlAcs για την φορολογική κατηγορία "},
    {"SwitchDocHdPur", Switch, 15, " Προβλημα στην ενημέρωση του πίνακα DocHdPur για την φορολογική κατηγορία "},
    // The new-rate transfer: the copy, three rate updates, then one statement a step.
    {"TransferCopy", Transfer, 0, " Προβλημα στην εισαγωγή νέων εγγραφών του πίνακα InvVat για την φορολογική κατηγορία "},
    {"TransferRate", Transfer, 2, " Προβλημα στην ενημέρωση του πίνακα InvVat για την φορολογική κατηγορία "},
    {"TransferHistory", Transfer, 4, " Προβλημα στην ενημέρωση του πίνακα HistDocHdSal για την φορολογική κατηγορία "},
    {"TransferInvPrC", Transfer, 5, " Προβλημα στην ενημέρωση του πίνακα InvoicePrepClient για την φορολογική κατηγορία "},
    {"TransferDocHdSal", Transfer, 6, " Προβλημα στην ενημέρωση του πίνακα DocHdSal για την φορολογική κατηγορία "},
    {"TransferAPMdlAcs", Transfer, 7, " Προβλημα στην ενημέρωση του πίνακα APMdlAcs για την φορολογική κατηγορία "},
    {"TransferDocHdPur", Transfer, 8, " Προβλημα στην ενημέρωση του πίνακα DocHdPur για την φορολογική κατηγορία "},
    // Refusals, completed by the regime word like every context.
    {"SwitchNoCategory", [](HostBusinessObject& l, std::string& e) { return engine::ExecuteSwitch({5, 0, 0, -1}, l, e); }, 0,
     " Η εκτέλεση απορρίφθηκε: δεν έχει επιλεγεί έγκυρη φορολογική κατηγορία για την φορολογική κατηγορία "},
    {"SwitchMerge", [](HostBusinessObject& l, std::string& e) { return engine::ExecuteSwitch({5, 0, 0, 5}, l, e); }, 0,
     " Η εκτέλεση απορρίφθηκε: η ίδια φορολογική κατηγορία δόθηκε ως προέλευση και ως προορισμός, κάτι που θα "
     "συγχώνευε τις κατηγορίες, για την φορολογική κατηγορία "},
    {"TransferNoCategory",
     [](HostBusinessObject& l, std::string& e) { return engine::ExecuteTaxTransfer(ThreeRates(), -1, 7, l, e); }, 0,
     " Η εκτέλεση απορρίφθηκε: δεν έχει επιλεγεί έγκυρη φορολογική κατηγορία για την φορολογική κατηγορία "},
    {"TransferSameCategory",
     [](HostBusinessObject& l, std::string& e) { return engine::ExecuteTaxTransfer(ThreeRates(), 4, 4, l, e); }, 0,
     " Η εκτέλεση απορρίφθηκε: η ίδια φορολογική κατηγορία δόθηκε ως προέλευση και ως προορισμός, κάτι που θα "
     "συγχώνευε τις κατηγορίες, για την φορολογική κατηγορία "},
};

class EngineTextTable : public ::testing::TestWithParam<EngineText> {};

TEST_P(EngineTextTable, IsLeftLetterForLetter) {
    const EngineText& c = GetParam();
    const bool refusal = std::string(c.text).find("απορρίφθηκε") != std::string::npos;
    RecordingHost host;
    if (!refusal) host.statusAt[c.failingStatement] = 547;
    auto locked = host.lockedObject();
    std::string error = "stale";
    EXPECT_EQ(c.run(*locked, error), refusal ? engine::kStatusRefusedInput : 547);
    EXPECT_EQ(error, c.text);
    EXPECT_EQ(host.statements.size(), refusal ? 0u : c.failingStatement + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStepAndRefusal, EngineTextTable, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor
