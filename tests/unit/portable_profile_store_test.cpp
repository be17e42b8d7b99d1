#include <gtest/gtest.h>

#include "settings/portable_profile_store.h"
#include "settings/profile_text.h"
#include "support/temp_folder.h"

namespace qor::settings {
namespace {

using testing::TempFolder;

class PortableStore : public ::testing::Test {
protected:
    TempFolder folder;
    PortableProfileStore store{folder.path().string()};
    // The path as the add-in writes it, with the Windows separator.
    std::string path = folder.path().string() + "\\settings.ini";

    std::string Get(const std::string& section, const std::string& key, std::size_t size = 254) {
        return store.GetString(section, key, "dflt", size, path);
    }
};

TEST_F(PortableStore, ReadsValuesAsThePrivateProfileCallDoes) {
    folder.Write("settings.ini",
                 "; a note\r\n[Rates]\r\nHigh = 23 \r\n  low=\"  13 \"\r\nQuoted='x'\r\nHalf=\"6\r\nEmpty=\r\n"
                 "Bare\r\n[ Other ]\r\nHigh=99\r\n[rates]\r\nExtra=1\r\n");
    EXPECT_EQ(Get("Rates", "High"), "23");
    EXPECT_EQ(Get("RATES", "HIGH"), "23");        // names without regard to case
    EXPECT_EQ(Get("rates", "Low"), "  13 ");      // one pair of quotes removed, the blanks inside kept
    EXPECT_EQ(Get("Rates", "Quoted"), "x");
    EXPECT_EQ(Get("Rates", "Half"), "\"6");       // an unmatched quote stays
    EXPECT_EQ(Get("Rates", "Empty"), "");         // an empty value is a value, not the default
    EXPECT_EQ(Get("Rates", "Bare"), "dflt");      // a key without "=" has no value: the default, as Wine reads it
    EXPECT_EQ(Get("Other", "High"), "99");        // blanks around a section name do not count
    EXPECT_EQ(Get("Rates", "Extra"), "dflt");     // only the first section of a name is read
    EXPECT_EQ(Get("Rates", "Missing"), "dflt");
    EXPECT_EQ(Get("Missing", "High"), "dflt");
}

TEST_F(PortableStore, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
    EXPECT_EQ(store.GetString("S", "K", "0  ", 254, path), "0");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "settings.ini"));
}

TEST_F(PortableStore, ValueIsCutToOneCharacterLessThanTheBuffer) {
    folder.Write("settings.ini", "[S]\nK=" + std::string(300, '7') + "\nG=αβγδε\n");
    EXPECT_EQ(Get("S", "K"), std::string(253, '7'));
    // Characters, not bytes: a Greek letter is never cut in half.
    EXPECT_EQ(Get("S", "G", 4), "αβγ");
    EXPECT_EQ(Get("S", "G", 0), "");
}

TEST_F(PortableStore, WriteCreatesFileSectionAndKey) {
    ASSERT_TRUE(store.WriteString("OLDTAXCATEGS", "CategNormal", "10", path));
    ASSERT_TRUE(store.WriteString("OLDTAXCATEGS", "CategReduced", "-1", path));
    EXPECT_EQ(folder.Read("settings.ini"), "[OLDTAXCATEGS]\r\nCategNormal=10\r\nCategReduced=-1\r\n");
    EXPECT_EQ(Get("oldtaxcategs", "categreduced"), "-1");
}

TEST_F(PortableStore, WriteChangesOnlyItsOwnLine) {
    const std::string before =
        "; kept as it is\n[NEWVATSNORMAL]\nVatHigh = 23   ; odd but kept\n\n[oldTaxCategs]\ncategNormal = 3\n"
        "Other=x\n\n[NEWVATSREDUCED]\nVatHigh=16";
    folder.Write("settings.ini", before);
    ASSERT_TRUE(store.WriteString("OLDTAXCATEGS", "CategNormal", "10", path));
    ASSERT_TRUE(store.WriteString("OLDTAXCATEGS", "CategReduced", "11", path));
    ASSERT_TRUE(store.WriteString("NEWVATSREDUCED", "VatLow", "9", path));
    EXPECT_EQ(folder.Read("settings.ini"),
              "; kept as it is\n[NEWVATSNORMAL]\nVatHigh = 23   ; odd but kept\n\n[oldTaxCategs]\ncategNormal=10\n"
              "Other=x\nCategReduced=11\n\n[NEWVATSREDUCED]\nVatHigh=16\nVatLow=9\n");
}

TEST_F(PortableStore, WriteKeepsAStrayCarriageReturnOnTheLastLine) {
    // LF endings, and a last line without one that ends in a CR.
    for (const std::string last : {"\n\r\r", "\n[OLDTAXCATEGS]\nOther=x\r"}) {
        folder.Write("settings.ini", last);
        ASSERT_TRUE(store.WriteString("OLDTAXCATEGS", "CategNormal", "10", path));
        const auto lines = SplitProfileLines(folder.Read("settings.ini"));
        const auto before = SplitProfileLines(last);
        ASSERT_GT(lines.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(lines[i].content, before[i].content) << i;
        EXPECT_EQ(Get("OLDTAXCATEGS", "CategNormal"), "10");
    }
}

TEST_F(PortableStore, WriteFailsWhereNoFileCanBe) {
    // Real for root too: the parent is a regular file, or does not exist.
    folder.Write("plain-file", "x");
    EXPECT_FALSE(store.WriteString("S", "K", "1", folder.path().string() + "\\plain-file\\settings.ini"));
    EXPECT_FALSE(store.WriteString("S", "K", "1", folder.path().string() + "\\missing\\settings.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
    // A folder where the file should be.
    std::filesystem::create_directory(folder.path() / "settings.ini");
    EXPECT_FALSE(store.WriteString("S", "K", "1", path));
    EXPECT_EQ(Get("S", "K"), "dflt");
}

}  // namespace
}  // namespace qor::settings
