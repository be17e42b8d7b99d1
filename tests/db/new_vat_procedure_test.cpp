// NewVATApply from the entry method to the committed rows: the default rates
// from a real settings file, the user's choices on the headless dialog, both
// regimes in one unit of work on the stand-in session, and the old-rates
// categories recorded only after a commit.
#include <gtest/gtest.h>

#include "procedure_rig.h"
#include "table_rows.h"
#include "demo/changeover/changeover_check.h"

namespace qor::dbtest {
namespace {

using headless::HeadlessForm;

// The rates here must agree with the texts RunTypical expects in the dialog (23 and 4) and with
// the rates in the success test's runs. The tests also compare the whole file with this text after
// a run, so its CR LF endings and section order matter.
const std::string kSettings =
    "[NEWVATSNORMAL]\r\nVatHigh=23\r\nVatLow=13\r\nVatVLow=6\r\n"
    "[NEWVATSREDUCED]\r\nVatHigh=16\r\nVatLow=9\r\nVatVLow=4\r\n";
// Has to stay above kConfirmation and kSuccess: strings of this kind are built at start-up in the
// order they are defined, and both are made from this title.
const std::string kRunTitle = "Αλλαγή Συντελεστών ΦΠΑ";
const std::string kConfirmation = Line(
    "Προσοχή. Κατά την εκτέλεση της διαδικασίας δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να ξεκινήσει η εκτέλεση;",
    kRunTitle, 4);
const std::string kSuccess = Line("Η μετατροπή ολοκληρώθηκε επιτυχώς", kRunTitle, 0);

// Shares one scripted dialog between the success test and the fault tests. RunTypical therefore
// checks just what holds in both outcomes, and each test judges messages, rows and settings
// itself.
class NewVatProcedure : public ProcedureTest {
protected:
    // The typical run: the rates as the settings file gives them, the old
    // rates of the normal regime to 10 and of the reduced regime to 11.
    void RunTypical() {
        // Queued before the entry method is called, because the script plays while the dialog is
        // being shown. The settings must be written earlier still, since the first checks read the
        // default rates from the dialog.
        rig.forms.WhenShown("NewVATApplyFrm", [](HeadlessForm& f) {
            EXPECT_EQ(f.control("TxtNewVatNormalHigh").Text(), "23");
            EXPECT_EQ(f.control("TxtNewVatRedVLow").Text(), "4");
            // The old categories 0 and 1 are the dialog's own presets; the script just confirms
            // them and chooses the new ones.
            EXPECT_EQ(f.control("IDC_OLD_NORMAL").ListIndex(), 0);
            EXPECT_EQ(f.control("IDC_OLD_REDUCED").ListIndex(), 1);
            EXPECT_TRUE(f.UserChoose("IDC_NEW_NORMAL", 10));
            EXPECT_TRUE(f.UserChoose("IDC_NEW_REDUCED", 11));
            EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
            EXPECT_TRUE(f.Visible()) << "the dialog stays open after a run";
            // Since the run leaves the dialog open, the script has to close it.
            f.UserClick("ID_CANCEL");
        });
        // The result is 0 even when the run fails and is rolled back, so a failure shows in the
        // messages and statements, not here.
        EXPECT_EQ(rig.entry.NewVATApply(session), 0);
        EXPECT_FALSE(session->InUnitOfWork());
    }
};

TEST_F(NewVatProcedure, TheTypicalRunCommitsBothRegimesAndRecordsTheOldRatesCategories) {
    rig.WriteSettings(kSettings);
    const tools::Snapshot before = tools::TakeSnapshot(*session);
    const std::vector<tools::RegimeRun> runs = {{"normal", 0, 10, {23, 13, 6}}, {"reduced", 1, 11, {16, 9, 4}}};
    // Worked out from the snapshot before the run changes any rows: category 0 goes to 10 with
    // rates 23, 13, 6, and category 1 to 11 with 16, 9, 4.
    const tools::Snapshot expected = tools::Expected(*session, before, runs);
    const auto interestRates = Rows(*session, "select * from IntRate order by AA");

    RunTypical();

    EXPECT_TRUE(Failed().empty());
    EXPECT_EQ(MessageLines(), (std::vector<std::string>{kConfirmation, kSuccess}));
    // A second connection sees committed rows only, so changes still pending on the run's session
    // could not pass for a result.
    auto fresh = Connect();
    EXPECT_EQ(tools::Differences(expected, tools::TakeSnapshot(*fresh)), std::vector<std::string>{});
    EXPECT_EQ(Rows(*fresh, "select * from IntRate order by AA"), interestRates);
    // The original text must survive unchanged, with the chosen categories 10 and 11 appended as a
    // new section.
    EXPECT_EQ(rig.Settings(), kSettings + "[OLDTAXCATEGS]\r\nCategNormal=10\r\nCategReduced=11\r\n");
}

struct TransferFault {
    std::string name;
    std::string table;
    char event;
    // ArmFault puts this into its insert without quotes, so NULL becomes an SQL null and not a
    // word.
    std::string oldCat;  // SQL text: a number or NULL
    int newCat;
    std::string failingSqlStart;
    std::string context;
    std::string regimeWord;
};

void PrintTo(const TransferFault& c, std::ostream* os) { *os << c.name; }

class NewVatProcedureFault : public NewVatProcedure, public ::testing::WithParamInterface<TransferFault> {};

TEST_P(NewVatProcedureFault, RollsBackTheWholeUnitAndLeavesTheSettingsFileAlone) {
    const TransferFault& fault = GetParam();
    rig.WriteSettings(kSettings);
    ASSERT_NO_FATAL_FAILURE(ArmFault(fault.table, fault.event, fault.oldCat, fault.newCat));
    // Taken after the fault is armed, so the comparison starts from the state the run itself
    // finds.
    const auto before = DumpHostTables(*Connect());

    RunTypical();

    const auto failed = Failed();
    ASSERT_EQ(failed.size(), 1u) << "only the armed statement fails";
    EXPECT_EQ(failed[0].sql.rfind(fault.failingSqlStart, 0), 0u) << failed[0].sql;
    EXPECT_NE(failed[0].error.find("injected fault"), std::string::npos) << failed[0].error;
    EXPECT_EQ(ran.back().sql, failed[0].sql) << "nothing runs after the failure";
    // The error line joins context, regime word and the failed statement's status in brackets, and
    // carries a different title from the confirmation. The context must end in a space for the
    // parts to join properly.
    EXPECT_EQ(MessageLines(),
              (std::vector<std::string>{kConfirmation,
                                        Line(fault.context + fault.regimeWord + " (" +
                                                 std::to_string(failed[0].status) + ")",
                                             "QorSwitchTAXCategory", 0)}));
    const auto after = DumpHostTables(*Connect());
    for (const auto& [table, rows] : before) EXPECT_EQ(after.at(table), rows) << table << " changed";
    EXPECT_EQ(rig.Settings(), kSettings);
}

// Faults in either regime are covered, and each must leave the tables of both unchanged.
INSTANTIATE_TEST_SUITE_P(
    Regimes, NewVatProcedureFault,
    ::testing::Values(
        TransferFault{"ReducedCopyOfTheRates", "InvVat", 'I', "NULL", 11, "insert into InvVat(",
                      " Προβλημα στην εισαγωγή νέων εγγραφών του πίνακα InvVat για την φορολογική κατηγορία ",
                      "μειωμένη."},
        TransferFault{"ReducedPurchaseDocuments", "DocHdPur", 'U', "1", 11, "update DocHdPur set TaxCat = 11",
                      " Προβλημα στην ενημέρωση του πίνακα DocHdPur για την φορολογική κατηγορία ", "μειωμένη."},
        TransferFault{"NormalSalesDocuments", "DocHdSal", 'U', "0", 10, "update DocHdSal tbl set tbl.TaxCat=10",
                      " Προβλημα στην ενημέρωση του πίνακα DocHdSal για την φορολογική κατηγορία ", "κανονική."}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qor::dbtest
