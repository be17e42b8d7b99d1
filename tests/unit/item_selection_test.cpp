/*
 * Runs UpdateVATCateg from the rights gate to the dialog and compares the host calls it makes with
 * exact expected lists. Host, dialog and message box log into one list, which makes the order
 * visible: selected count, keys, count of distinct categories, category, hand-over, release of the
 * data set, then dialog or message. SelectionRun wires the parts, and the scripted queries answer
 * the two selects in turn. The tables cover refusals, host calls that raise, forms of the category
 * value and the SQL text for different database kinds.
 */
#include <gtest/gtest.h>

#include <functional>

#include "addin/clsMain.h"
#include "item_test_support.h"
#include "items/item_selection.h"

namespace qor {
namespace {

using testing::ItemPlatform;
using testing::RecordingHost;
using testing::ScriptedQuery;

// The one text here that is expected with flags 0; the other four come with flags 16.
const char* const kNoSelection = "Δεν έχουν επιλεγεί εγγραφές";
const char* const kKeysProblem = "Πρόβλημα κατά τη διαχείριση των επιλεγμένων εγγραφών.";
const char* const kReadProblem = "Πρόβλημα κατά την ανάγνωση του αριθμού των επιλεγμένων εγγραφών.";
const char* const kMixed = "Όλα τα επιλεγμένα είδη πρέπει να ανήκουν στην ίδια φορολογική κατηγορία";
const char* const kInvalidCategory =
    "Η κατηγορία ΦΠΑ των επιλεγμένων ειδών δεν είναι έγκυρη (κενή ή εκτός ορίων). Η διαδικασία δεν μπορεί να συνεχίσει.";

// Logs the hand-over into the host's call list, so that its order against
// the host's own calls (the release of the data set) can be read back.
class RecordingItemDialog : public ItemVatDialog {
public:
    explicit RecordingItemDialog(RecordingHost& host) : host_(host) {}
    void SetUISession(std::shared_ptr<HostSession> session) override {
        host_.calls.push_back("SetUISession");
        // Kept so that the test can compare it with the host's own session, which the logged call
        // name does not show.
        session_ = std::move(session);
    }
    void SetSelectedPKs(const std::string& keys) override { host_.calls.push_back("SetSelectedPKs(" + keys + ")"); }
    void SetCurrVATCateg(int16_t category) override {
        host_.calls.push_back("SetCurrVATCateg(" + std::to_string(category) + ")");
    }
    void ShowModal() override { host_.calls.push_back("ShowModal"); }

    std::shared_ptr<HostSession> session_;

private:
    RecordingHost& host_;
};

// Serves the item dialog alone. Asking for one of the other two throws, and since the exception is
// neither a HostFailure nor a ValueTypeError, it also fails the tests that expect one of those.
class RecordingDialogs : public DialogFactory {
public:
    explicit RecordingDialogs(RecordingHost& host) : host_(host) {}
    std::unique_ptr<SessionDialog> CreateRestoreDialog(Component&) override {
        throw std::logic_error("the item procedure asked for the restore dialog");
    }
    std::unique_ptr<SessionDialog> CreateNewVatDialog(Component&) override {
        throw std::logic_error("the item procedure asked for the new VAT rates dialog");
    }
    std::unique_ptr<ItemVatDialog> CreateItemDialog(Component&) override {
        host_.calls.push_back("CreateItemDialog");
        auto dialog = std::make_unique<RecordingItemDialog>(host_);
        // Taken before ownership leaves with the return value. The pointer does not own the dialog
        // and is valid just as long as the receiver keeps it.
        created = dialog.get();
        return dialog;
    }
    RecordingItemDialog* created = nullptr;

private:
    RecordingHost& host_;
};

// The host comes first because the platform and the dialogs are built on it and log into its call
// list. One run object can make several calls, which is how the reuse of the dialog is tested.
struct SelectionRun {
    RecordingHost host;
    ItemPlatform platform{host};
    RecordingDialogs dialogs{host};
    Component component{platform.platform(), dialogs};
    clsMain main{component};

    // Kept here so that its release does not land in the call list of a run.
    std::shared_ptr<HostIterator> iterator = host.iterator();

    // The third argument is null because the path up to showing the dialog gets along without a
    // locked object.
    int32_t Run() { return main.UpdateVATCateg(host.session(), iterator, nullptr); }
    // The calls after the rights check.
    std::vector<std::string> CallsAfterGate() const {
        // Skips the two gate calls, SessionLevel and IsAdmin, so it is meant for runs that pass
        // the gate. After a refusal on level the list is just "SessionLevel", "Message", and
        // skipping two would hide both.
        return {host.calls.begin() + 2, host.calls.end()};
    }
};

// A query that succeeds with one row: fetch result 0, not at the end, and the given value in its
// field.
ScriptedQuery Row(Value value) { return ScriptedQuery{0, false, std::move(value)}; }

using Calls = std::vector<std::string>;
// Every argument is logged: the empty second argument of OpenQuery, the 0 of AtEnd.
const Calls kCountRead = {"SelectedCount", "SelectedKeys(-1)", "OpenQuery(empty)", "Query0.Fetch", "Query0.AtEnd(0)"};

// Takes the head by value, so the shared constant lists stay unchanged when a case adds its own
// tail to them.
Calls Then(Calls head, const Calls& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Describes a selection that ends in a message. setUp changes just the host answers that matter to
// the case; the rest keep the host's defaults, among them the keys "12,15" seen in the expected
// calls.
struct RefusalCase {
    const char* name;
    std::function<void(RecordingHost&)> setUp;
    const char* message;
    int flags;
    Calls calls;  // after the rights check, the message box logged as "Message"
};

class SelectionRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SelectionRefusal, ShowsItsMessageAfterReleasingTheDataSetAndShowsNoDialog) {
    const RefusalCase& c = GetParam();
    SelectionRun run;
    c.setUp(run.host);
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(run.platform.messages.shown().size(), 1u);
    const ui::Message& shown = run.platform.messages.shown()[0];
    EXPECT_EQ(shown.text, c.message);
    EXPECT_EQ(shown.flags(), c.flags);
    EXPECT_EQ(shown.shownTitle(), "QorSwitchTAXCategory");
    // Compares the whole list, so an extra or missing host call fails as well as a wrong order.
    // "~Query0" or "~Query1" ahead of "Message" means that no data set is held while the message
    // box is up.
    EXPECT_EQ(run.CallsAfterGate(), c.calls);
    EXPECT_EQ(run.host.countCalls("ShowModal"), 0);
}

// Starts with the release of the count query: that data set is gone before the database kind is
// read and the second query is opened.
const Calls kCategoryRead = {"~Query0", "DatabaseKind", "OpenQuery(empty)", "Query1.Fetch", "Query1.AtEnd(0)"};

// A category count of 2 is refused as mixed, also when it arrives as the text "2". A count of 0 is
// not above one, so it goes on to the category query, whose missing row then gives the read
// problem. AtEnd is still asked after a failed fetch, hence the full kCountRead there. With a null
// category the dialog already exists and has its session and keys, but it gets no category and is
// not shown.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionRefusal,
    ::testing::Values(
        RefusalCase{"NothingSelected", [](RecordingHost& h) { h.selectedCount = 0; }, kNoSelection, 0,
                    {"SelectedCount", "Message"}},
        RefusalCase{"NegativeCount", [](RecordingHost& h) { h.selectedCount = -1; }, kNoSelection, 0,
                    {"SelectedCount", "Message"}},
        RefusalCase{"KeysNotGiven", [](RecordingHost& h) { h.selectedKeysFlag = 0; }, kKeysProblem, 16,
                    {"SelectedCount", "SelectedKeys(-1)", "Message"}},
        RefusalCase{"CountFetchFails", [](RecordingHost& h) { h.queries = {{1, false, Value(1)}}; }, kReadProblem, 16,
                    Then(kCountRead, {"~Query0", "Message"})},
        RefusalCase{"CountHasNoRow", [](RecordingHost& h) { h.queries = {{0, true, Value(1)}}; }, kReadProblem, 16,
                    Then(kCountRead, {"~Query0", "Message"})},
        RefusalCase{"TwoCategories", [](RecordingHost& h) { h.queries = {Row(Value(2))}; }, kMixed, 16,
                    Then(kCountRead, {"Query0.FieldValue(0)", "~Query0", "Message"})},
        RefusalCase{"TwoCategoriesCountedAsText", [](RecordingHost& h) { h.queries = {Row(Value("2"))}; }, kMixed, 16,
                    Then(kCountRead, {"Query0.FieldValue(0)", "~Query0", "Message"})},
        RefusalCase{"KeysMatchNoItem", [](RecordingHost& h) { h.queries = {Row(Value(0)), {0, true, Value()}}; },
                    kReadProblem, 16, Then(Then(kCountRead, {"Query0.FieldValue(0)"}), Then(kCategoryRead, {"~Query1", "Message"}))},
        RefusalCase{"CategoryFetchFails", [](RecordingHost& h) { h.queries = {Row(Value(1)), {3, false, Value(1)}}; },
                    kReadProblem, 16, Then(Then(kCountRead, {"Query0.FieldValue(0)"}), Then(kCategoryRead, {"~Query1", "Message"}))},
        RefusalCase{"CategoryIsNull", [](RecordingHost& h) { h.queries = {Row(Value(1)), Row(Value::null())}; },
                    kInvalidCategory, 16,
                    Then(Then(kCountRead, {"Query0.FieldValue(0)"}),
                         Then(kCategoryRead, {"CreateItemDialog", "SetUISession", "SetSelectedPKs(12,15)",
                                              "Query1.FieldValue(0)", "~Query1", "Message"}))}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A host call that raises ends the check at once: no message, no dialog,
// and the failure reaches the host.
class SelectionHostFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(SelectionHostFailure, ReachesTheHostUncaught) {
    SelectionRun run;
    // Both answers are good, so the run would reach the dialog if nothing raised; the exception
    // can then only be due to the call named in raiseOn.
    run.host.queries = {Row(Value(1)), Row(Value(2))};
    run.host.raiseOn = {GetParam()};
    EXPECT_THROW(run.Run(), HostFailure);
    EXPECT_TRUE(run.platform.messages.shown().empty());
    EXPECT_EQ(run.host.countCalls("ShowModal"), 0);
}

// The names follow the successful path after the gate, from the selected count to the reading of
// the category. They are given without arguments, although the log shows some of them with
// arguments, as in "SelectedKeys(-1)".
INSTANTIATE_TEST_SUITE_P(EveryCall, SelectionHostFailure,
                         ::testing::Values("SelectedCount", "SelectedKeys", "OpenQuery", "Query0.Fetch", "Query0.AtEnd",
                                           "Query0.FieldValue", "DatabaseKind", "Query1.Fetch", "Query1.AtEnd",
                                           "Query1.FieldValue"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest allows letters, digits and underscores in these names,
                             // so "Query0.Fetch" becomes "Query0Fetch".
                             std::erase(name, '.');
                             return name;
                         });

// A count of categories that is no number cannot pass the check.
TEST(SelectionCount, ThatIsNullOrNoNumberRaises) {
    // Unlike an unusable category, which gives a message, an unusable count leaves as a
    // ValueTypeError. Text as such is not the problem, since "2" is accepted as a count; a word or
    // an empty string is.
    for (const Value& count : {Value::null(), Value(), Value("δύο"), Value("")}) {
        SelectionRun run;
        run.host.queries = {Row(count), Row(Value(2))};
        EXPECT_THROW(run.Run(), ValueTypeError) << testing::Describe(count);
        EXPECT_TRUE(run.platform.messages.shown().empty());
        EXPECT_EQ(run.host.countCalls("ShowModal"), 0);
        // A valid second answer was waiting, so a single query text shows that the run stopped at
        // the count and did not merely run out of answers.
        EXPECT_EQ(run.host.queryTexts.size(), 1u);
    }
}

TEST(SelectionHandOver, GivesSessionKeysAndCategoryInOrderThenShowsTheDialogWithTheQueryReleased) {
    SelectionRun run;
    run.host.queries = {Row(Value(1)), Row(Value(2))};
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(run.platform.messages.shown().empty());
    // The category field is read after the dialog has its session and keys, which is why a bad
    // category is found when the dialog already exists. "~Query1" must stand before "ShowModal": a
    // modal dialog can stay open for long, and the data set must not stay open with it.
    const Calls expected = Then(Then(kCountRead, {"Query0.FieldValue(0)"}),
                                Then(kCategoryRead, {"CreateItemDialog", "SetUISession", "SetSelectedPKs(12,15)",
                                                     "Query1.FieldValue(0)", "SetCurrVATCateg(2)", "~Query1", "ShowModal"}));
    EXPECT_EQ(run.CallsAfterGate(), expected);
    ASSERT_NE(run.dialogs.created, nullptr);
    EXPECT_EQ(run.dialogs.created->session_, run.host.session());
    EXPECT_EQ(run.host.queryTexts[0], "select count(1) from (select distinct vatctgr from material where aa in (12,15)) s");
    // The check and the hand-over only read; no statement that changes data is sent before the
    // dialog takes over.
    EXPECT_TRUE(run.host.statements.empty());

    // The same dialog object serves the next call.
    run.host.calls.clear();
    run.host.selectedKeys = "7";
    // Added behind the two answers already used, so these serve the third and fourth query. The
    // count of 0 passes here too, because this time the category query does find a row, with code
    // 3.
    run.host.queries.push_back(Row(Value(0)));
    run.host.queries.push_back(Row(Value(3)));
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.host.countCalls("CreateItemDialog"), 0);
    EXPECT_EQ(run.host.countCalls("SetSelectedPKs(7)"), 1);
    EXPECT_EQ(run.host.countCalls("SetCurrVATCateg(3)"), 1);
}

// The category as the host may hand it over: accepted when it is a 16-bit
// integer in any form, refused with the message otherwise.
struct CategoryValueCase {
    const char* name;
    Value value;
    // The code the dialog must receive; no value means that the refusal message is expected
    // instead.
    std::optional<int16_t> code;
};

class CategoryValue : public ::testing::TestWithParam<CategoryValueCase> {};

TEST_P(CategoryValue, IsHandedOverOnlyWhenItIsASixteenBitInteger) {
    const CategoryValueCase& c = GetParam();
    SelectionRun run;
    run.host.queries = {Row(Value(1)), Row(c.value)};
    EXPECT_EQ(run.Run(), 0);
    if (c.code) {
        EXPECT_TRUE(run.platform.messages.shown().empty());
        // The logged number is the converted code, so the text " 1 " must arrive as
        // "SetCurrVATCateg(1)".
        EXPECT_EQ(run.host.countCalls("SetCurrVATCateg(" + std::to_string(*c.code) + ")"), 1);
        EXPECT_EQ(run.host.countCalls("ShowModal"), 1);
    } else {
        EXPECT_EQ(run.platform.messages.texts(), std::vector<std::string>{kInvalidCategory});
        EXPECT_EQ(run.platform.messages.shown()[0].flags(), 16);
        EXPECT_EQ(run.host.countCalls("ShowModal"), 0);
        // rfind with position 0 tests just the start of the entry, so a hand-over is caught
        // whatever number it carries.
        for (const std::string& call : run.host.calls) EXPECT_NE(call.rfind("SetCurrVATCateg", 0), 0u) << call;
    }
}

// The bounds are tried from both sides: 32767 and -32768 pass, 32768 and -32769 are refused rather
// than wrapped. A double passes when it is whole, so 2.0 gives 2 while 2.5 is refused and not
// rounded. Blanks around a number are tolerated, but empty text is refused and not taken as 0,
// which is itself a valid code.
INSTANTIATE_TEST_SUITE_P(
    Table, CategoryValue,
    ::testing::Values(CategoryValueCase{"Integer", Value(3), int16_t{3}},
                      CategoryValueCase{"Zero", Value(0), int16_t{0}},
                      CategoryValueCase{"IntegralDouble", Value(2.0), int16_t{2}},
                      CategoryValueCase{"NumericText", Value(" 1 "), int16_t{1}},
                      CategoryValueCase{"LargestCode", Value(32767), int16_t{32767}},
                      CategoryValueCase{"SmallestCode", Value(-32768), int16_t{-32768}},
                      CategoryValueCase{"Null", Value::null(), std::nullopt},
                      CategoryValueCase{"Empty", Value(), std::nullopt},
                      CategoryValueCase{"TooLarge", Value(32768), std::nullopt},
                      CategoryValueCase{"TooSmall", Value(-32769), std::nullopt},
                      CategoryValueCase{"Fraction", Value(2.5), std::nullopt},
                      CategoryValueCase{"Word", Value("Υψηλός"), std::nullopt},
                      CategoryValueCase{"BlankText", Value(""), std::nullopt}),
    [](const ::testing::TestParamInfo<CategoryValueCase>& info) { return std::string(info.param.name); });

class CategoryDialect : public ::testing::TestWithParam<int32_t> {};

TEST_P(CategoryDialect, OnlyExactlyThirtyGivesTheRownumForm) {
    SelectionRun run;
    run.host.databaseKind = GetParam();
    run.host.queries = {Row(Value(1)), Row(Value(0))};
    run.Run();
    // Must stop the test on failure, because the second query text is read by index below.
    ASSERT_EQ(run.host.queryTexts.size(), 2u);
    const std::string expected = GetParam() == 30 ? "select vatctgr from material where aa in (12,15) and ROWNUM = 1 "
                                                  : "select top 1 vatctgr from material where aa in (12,15)";
    EXPECT_EQ(run.host.queryTexts[1], expected);
}

// The neighbours 29 and 31, the negated value and a number that merely ends in 30 rule out a
// range, sign or digit comparison; they all get the "top 1" form.
INSTANTIATE_TEST_SUITE_P(Kinds, CategoryDialect, ::testing::Values(30, 29, 31, 0, -30, 130));

// The selected keys may be a select statement instead of a list. Both builders place it as it is
// between the parentheses of "aa in (...)", where it becomes a subquery. The ROWNUM form ends in a
// blank that belongs to the expected text.
TEST(SelectionQueries, EmbedASelectStatementKeyListUnchanged) {
    const std::string keys = "select aa from material where aa>100";
    EXPECT_EQ(items::CategoryCountQuery(keys),
              "select count(1) from (select distinct vatctgr from material where aa in (select aa from material where "
              "aa>100)) s");
    EXPECT_EQ(items::CategoryQuery(keys, 30),
              "select vatctgr from material where aa in (select aa from material where aa>100) and ROWNUM = 1 ");
    EXPECT_EQ(items::CategoryQuery(keys, 1),
              "select top 1 vatctgr from material where aa in (select aa from material where aa>100)");
}

TEST(SelectionGate, RefusedRightsRunNoSelectionCall) {
    SelectionRun run;
    run.host.sessionLevel = 502;
    EXPECT_EQ(run.Run(), 0);
    // Reads the raw list, since this run never gets past the first gate question: level 502
    // already refuses, so IsAdmin is missing as well.
    EXPECT_EQ(run.host.calls, (Calls{"SessionLevel", "Message"}));
}

}  // namespace
}  // namespace qor
