// The companion's items procedure reads the category check's answers as the
// add-in does, and its settings warnings name the file it was given.
#include <gtest/gtest.h>

#include <sstream>

#include "items/item_messages.h"
#include "procedure/offline_host.h"
#include "procedure/procedures.h"
#include "procedure/settings_source.h"
#include "support/temp_folder.h"

namespace qor::qorvat {
namespace {

// One items run on an offline session. The session and RunItems are given the same journal, so a
// test reads there whatever statements were recorded.
struct ItemsRun {
    // Declared before the session because members are initialised in declaration order and the
    // session's initialiser takes the journal.
    StatementLog journal;
    std::shared_ptr<OfflineSession> session = std::make_shared<OfflineSession>(30, journal);

    Outcome Run(Value count, Value category) {
        // Both answers are queued before the run starts, the count first and the category second.
        session->AnswerQueries({std::move(count), std::move(category)});
        ItemsInput input;
        input.keyList = "11,12";
        input.newCategory = 2;
        return RunItems(input, *session, journal, ServerKind::Oracle);
    }
};

// Neither a text nor a null compares with 1: the check raises, as the add-in's does.
TEST(QorvatItems, ACountThatIsNoNumberRaisesAndNothingRuns) {
    for (const Value& count : {Value("two"), Value::null()}) {
        // A new run for each value, so statements recorded for one answer can't show up in the
        // check of the next.
        ItemsRun items;
        // The category answer is a plain 1, which leaves the count as the only odd answer.
        EXPECT_THROW(items.Run(count, Value(int32_t{1})), ValueTypeError);
        EXPECT_TRUE(items.journal.statements().empty());
    }
}

struct CategoryCase {
    std::string name;
    Value category;
    std::optional<std::string> updated;  // the update's condition on the category; none: refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CategoryCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CategoryCase& c, std::ostream* os) { *os << c.name; }

class QorvatItemsCategory : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(QorvatItemsCategory, IsASixteenBitCodeOrRefused) {
    ItemsRun items;
    // The count stays at 1 in every case, so only the category decides the outcome.
    const Outcome outcome = items.Run(Value(int32_t{1}), GetParam().category);
    if (!GetParam().updated) {
        EXPECT_EQ(outcome.verdict, Verdict::Refused);
        EXPECT_EQ(outcome.message, items::message::kInvalidCategory);
        EXPECT_TRUE(items.journal.statements().empty());
        // Leaves before the lines below, which dereference the optional that is empty here.
        return;
    }
    EXPECT_EQ(outcome.verdict, Verdict::Success) << outcome.message;
    // ASSERT rather than EXPECT, because the next check indexes the first statement and must not
    // run on an empty journal.
    ASSERT_EQ(items.journal.statements().size(), 1u);
    // The expected text ends in a space, so a search for category 7 would not be satisfied by 70.
    EXPECT_NE(items.journal.statements()[0].sql.find(*GetParam().updated), std::string::npos)
        << items.journal.statements()[0].sql;
}

// The doubles sit at the edges of a signed 16-bit code: 32767 is the last that fits, 32768 and
// -32769 are one step outside. 65537 is 65536 + 1, so plain narrowing would make it a
// valid-looking 1. The case names become parts of test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Qorvat, QorvatItemsCategory,
    ::testing::Values(CategoryCase{"Integer", Value(int32_t{7}), " where vatctgr=7 "},
                      CategoryCase{"IntegralDouble", Value(32767.0), " where vatctgr=32767 "},
                      CategoryCase{"Text", Value(" -3 "), " where vatctgr=-3 "},
                      CategoryCase{"Fraction", Value(2.5), std::nullopt},
                      CategoryCase{"Null", Value::null(), std::nullopt},
                      CategoryCase{"JustAbove16Bits", Value(32768.0), std::nullopt},
                      CategoryCase{"JustBelow16Bits", Value(-32769.0), std::nullopt},
                      CategoryCase{"WrapsToOne", Value(65537.0), std::nullopt},
                      CategoryCase{"BeyondAnyInteger", Value(1e300), std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(QorvatSettings, AWarningNamesTheFileGiven) {
    const qor::testing::TempFolder folder;
    const auto file = folder.Write("company-rates.ini", "[NEWVATSNORMAL]\nVatHigh=twenty\n");
    std::ostringstream warnings;
    const auto rates = LoadDefaultRates(file.string(), warnings);
    // The value that can't be read leaves 0.0, and loading still returns.
    EXPECT_EQ(rates[0][0], 0.0);
    EXPECT_NE(warnings.str().find(" στο αρχείο " + file.string() + " δεν είναι αριθμός."), std::string::npos)
        << warnings.str();
}

TEST(QorvatSettings, AFailedRecordNamesTheFileGiven) {
    const qor::testing::TempFolder folder;
    // Nothing creates the folder in between, so the file can't be opened for writing there.
    const std::string file = (folder.path() / "missing-folder" / "company-rates.ini").string();
    std::ostringstream warnings;
    SaveOldRatesCategories(file, 10, 11, warnings);
    EXPECT_NE(warnings.str().find("Σφάλμα κατά τη διαχείριση του αρχείου: " + file + "\n"), std::string::npos)
        << warnings.str();
}

// The settings file's defaults are shown and read back as the dialog does:
// a tiny rate stays that rate, a huge one is refused, neither turns into 1 %.
TEST(QorvatTransfer, SettingsDefaultsReadBackAsTheSameNumber) {
    TransferInput input;
    input.normal.oldRates = 10;
    std::array<settings::RateArray, 2> defaults{};
    // Default stream formatting writes this rate as 1e-05, and a reader that stops at the "e"
    // would take it for 1.
    defaults[0] = {0.00001, 13, 6};
    const TransferPlan plan = PrepareTransfer(input, defaults);
    EXPECT_DOUBLE_EQ(plan.regimes[0].rates[0], 0.00001);

    // In the same way 1e15 is written as 1e+15; here the plan must throw instead of carrying any
    // rate.
    defaults[0] = {1e15, 13, 6};
    EXPECT_THROW(PrepareTransfer(input, defaults), Refused);
}

}  // namespace
}  // namespace qor::qorvat
