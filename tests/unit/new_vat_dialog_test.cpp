/*
 * Runs the dialog for new VAT rates on a rig that records host calls, SQL statements and messages,
 * and checks what each user action leaves behind. A test hands Show a script, and Show registers
 * it before the entry point opens the form; the script then acts on the form, and later checks
 * read the rig and the dialog object. Within a test the rig outlives a showing: ID_CANCEL hides
 * the form with its contents, while UserCloseBox unloads it, so that the settings are read again.
 * Clear goes before the action under test, so that earlier records do not count.
 */
#include <gtest/gtest.h>

#include <optional>

#include "addin/clsMain.h"
#include "dialogs/new_vat_dialog.h"
#include "dialogs/new_vat_layout.h"
#include "engine/error_contexts.h"
#include "support/dialog_rig.h"

namespace qor::dialogs {
namespace {

using headless::HeadlessForm;
using testing::DialogRig;

constexpr const char* kForm = "NewVATApplyFrm";
const std::string kBadRate = "Λανθασμένο ποσοστό ΦΠΑ";
const std::string kConfirmation =
    "Προσοχή. Κατά την εκτέλεση της διαδικασίας δεν θα πρέπει να εκτελούνται άλλες εργασίες στην εφαρμογή.\r\n"
    "Να ξεκινήσει η εκτέλεση;";
const std::string kSuccess = "Η μετατροπή ολοκληρώθηκε επιτυχώς";
// The order is that of the values Texts returns: the three normal boxes, then the three reduced
// ones. TxtNewVATNormalVLow has VAT in capitals, as in the layout, and the controls are looked up
// by these names.
const char* const kBoxes[] = {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow",
                              "TxtNewVatRedHigh",    "TxtNewVatRedLow",    "TxtNewVatRedVLow"};
// The order of the flags Enabled returns: the two lists of the normal regime, then the two of the
// reduced one. OLD is the existing category whose rates change, NEW the category that receives a
// copy of the old rates. So {true, true, false, false} means that only the normal regime is open
// to a choice.
const char* const kCombos[] = {"IDC_OLD_NORMAL", "IDC_NEW_NORMAL", "IDC_OLD_REDUCED", "IDC_NEW_REDUCED"};

class NewVatDialogTest : public ::testing::Test {
protected:
    DialogRig rig;
    clsMain entry{rig.component};

    NewVatDialogTest() {
        // Comma is the decimal mark and point the grouping mark, so 6,5 in the settings reads as
        // 6.5.
        rig.numbers.format = {',', '.'};
        rig.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=23\r\nVatLow=13\r\nVatVLow=6,5\r\n"
                          "[NEWVATSREDUCED]\r\nVatHigh=16\r\nVatLow=9\r\nVatVLow=4\r\n");
    }
    void Show(std::function<void(HeadlessForm&)> script) {
        // The script has to be registered first, because NewVATApply shows the form and the script
        // runs during that call. Each script closes the form itself, by ID_CANCEL or UserCloseBox,
        // to end the showing.
        rig.forms.WhenShown(kForm, std::move(script));
        entry.NewVATApply(rig.host.session());
    }
    // Throws std::bad_cast if the component's dialog is of another type. It is also used after a
    // showing, to read the rates the dialog still holds.
    NewVatDialog& Dialog() { return dynamic_cast<NewVatDialog&>(rig.component.NewVatDialog()); }
    std::vector<std::string> Texts(HeadlessForm& f) {
        std::vector<std::string> texts;
        for (const char* box : kBoxes) texts.push_back(f.control(box).Text());
        return texts;
    }
    std::vector<bool> Enabled(HeadlessForm& f) {
        std::vector<bool> enabled;
        for (const char* combo : kCombos) enabled.push_back(f.control(combo).Enabled());
        return enabled;
    }
    // Sets a box's text as code would: no focus move, no leave check.
    void Put(HeadlessForm& f, const char* box, const std::string& text) { f.control(box).SetText(text); }
    // Called just before the action under test, so that loading and preparing the form do not
    // count in the calls, statements and messages checked after it.
    void Clear() {
        rig.host.calls.clear();
        rig.host.statements.clear();
        rig.messages.Clear();
    }
    // (from, to) of each transfer run, by its first statement.
    std::vector<std::string> Transfers() {
        std::vector<std::string> runs;
        // rfind at position 0 is a starts-with test. What is kept, from "select" on, names both
        // categories: "select VATCtgr, VatVal, 10 from InvVat where TaxCat=0" copies from 0 to 10.
        // An insert of this kind without a select would make substr throw.
        for (const auto& s : rig.host.statements)
            if (s.sql.rfind("insert into InvVat", 0) == 0) runs.push_back(s.sql.substr(s.sql.find("select")));
        return runs;
    }
    std::vector<double> BoundRates() {
        std::vector<double> rates;
        for (const auto& s : rig.host.statements)
            if (s.parameters.isArray()) rates.push_back(s.parameters.asArray().elements.at(0).asDouble());
        return rates;
    }
};

TEST_F(NewVatDialogTest, LoadsTheDefaultRatesAndPresetsTheExistingCategories) {
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(Texts(f), (std::vector<std::string>{"23", "13", "6,5", "16", "9", "4"}));
        for (const char* combo : kCombos) EXPECT_EQ(f.control(combo).ListCount(), 12) << combo;
        EXPECT_EQ(f.control("IDC_OLD_NORMAL").ListIndex(), 0);
        EXPECT_EQ(f.control("IDC_OLD_REDUCED").ListIndex(), 1);
        EXPECT_EQ(f.control("IDC_NEW_NORMAL").ListIndex(), -1);
        EXPECT_EQ(f.control("IDC_NEW_REDUCED").ListIndex(), -1);
        EXPECT_EQ(Enabled(f), (std::vector<bool>{true, true, true, true}));
        EXPECT_EQ(f.FocusedControl(), "TxtNewVatNormalHigh");
        f.UserClick("ID_CANCEL");
    });
    EXPECT_TRUE(rig.messages.shown().empty());
    // The rates are numbers here though nothing was executed: loading fills the array, and 6,5 has
    // become 6.5.
    EXPECT_EQ(Dialog().NewVatsNormal, (settings::RateArray{23, 13, 6.5}));
}

TEST_F(NewVatDialogTest, RunsBothRegimesInOneUnitAndRecordsTheCategories) {
    Show([&](HeadlessForm& f) {
        f.UserChoose("IDC_NEW_NORMAL", 10);
        f.UserChoose("IDC_NEW_REDUCED", 11);
        f.UserType("TxtNewVatRedVLow", "");  // no new super-reduced rate there
        Clear();
        EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
        EXPECT_TRUE(f.Visible());
        f.UserClick("ID_CANCEL");
    });
    EXPECT_EQ(Transfers(), (std::vector<std::string>{"select VATCtgr, VatVal, 10 from InvVat where TaxCat=0",
                                                     "select VATCtgr, VatVal, 11 from InvVat where TaxCat=1"}));
    // Five rates for six boxes: the emptied one sends no update and is stored as 0 in
    // NewVatsReduced.
    EXPECT_EQ(BoundRates(), (std::vector<double>{23, 13, 6.5, 16, 9}));
    // The condition 1 = 0 matches no row: the data set serves to reach the objects behind it, one
    // from the next, down to the session of the LockedObj.
    const std::vector<std::string> opening = {"OpenDataSet(IntRate||1 = 0|)", "DataSet.BusinessObject",
                                              "BusinessObject.OpenLockedSet", "LockedSet.BusinessObject",
                                              "LockedObj.Session"};
    EXPECT_TRUE(std::equal(opening.begin(), opening.end(), rig.host.calls.begin()));
    const std::vector<std::string> closing = {"CommitWork",     "~LockedObj",         "~DataSet",
                                              "~BusinessObject", "~LockedObj.Session", "~LockedSet"};
    // Reverse iterators line the two lists up at their ends. The commit must come before the first
    // release.
    EXPECT_TRUE(std::equal(closing.rbegin(), closing.rend(), rig.host.calls.rbegin()));
    EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>{kConfirmation, kSuccess}));
    EXPECT_EQ(rig.messages.shown()[0].flags(), 4);
    EXPECT_EQ(rig.messages.shown()[0].shownTitle(), "Αλλαγή Συντελεστών ΦΠΑ");
    EXPECT_EQ(rig.messages.shown()[1].shownTitle(), "Αλλαγή Συντελεστών ΦΠΑ");
    EXPECT_NE(rig.Settings().find("[OLDTAXCATEGS]\r\nCategNormal=10\r\nCategReduced=11\r\n"), std::string::npos);
    EXPECT_EQ(Dialog().NewVatsReduced, (settings::RateArray{16, 9, 0}));
}

TEST_F(NewVatDialogTest, OnlyReducedRatesRunOnlyTheReducedTransfer) {
    Show([&](HeadlessForm& f) {
        for (const char* box : {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow"}) f.UserType(box, "");
        f.UserChoose("IDC_NEW_REDUCED", 11);  // leaving the last normal box disables the normal lists
        EXPECT_EQ(Enabled(f), (std::vector<bool>{false, false, true, true}));
        Clear();
        f.UserClick("ID_EXECUTE");
        f.UserClick("ID_CANCEL");
    });
    EXPECT_EQ(Transfers(), std::vector<std::string>{"select VATCtgr, VatVal, 11 from InvVat where TaxCat=1"});
    EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>{kConfirmation, kSuccess}));
    // -1 is the index of a list with nothing chosen, written here for the regime that did not run.
    EXPECT_NE(rig.Settings().find("CategNormal=-1\r\nCategReduced=11"), std::string::npos);
}

TEST_F(NewVatDialogTest, RefusalsBeforeTheConfirmationOpenNothing) {
    // Both regimes have rates from the settings, so a case needs a choice in both NEW lists to get
    // past that check; choosing only the normal one gives the message on the missing category. Two
    // refused boxes give two messages, since checking goes on after the first.
    const struct {
        const char* why;
        std::function<void(HeadlessForm&)> prepare;
        std::vector<std::string> messages;
    } cases[] = {
        {"refused texts in two boxes",
         [&](HeadlessForm& f) {
             f.UserChoose("IDC_NEW_NORMAL", 10);
             f.UserChoose("IDC_NEW_REDUCED", 11);
             // Put goes round the leave check, which would otherwise hold the focus in the refused
             // box and swallow the click.
             Put(f, "TxtNewVatRedHigh", "0");
             Put(f, "TxtNewVatRedVLow", "1,5.0");
         },
         {kBadRate, kBadRate}},
        {"all six empty",
         [&](HeadlessForm& f) {
             for (const char* box : kBoxes) Put(f, box, "");
         },
         {"Πρέπει να οριστεί τουλάχιστον ένα ποσοστό ΦΠΑ"}},
        {"no old-rates category", [&](HeadlessForm& f) { f.UserChoose("IDC_NEW_NORMAL", 10); },
         {"Πρέπει να οριστεί νέα περιοχή παλιών συντελεστών"}},
        {"no existing category",
         [&](HeadlessForm& f) {
             f.UserChoose("IDC_NEW_NORMAL", 10);
             f.UserChoose("IDC_NEW_REDUCED", 11);
             f.UserType("IDC_OLD_NORMAL", "κάτι");
         },
         {"Πρέπει να οριστεί η υφιστάμενη περιοχή του Κανονικού καθεστώτος"}},
        {"old-rates equal to existing",
         [&](HeadlessForm& f) {
             f.UserChoose("IDC_NEW_NORMAL", 10);
             // 1 is the existing category preset for the reduced regime, so source and target of
             // the copy would be the same.
             f.UserChoose("IDC_NEW_REDUCED", 1);
         },
         {"Η νέα περιοχή παλιών συντελεστών του Μειωμένου καθεστώτος πρέπει να είναι διαφορετική από την υφιστάμενη "
          "περιοχή"}},
    };
    for (const auto& c : cases) {
        Show([&](HeadlessForm& f) {
            c.prepare(f);
            // The focus starts on a box whose text the leave check accepts, so that the click
            // reaches the button.
            f.control("TxtNewVatNormalHigh").SetFocus();
            Clear();
            EXPECT_TRUE(f.UserClick("ID_EXECUTE")) << c.why;
            EXPECT_TRUE(rig.host.calls.empty()) << c.why;
            EXPECT_EQ(rig.messages.texts(), c.messages) << c.why;
            for (const ui::Message& m : rig.messages.shown()) EXPECT_EQ(m.flags(), 0) << c.why;
            f.UserCloseBox();  // the next case loads afresh
        });
    }
}

TEST_F(NewVatDialogTest, RefusedBoxLeavesItsRateAsItWas) {
    Show([&](HeadlessForm& f) {
        f.UserChoose("IDC_NEW_NORMAL", 10);
        f.UserChoose("IDC_NEW_REDUCED", 11);
        // One box of each kind: 24 is accepted, abc is no number, 150 is above the limit of 100,
        // and an empty one means no rate. Execution stores the boxes one by one, so 24 and 0 go in
        // although the run as a whole is refused.
        Put(f, "TxtNewVatNormalHigh", "24");
        Put(f, "TxtNewVatNormalLow", "abc");
        Put(f, "TxtNewVatRedHigh", "150");
        Put(f, "TxtNewVatRedVLow", "");
        f.control("IDC_NEW_NORMAL").SetFocus();
        Clear();
        f.UserClick("ID_EXECUTE");
        EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>(2, kBadRate)));
        EXPECT_TRUE(rig.host.calls.empty());
        f.UserClick("ID_CANCEL");
    });
    // The accepted and empty boxes are stored; the refused ones keep the loaded 13 and 16.
    EXPECT_EQ(Dialog().NewVatsNormal, (settings::RateArray{24, 13, 6.5}));
    EXPECT_EQ(Dialog().NewVatsReduced, (settings::RateArray{16, 9, 0}));
}

TEST_F(NewVatDialogTest, LeavingARefusedBoxReportsEachEvaluationAndKeepsTheFocus) {
    Show([&](HeadlessForm& f) {
        for (const char* box : {"TxtNewVatRedHigh", "TxtNewVatRedLow", "TxtNewVatRedVLow"}) Put(f, box, "");
        f.UserType("TxtNewVatRedLow", "abc");
        Clear();
        EXPECT_FALSE(f.UserClick("ID_EXECUTE"));  // the click is swallowed
        // One attempt to leave evaluates the box three times, and each evaluation reports. A
        // change in how often the check runs shows up here.
        EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>(3, kBadRate)));
        EXPECT_EQ(f.FocusedControl(), "TxtNewVatRedLow");
        EXPECT_EQ(Enabled(f), (std::vector<bool>{true, true, false, false}));

        // Another acceptable box of the regime enables its lists; the bad one still reports three times.
        Put(f, "TxtNewVatRedHigh", "17");
        Clear();
        EXPECT_FALSE(f.UserTab());
        EXPECT_EQ(rig.messages.texts().size(), 3u);
        EXPECT_EQ(Enabled(f), (std::vector<bool>{true, true, true, true}));

        // Emptying the box lets the focus go, silently.
        f.control("TxtNewVatRedLow").TypeText("");
        Put(f, "TxtNewVatRedHigh", "");
        Clear();
        EXPECT_TRUE(f.UserTab());
        EXPECT_TRUE(rig.messages.shown().empty());
        EXPECT_EQ(f.FocusedControl(), "TxtNewVatRedVLow");
        EXPECT_EQ(Enabled(f), (std::vector<bool>{true, true, false, false}));
        f.UserClick("ID_CANCEL");
    });
}

TEST_F(NewVatDialogTest, UnacceptableDefaultIsReportedAtEveryActivation) {
    rig.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=150\r\n[NEWVATSREDUCED]\r\nVatLow=9\r\n");
    for (int showing = 0; showing < 2; ++showing) {
        Show([&](HeadlessForm& f) {
            EXPECT_EQ(f.control("TxtNewVatNormalHigh").Text(), "150");
            // Two evaluations of the normal regime check, none for the reduced regime's message.
            EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>(2, kBadRate)));
            EXPECT_EQ(Enabled(f), (std::vector<bool>{false, false, true, true}));
            Clear();
            f.UserClick("ID_CANCEL");  // leaving the refused box keeps the focus: the click is swallowed
            EXPECT_EQ(rig.messages.texts().size(), 3u);
            f.UserCloseBox();
            // Messages outlast the showing, so without this the next round would count these as
            // well.
            Clear();
        });
    }
}

// The settings text, what its box shows, and what the rate rule makes of
// that at execution: the rate used (or refused) is the number shown, for
// magnitudes far from the usual ones too.
TEST_F(NewVatDialogTest, DefaultRateReadsBackAsTheNumberItsBoxShows) {
    const std::string tiny = "0," + std::string(199, '0') + "1";
    // 100 is taken and 100,000000000001 refused, so the upper bound includes 100 itself. Large
    // numbers show without an exponent and keep fifteen significant digits, the rest filled with
    // zeros: 123456789012345678901 shows as 123456789012346000000. Grouping points are read but
    // not shown again.
    const struct {
        std::string setting;
        std::string shown;
        std::optional<double> used;  // nullopt: refused
    } cases[] = {
        {"23", "23", 23},
        {"6,5", "6,5", 6.5},
        {"0,00001", "0,00001", 0.00001},
        {"0,000000123", "0,000000123", 0.000000123},
        {tiny, tiny, 1e-200},
        {"100", "100", 100},
        {"12,3456789012345678", "12,3456789012346", 12.3456789012346},  // fifteen significant digits
        {"100,000000000001", "100,000000000001", std::nullopt},
        {"150", "150", std::nullopt},
        {"1000000000000000", "1000000000000000", std::nullopt},
        {"1.000.000.000.000.000", "1000000000000000", std::nullopt},
        {"123456789012345678901", "123456789012346000000", std::nullopt},
    };
    for (const auto& c : cases) {
        rig.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=" + c.setting + "\r\n");
        Show([&](HeadlessForm& f) {
            EXPECT_EQ(f.control("TxtNewVatNormalHigh").Text(), c.shown) << c.setting;
            if (c.used) {
                f.UserChoose("IDC_NEW_NORMAL", 10);
                Clear();
                EXPECT_TRUE(f.UserClick("ID_EXECUTE")) << c.setting;
                // An exact comparison: the bound rate must be the double that the shown text
                // stands for, not the longer number of the settings.
                EXPECT_EQ(BoundRates(), std::vector<double>{*c.used}) << c.setting;
                EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>{kConfirmation, kSuccess})) << c.setting;
            } else {
                f.control("TxtNewVatNormalHigh").SetFocus();
                Clear();
                EXPECT_FALSE(f.UserClick("ID_EXECUTE")) << c.setting;  // the leave check keeps the focus
                EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>(3, kBadRate))) << c.setting;
                EXPECT_TRUE(rig.host.statements.empty()) << c.setting;
            }
            f.UserCloseBox();  // the next case loads its settings afresh
        });
        Clear();
    }
}

TEST_F(NewVatDialogTest, HideKeepsEverythingButTheExistingCategories) {
    Show([&](HeadlessForm& f) {
        f.UserType("TxtNewVatNormalHigh", "24");
        f.UserChoose("IDC_NEW_NORMAL", 10);
        f.UserChoose("IDC_OLD_NORMAL", 7);
        f.UserChoose("IDC_OLD_REDUCED", 8);
        f.UserClick("ID_CANCEL");
    });
    rig.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=99\r\n");  // not read again while loaded
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(f.loadCount(), 1);
        EXPECT_EQ(Texts(f), (std::vector<std::string>{"24", "13", "6,5", "16", "9", "4"}));
        EXPECT_EQ(f.control("IDC_NEW_NORMAL").ListIndex(), 10);
        // The existing categories go back to 0 and 1 at the next showing, so the 7 and 8 chosen
        // before are lost, while the other inputs stay.
        EXPECT_EQ(f.control("IDC_OLD_NORMAL").ListIndex(), 0);
        EXPECT_EQ(f.control("IDC_OLD_REDUCED").ListIndex(), 1);
        // Still 12: a further showing must not append the categories to the list a second time.
        EXPECT_EQ(f.control("IDC_OLD_NORMAL").ListCount(), 12);
        EXPECT_EQ(f.FocusedControl(), "TxtNewVatNormalHigh");
        f.UserCloseBox();
    });
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(f.loadCount(), 2);
        EXPECT_EQ(Texts(f), (std::vector<std::string>{"99", "", "", "", "", ""}));
        EXPECT_EQ(f.control("IDC_NEW_NORMAL").ListIndex(), -1);
        EXPECT_EQ(f.control("IDC_OLD_NORMAL").ListCount(), 12);
        f.UserClick("ID_CANCEL");
    });
}

TEST_F(NewVatDialogTest, DisabledListStillGetsItsDefaultAtTheNextShowing) {
    rig.WriteSettings("[NEWVATSREDUCED]\r\nVatHigh=16\r\n");
    Show([&](HeadlessForm& f) {
        EXPECT_FALSE(f.control("IDC_OLD_NORMAL").Enabled());
        // A disabled list can still be set from code. The default must come back at the next
        // showing whether or not the list is enabled.
        f.control("IDC_OLD_NORMAL").SetListIndex(4);
        f.UserClick("ID_CANCEL");
    });
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(f.control("IDC_OLD_NORMAL").ListIndex(), 0);
        EXPECT_FALSE(f.control("IDC_OLD_NORMAL").Enabled());
        EXPECT_EQ(f.FocusedControl(), "TxtNewVatNormalHigh");
        f.UserClick("ID_CANCEL");
    });
    EXPECT_TRUE(rig.messages.shown().empty());
}

TEST_F(NewVatDialogTest, FailedTransferRollsBackWithItsRegimeWordAndWritesNoSettings) {
    // Statements are counted from 0, so a failure at index 4 means that five ran. A transfer with
    // all three of its rates set is nine statements: 0 to 8 for the normal regime, and from 9 on
    // for the reduced one.
    const struct {
        std::size_t failingStatement;
        std::string shown;
        std::size_t statementsRun;
    } cases[] = {
        // Normal transfer: insert, 3 rate updates, then HistDocHdSal (index 4).
        {4, std::string(engine::context::kHistDocHdSal) + "κανονική. (-2)", 5},
        // Reduced transfer starts at 9: its first insert fails.
        {9, std::string(engine::context::kTransferInsertInvVat) + "μειωμένη. (-2)", 10},
    };
    for (const auto& c : cases) {
        // These hide the fixture's rig and entry. Each case needs a statement count that starts at
        // zero and a settings file that no earlier run has written to.
        DialogRig rig;
        clsMain entry{rig.component};
        rig.host.statusAt[c.failingStatement] = -2;
        rig.numbers.format = {',', '.'};
        rig.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=1\r\n[NEWVATSREDUCED]\r\nVatHigh=1\r\n");
        rig.forms.WhenShown(kForm, [&](HeadlessForm& f) {
            f.UserChoose("IDC_NEW_NORMAL", 10);
            f.UserChoose("IDC_NEW_REDUCED", 11);
            // All six boxes must hold a rate, or fewer updates would run and the statement indices
            // above would shift.
            for (const char* box : kBoxes) Put(f, box, "5");
            f.control("TxtNewVatNormalHigh").SetFocus();
            rig.messages.Clear();
            f.UserClick("ID_EXECUTE");
            EXPECT_EQ(f.control("IDC_NEW_REDUCED").ListIndex(), 11);
            f.UserClick("ID_CANCEL");
        });
        entry.NewVATApply(rig.host.session());
        EXPECT_EQ(rig.host.statements.size(), c.statementsRun);
        // One rollback covers both transfers: at index 9 the normal transfer is complete, yet it
        // is undone with the reduced one.
        EXPECT_EQ(rig.host.countCalls("RollbackWork"), 1);
        EXPECT_EQ(rig.host.countCalls("CommitWork"), 0);
        EXPECT_EQ(rig.messages.texts(), (std::vector<std::string>{kConfirmation, c.shown}));
        EXPECT_EQ(rig.messages.shown()[1].shownTitle(), "QorSwitchTAXCategory");
        EXPECT_EQ(rig.Settings().find("OLDTAXCATEGS"), std::string::npos);
    }
}

TEST_F(NewVatDialogTest, UnwritableSettingsWarnAfterTheCommitThenReportSuccess) {
    Show([&](HeadlessForm& f) {
        std::filesystem::remove_all(rig.folder.path());  // the component's folder is gone after the load
        for (const char* box : kBoxes) Put(f, box, "5");
        f.UserChoose("IDC_NEW_NORMAL", 10);
        f.UserChoose("IDC_NEW_REDUCED", 11);
        Clear();
        f.UserClick("ID_EXECUTE");
        f.UserClick("ID_CANCEL");
    });
    // The settings are written after the commit, so a failure there leaves the transfers in place
    // and gives a warning, not a rollback.
    EXPECT_EQ(rig.host.countCalls("CommitWork"), 1);
    ASSERT_EQ(rig.messages.shown().size(), 3u);
    EXPECT_EQ(rig.messages.shown()[1].text.rfind("Σφάλμα κατά τη διαχείριση του αρχείου: ", 0), 0u);
    EXPECT_EQ(rig.messages.shown()[1].flags(), 48);
    EXPECT_EQ(rig.messages.shown()[2].text, kSuccess);
}

TEST_F(NewVatDialogTest, NoAtTheConfirmationKeepsTheParsedRatesAndASecondRunStartsAfresh) {
    // Answers the first confirmation only; the two runs in the loop below get past theirs without
    // a queued answer.
    rig.messages.QueueAnswer(ui::Answer::No);
    Show([&](HeadlessForm& f) {
        f.UserChoose("IDC_NEW_NORMAL", 10);
        f.UserChoose("IDC_NEW_REDUCED", 11);
        f.UserType("TxtNewVatNormalHigh", "24,5");
        Clear();
        f.UserClick("ID_EXECUTE");
        EXPECT_TRUE(rig.host.calls.empty());
        EXPECT_EQ(rig.messages.texts(), std::vector<std::string>{kConfirmation});
        EXPECT_EQ(Dialog().NewVatsNormal, (settings::RateArray{24.5, 13, 6.5}));
        // Clear empties the records between the runs, so the counts are those of one run: two
        // transfers in one commit.
        for (int run = 0; run < 2; ++run) {
            Clear();
            f.UserClick("ID_EXECUTE");
            EXPECT_EQ(Transfers().size(), 2u);
            EXPECT_EQ(rig.host.countCalls("CommitWork"), 1);
        }
        f.UserClick("ID_CANCEL");
    });
}

TEST_F(NewVatDialogTest, RaisedFailureInTheReducedTransferRollsBackAndKeepsTheDialog) {
    // Here the host throws, where the failed transfers above return a status. With nine statements
    // to a transfer, index 10 is the second statement of the reduced one, so the normal transfer
    // has already run by then.
    rig.host.throwAt = 10;
    Show([&](HeadlessForm& f) {
        f.UserChoose("IDC_NEW_NORMAL", 10);
        f.UserChoose("IDC_NEW_REDUCED", 11);
        Clear();
        EXPECT_TRUE(f.UserClick("ID_EXECUTE"));
        EXPECT_TRUE(f.Visible());
        f.UserClick("ID_CANCEL");
    });
    EXPECT_EQ(rig.host.countCalls("RollbackWork"), 1);
    EXPECT_EQ(rig.host.countCalls("~LockedSet"), 1);
    ASSERT_EQ(rig.messages.shown().size(), 2u);
    EXPECT_NE(rig.messages.shown()[1].text.find("the host failed at statement 10"), std::string::npos);
    EXPECT_EQ(rig.messages.shown()[1].flags(), 16);
    EXPECT_EQ(rig.Settings().find("OLDTAXCATEGS"), std::string::npos);
}

TEST_F(NewVatDialogTest, SettingsRateThatIsNotANumberIsWarnedAndLeftEmpty) {
    rig.WriteSettings("[NEWVATSNORMAL]\r\nVatHigh=6.5\r\nVatLow=13\r\n");  // 6.5 is no number where ',' is the mark
    Show([&](HeadlessForm& f) {
        EXPECT_EQ(Texts(f), (std::vector<std::string>{"", "13", "", "", "", ""}));
        f.UserClick("ID_CANCEL");
    });
    ASSERT_EQ(rig.messages.shown().size(), 1u);
    EXPECT_NE(rig.messages.shown()[0].text.find("VatHigh"), std::string::npos);
    EXPECT_EQ(rig.messages.shown()[0].flags(), 48);
}

TEST(NewVatLayout, FocusOrderAndSystemPlacement) {
    const ui::FormSpec layout = NewVatDialogLayout();
    EXPECT_EQ(layout.start, ui::StartPosition::SystemDefault);
    EXPECT_EQ(layout.place.width, 8760);
    EXPECT_EQ(layout.place.height, 6270);
    // The map puts the controls in tab order, whatever their order in the layout. A negative tab
    // order keeps a control out.
    std::map<int, std::string> order;
    for (const ui::ControlSpec& c : layout.controls)
        if (c.tabOrder >= 0) order[c.tabOrder] = c.name;
    const std::vector<std::string> expected = {"TxtNewVatNormalHigh", "TxtNewVatNormalLow", "TxtNewVATNormalVLow",
                                               "TxtNewVatRedHigh",    "TxtNewVatRedLow",    "TxtNewVatRedVLow",
                                               "IDC_NEW_NORMAL",      "IDC_NEW_REDUCED",    "ID_EXECUTE",
                                               "ID_CANCEL",           "IDC_OLD_NORMAL",     "IDC_OLD_REDUCED"};
    // Two controls with the same tab order would share one map entry and make the map shorter.
    // This is checked first, since the loop relies on the orders running from 0 to 11 without a
    // gap.
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(order[static_cast<int>(i)], expected[i]);
}

}  // namespace
}  // namespace qor::dialogs
