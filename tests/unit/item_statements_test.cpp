/*
 * Checks the SQL text that the item statement builders produce, character for character and
 * without a host or database. KeyStatement uses IsSelectStatement's distinction: a plain key list
 * is wrapped in a select, while a select statement is taken as it is, and GroupClause is added to
 * either. UpdateStatement then puts the result into its "aa in (...)" condition.
 */
#include <gtest/gtest.h>

#include "items/item_statements.h"

namespace qor::items {
namespace {

// The leading blank joins the clause to the select before it, and the blank after "12,15" is part
// of the text. The clause adds the items whose grguideaa points to one of the keys, provided that
// the key's own row has GrGuide=1.
const std::string kGroupOf1215 =
    " union select material.aa from material inner join material mg on mg.aa=material.grguideaa where mg.aa in "
    "(12,15 ) and mg.GrGuide=1";

struct StatementCase {
    const char* name;
    // Either keys separated by commas or a complete select statement. It turns up twice in the
    // result, once in the select and once inside the group clause.
    std::string keyList;
    std::string keyStatement;
    std::string update;  // current category 1, new position 3
};

class ItemStatements : public ::testing::TestWithParam<StatementCase> {};

TEST_P(ItemStatements, AreBuiltToTheLetter) {
    const StatementCase& c = GetParam();
    EXPECT_EQ(KeyStatement(c.keyList), c.keyStatement);
    // The new code comes first and the current one second, so 3 and 1 give "set vatctgr =3 where
    // vatctgr=1". That condition leaves items found through the group clause alone when they have
    // another category.
    EXPECT_EQ(UpdateStatement(3, 1, KeyStatement(c.keyList)), c.update);
}

// For "12,15" the select is built around the list, giving "aa in (12,15)". The two SELECT cases
// start with the given statement itself, and its letter case is kept in both places where it
// appears. A single key such as 7 is treated as a list of one.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, ItemStatements,
    ::testing::Values(
        StatementCase{"KeyList", "12,15",
                      "select aa from material where aa in (12,15) union select material.aa from material inner join "
                      "material mg on mg.aa=material.grguideaa where mg.aa in (12,15 ) and mg.GrGuide=1",
                      "update material set vatctgr =3 where vatctgr=1 and aa in (select aa from material where aa in "
                      "(12,15) union select material.aa from material inner join material mg on "
                      "mg.aa=material.grguideaa where mg.aa in (12,15 ) and mg.GrGuide=1)"},
        StatementCase{"SelectLowerCase", "select aa from material where aa>100",
                      "select aa from material where aa>100 union select material.aa from material inner join material "
                      "mg on mg.aa=material.grguideaa where mg.aa in (select aa from material where aa>100 ) and "
                      "mg.GrGuide=1",
                      "update material set vatctgr =3 where vatctgr=1 and aa in (select aa from material where aa>100 "
                      "union select material.aa from material inner join material mg on mg.aa=material.grguideaa where "
                      "mg.aa in (select aa from material where aa>100 ) and mg.GrGuide=1)"},
        StatementCase{"SelectUpperCase", "SELECT AA FROM MATERIAL WHERE AA>100",
                      "SELECT AA FROM MATERIAL WHERE AA>100 union select material.aa from material inner join material "
                      "mg on mg.aa=material.grguideaa where mg.aa in (SELECT AA FROM MATERIAL WHERE AA>100 ) and "
                      "mg.GrGuide=1",
                      "update material set vatctgr =3 where vatctgr=1 and aa in (SELECT AA FROM MATERIAL WHERE AA>100 "
                      "union select material.aa from material inner join material mg on mg.aa=material.grguideaa where "
                      "mg.aa in (SELECT AA FROM MATERIAL WHERE AA>100 ) and mg.GrGuide=1)"},
        StatementCase{"SingleKey", "7",
                      "select aa from material where aa in (7) union select material.aa from material inner join "
                      "material mg on mg.aa=material.grguideaa where mg.aa in (7 ) and mg.GrGuide=1",
                      "update material set vatctgr =3 where vatctgr=1 and aa in (select aa from material where aa in (7) "
                      "union select material.aa from material inner join material mg on mg.aa=material.grguideaa where "
                      "mg.aa in (7 ) and mg.GrGuide=1)"}),
    [](const ::testing::TestParamInfo<StatementCase>& info) { return std::string(info.param.name); });

TEST(ItemStatements, ListFormPutsTheClosingParenthesisRightBeforeTheGroupClause) {
    // Tests the clause alone before testing it as the tail of the key statement, so a failure
    // shows which of the two parts changed. The list is closed as "(12,15)" in the select but as
    // "(12,15 )" in the clause.
    EXPECT_EQ(GroupClause("12,15"), kGroupOf1215);
    EXPECT_EQ(KeyStatement("12,15"), "select aa from material where aa in (12,15)" + kGroupOf1215);
}

// The word and its following blank are looked for anywhere in the text, not just at the start, so
// "12, select 1" counts as a statement. A tab does not replace the blank, and "selected" has none,
// so both are treated as key lists, as is empty text.
TEST(ItemStatements, SelectIsRecognisedInAnyLetterCaseOnlyWithItsBlank) {
    EXPECT_TRUE(IsSelectStatement("select aa from material"));
    EXPECT_TRUE(IsSelectStatement("SeLeCt aa from material"));
    EXPECT_TRUE(IsSelectStatement("(SELECT aa from material)"));
    EXPECT_TRUE(IsSelectStatement("12, select 1"));
    EXPECT_FALSE(IsSelectStatement("12,15"));
    EXPECT_FALSE(IsSelectStatement("select\taa from material"));
    EXPECT_FALSE(IsSelectStatement("selected"));
    EXPECT_FALSE(IsSelectStatement(""));
    // Greek text beside the keyword leaves its bytes alone.
    EXPECT_TRUE(IsSelectStatement("select aa from material where descr='Είδος'"));
}

// Codes are written without padding or grouping, and a negative one keeps its sign, so -1 gives
// "vatctgr=-1". The "K" shows that the key statement is inserted unchanged, and the unequal pair 0
// and 12 would expose swapped arguments.
TEST(ItemStatements, CodesAreWrittenInPlainDecimal) {
    EXPECT_EQ(UpdateStatement(0, 12, "K"), "update material set vatctgr =0 where vatctgr=12 and aa in (K)");
    EXPECT_EQ(UpdateStatement(32767, -1, "K"), "update material set vatctgr =32767 where vatctgr=-1 and aa in (K)");
}

}  // namespace
}  // namespace qor::items
