/*
 * Checks how VAT rates are read from an ini file in the component folder and how the old tax
 * categories are saved there. Reads and writes go through a recording wrapper to a real file in a
 * temporary folder, so tests can compare the file's text as well as the order of the writes.
 * Values that are absent or unusable are expected to end as 0, and a failed save as one warning.
 */
#include <gtest/gtest.h>

#include <vector>

#include "headless/scripted_messages.h"
#include "settings/portable_profile_store.h"
#include "settings/settings_file.h"
#include "support/dialog_rig.h"
#include "support/temp_folder.h"

namespace qor::settings {
namespace {

using testing::TempFolder;

// The real file store, with every write recorded and chosen writes failing.
class WatchedStore : public ProfileStore {
public:
    // Only a reference to the inner store is kept, so that store has to outlive this one.
    explicit WatchedStore(ProfileStore& inner) : inner_(inner) {}
    std::vector<std::string> writtenKeys;
    std::size_t failWriteNumber = 0;  // 1-based; 0: none fails
    bool readThrows = false;

    std::string GetString(const std::string& s, const std::string& k, const std::string& d, std::size_t size,
                          const std::string& path) override {
        // Throws before the inner store is asked, so the file plays no part in a failing read.
        if (readThrows) throw std::runtime_error("read failed");
        return inner_.GetString(s, k, d, size, path);
    }
    bool WriteString(const std::string& s, const std::string& k, const std::string& v, const std::string& path) override {
        // The key is recorded before the count is compared, so a failing write is listed too. With
        // failWriteNumber 2 the second call brings the size to 2 and returns false without
        // touching the file; 0 never matches, since the size is at least 1 here.
        writtenKeys.push_back(k);
        if (writtenKeys.size() == failWriteNumber) return false;
        return inner_.WriteString(s, k, v, path);
    }
    std::string ComponentFolder() override { return inner_.ComponentFolder(); }

private:
    ProfileStore& inner_;
};

class SettingsFile : public ::testing::Test {
protected:
    // The declaration order is needed: files takes its path from folder, and store wraps files.
    TempFolder folder;
    PortableProfileStore files{folder.path().string()};
    WatchedStore store{files};
    testing::FixedNumberFormat numbers;
    headless::ScriptedMessageBoxes messages;
    // Starting from -1 makes a 0 after Load a result that was written, not a leftover.
    RateArray normal{-1, -1, -1};
    RateArray reduced{-1, -1, -1};

    void Load() { LoadNewVatRates(store, numbers, messages, normal, reduced); }
    // Put together by hand, so that IniFilePath is compared with an independent value.
    std::string Path() const { return folder.path().string() + "\\QorERPSwitchTAXCategory.ini"; }
};

TEST_F(SettingsFile, PathIsTheComponentFolderAndTheFileName) { EXPECT_EQ(IniFilePath(store), Path()); }

// A missing file is no error: no message appears, and reading must not create the file either.
TEST_F(SettingsFile, NoFileReadsEveryRateAsZero) {
    Load();
    EXPECT_EQ(normal, (RateArray{0, 0, 0}));
    EXPECT_EQ(reduced, (RateArray{0, 0, 0}));
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / kIniFileName));
}

TEST_F(SettingsFile, ReadsTheSixRatesInTheUsersFormat) {
    // With a decimal comma and a grouping point, 6,5 reads as 6.5 and 1.016 as 1016. Blanks around
    // 23 are dropped, and an empty or absent VatVLow gives 0 without a message.
    numbers.format = {',', '.'};
    folder.Write(kIniFileName,
                 "[NEWVATSNORMAL]\r\nVatHigh=  23 \r\nVatLow=6,5\r\nVatVLow=\r\n[OLDTAXCATEGS]\r\nCategNormal=10\r\n"
                 "[NEWVATSREDUCED]\r\nVatHigh=1.016\r\nVatLow=0\r\n");
    Load();
    EXPECT_EQ(normal, (RateArray{23, 6.5, 0}));
    EXPECT_EQ(reduced, (RateArray{1016, 0, 0}));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SettingsFile, LongValueIsCutBeforeItIsConverted) {
    // 253 digits reach the conversion; the letters after them never do.
    folder.Write(kIniFileName, "[NEWVATSNORMAL]\nVatHigh=2" + std::string(252, '0') + std::string(47, 'x') + "\n");
    Load();
    EXPECT_DOUBLE_EQ(normal[0], 2e252);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SettingsFile, RateThatIsNotANumberIsNamedAndCountsAsZero) {
    numbers.format = {',', '.'};
    // Under this format 6.5 is not a number, because the point is the grouping sign and only one
    // digit follows it. VatVLow is absent from the second section and counts as 0 silently, so two
    // messages are expected and not three.
    folder.Write(kIniFileName, "[NEWVATSNORMAL]\nVatHigh=23\nVatLow=6.5\nVatVLow=6\n[NEWVATSREDUCED]\nVatHigh=abc\nVatLow=9\n");
    Load();
    EXPECT_EQ(normal, (RateArray{23, 0, 6}));
    EXPECT_EQ(reduced, (RateArray{0, 9, 0}));
    ASSERT_EQ(messages.shown().size(), 2u);
    for (const ui::Message& m : messages.shown()) {
        EXPECT_NE(m.text.find(Path()), std::string::npos) << m.text;
        EXPECT_EQ(m.flags(), 48);
        EXPECT_EQ(m.shownTitle(), "QorSwitchTAXCategory");
    }
    EXPECT_NE(messages.shown()[0].text.find("VatLow της ενότητας NEWVATSNORMAL"), std::string::npos);
    EXPECT_NE(messages.shown()[1].text.find("VatHigh της ενότητας NEWVATSREDUCED"), std::string::npos);
}

// An exception from the store stays inside the readers: the text reader returns the default it was
// given, the number reader 0.
TEST_F(SettingsFile, FailingReadGivesTheDefault) {
    store.readThrows = true;
    EXPECT_EQ(ReadIniString(store, "NEWVATSNORMAL", "VatHigh", "0"), "0");
    EXPECT_EQ(ReadIniNumber(store, numbers, "NEWVATSNORMAL", "VatHigh"), 0.0);
}

TEST_F(SettingsFile, SavesBothCategoriesWithTheirSigns) {
    folder.Write(kIniFileName, "[NEWVATSNORMAL]\r\nVatHigh=23\r\n");
    SaveOldTaxCategories(store, messages, 10, -1);
    // The section that was already there stays as it is, and the new one is added after it. The
    // category -1 is written with its sign.
    EXPECT_EQ(folder.Read(kIniFileName), "[NEWVATSNORMAL]\r\nVatHigh=23\r\n[OLDTAXCATEGS]\r\nCategNormal=10\r\nCategReduced=-1\r\n");
    EXPECT_EQ(store.writtenKeys, (std::vector<std::string>{"CategNormal", "CategReduced"}));
    EXPECT_TRUE(messages.shown().empty());
}

const char* const kSaveWarning = "\r\nΟι παλιές κατηγορίες ΦΠΑ δεν θα αποθηκευτούν εκεί";

TEST_F(SettingsFile, UnwritableFolderWarnsWithTheFullPathAndStops) {
    // A component folder inside a folder that does not exist: no write can succeed, even as root.
    PortableProfileStore nowhere{(folder.path() / "gone" / "deeper").string()};
    WatchedStore watched{nowhere};
    SaveOldTaxCategories(watched, messages, 10, 11);
    // The second key was not even tried after the first write failed, which also keeps the warning
    // to one.
    EXPECT_EQ(watched.writtenKeys, std::vector<std::string>{"CategNormal"});
    ASSERT_EQ(messages.shown().size(), 1u);
    const ui::Message& warning = messages.shown()[0];
    EXPECT_EQ(warning.text, "Σφάλμα κατά τη διαχείριση του αρχείου: " + IniFilePath(watched) + kSaveWarning);
    EXPECT_EQ(warning.flags(), 48);
    EXPECT_FALSE(warning.title.has_value());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "gone"));
}

TEST_F(SettingsFile, SecondWriteFailingAlsoWarns) {
    // The first write goes through, so one failure out of two is enough for the warning.
    store.failWriteNumber = 2;
    SaveOldTaxCategories(store, messages, 3, 4);
    EXPECT_EQ(store.writtenKeys, (std::vector<std::string>{"CategNormal", "CategReduced"}));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Σφάλμα κατά τη διαχείριση του αρχείου: " + Path() + kSaveWarning);
}

}  // namespace
}  // namespace qor::settings
