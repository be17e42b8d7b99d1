// The compact rows of a table, the texts and digests of the snapshot file,
// and the keyed ranges the books are read in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/base64.h"
#include "json/json_pull.h"
#include "json/json_text.h"
#include "safety/read/server_forms.h"
#include "safety/snapshot/row_set.h"

namespace qor::qorvat::safety {
namespace {

std::vector<Key> KeysOf(const RowSet& rows) {
    std::vector<Key> keys;
    rows.ForEachKey([&](std::size_t at, const Key& key) {
        EXPECT_EQ(rows.KeyAt(at), key);
        keys.push_back(key);
    });
    return keys;
}

std::string RangesOf(const RowSet& rows) {
    std::string text;
    rows.ForEachRange([&](const RowSet::Range& r) {
        text += (text.empty() ? "" : " ") + std::to_string(r.first) + "+" + std::to_string(r.count) + ":" +
                CategoryText(r.category);
    });
    return text;
}

// Whatever order the rows come in, they stand in the order of their keys,
// each found by its key with its own category and digest, and consecutive
// keys of one category make one range.
TEST(SafetyRowSet, WholeKeysInAnyOrderStandInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<int64_t> keys;
        std::string ranges;  // every row's category is key % 3, 7 and 8 aside
    };
    const int64_t most = INT64_MAX, least = INT64_MIN;
    const std::vector<Case> cases{
        {"rising", {1, 2, 3, 4}, "1+1:1 2+1:2 3+1:0 4+1:1"},
        {"one category in a run", {7, 8, 9, 10}, "7+2:NULL 9+1:0 10+1:1"},
        {"falling", {10, 9, 8, 7}, "7+2:NULL 9+1:0 10+1:1"},
        {"gaps and a middle one last", {30, 10, 20, 11, 12, 21}, "10+1:1 11+1:2 12+1:0 20+1:2 21+1:0 30+1:0"},
        {"the ends of the numbers", {most, least, 0, most - 1, least + 1},
         std::to_string(least) + "+1:" + CategoryText(static_cast<int32_t>(least % 3)) + " " + std::to_string(least + 1) +
             "+1:" + CategoryText(static_cast<int32_t>((least + 1) % 3)) + " 0+1:0 " + std::to_string(most - 1) +
             "+1:0 " + std::to_string(most) + "+1:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSet rows(true);
        const auto category = [](int64_t key) { return key == 7 || key == 8 ? Category() : Category(key % 3); };
        for (const int64_t key : c.keys) {
            Digest digest{};
            digest[0] = static_cast<uint8_t>(key);
            EXPECT_TRUE(rows.InsertNumber(key, category(key), digest));
        }
        std::vector<int64_t> sorted = c.keys;
        std::sort(sorted.begin(), sorted.end());
        std::vector<Key> expected;
        for (const int64_t key : sorted) expected.push_back(std::to_string(key));
        EXPECT_EQ(KeysOf(rows), expected);
        EXPECT_EQ(RangesOf(rows), c.ranges);
        for (const int64_t key : c.keys) {
            const std::optional<std::size_t> at = rows.Find(std::to_string(key));
            ASSERT_TRUE(at);
            EXPECT_EQ(rows.NumberAt(*at), key);
            EXPECT_EQ(rows.CategoryAt(*at), category(key));
            EXPECT_EQ((*rows.DigestAt(*at))[0], static_cast<uint8_t>(key));
            EXPECT_FALSE(rows.InsertNumber(key, 1)) << "twice";
        }
    }
}

// A whole-key table knows only the keys the server writes for a number;
// a text table keeps '07' and '7' apart, in the order of their numbers.
TEST(SafetyRowSet, KeysAreTheServersTextsAndNoOtherSpelling) {
    RowSet whole(true);
    whole.Insert("7", 1);
    whole.Insert("-3", 2);
    for (const char* other : {"07", "+7", " 7", "7 ", "7.0", "", "-0", "x", "99999999999999999999"}) {
        EXPECT_FALSE(whole.Has(other)) << other;
        EXPECT_THROW(whole.Insert(other, 1), std::invalid_argument) << other;
    }
    EXPECT_EQ(whole.At("-3"), Category(2));
    EXPECT_THROW(whole.At("8"), std::out_of_range);

    RowSet text;
    for (const char* key : {"7", "07", "10", "Α-1", "-2"}) EXPECT_TRUE(text.Insert(key, 1));
    EXPECT_FALSE(text.Insert("07", 2));
    EXPECT_EQ(KeysOf(text), (std::vector<Key>{"-2", "07", "7", "10", "Α-1"}));
    text.Set("07", 4);
    EXPECT_EQ(text.At("07"), Category(4));
    EXPECT_EQ(text.At("7"), Category(1));
}

// Taking rows out and putting them back in the middle keeps every other
// row's category and digest, and the ranges folded as they were.
TEST(SafetyRowSet, RowsTakenOutAndPutBackLeaveTheOthersAsTheyWere) {
    std::vector<int64_t> keys(2000);
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<int64_t>(i < 1000 ? i : i + 500);
    std::mt19937 shuffle(24);
    std::shuffle(keys.begin(), keys.end(), shuffle);
    RowSet rows(true);
    for (const int64_t key : keys) {
        Digest digest{};
        digest[15] = static_cast<uint8_t>(key * 7);
        rows.InsertNumber(key, key < 1000 ? 0 : 1, digest);
    }
    const RowSet whole = rows;
    EXPECT_EQ(RangesOf(rows), "0+1000:0 1500+1000:1");
    for (const char* key : {"0", "500", "1500", "2499"}) EXPECT_TRUE(rows.Erase(key));
    EXPECT_FALSE(rows.Erase("1200"));
    EXPECT_EQ(RangesOf(rows), "1+499:0 501+499:0 1501+998:1");
    EXPECT_FALSE(rows == whole);
    for (const char* key : {"2499", "0", "1500", "500"}) {
        const int64_t number = std::stoll(key);
        Digest digest{};
        digest[15] = static_cast<uint8_t>(number * 7);
        rows.Insert(key, number < 1000 ? 0 : 1, digest);
    }
    EXPECT_TRUE(rows == whole);
    rows.SetCategoryAt(*rows.Find("1700"), 5);
    EXPECT_FALSE(rows.SameCategories(whole));
    EXPECT_EQ(rows.WithoutDigests().DigestAt(0), nullptr);
    EXPECT_TRUE(whole.WithoutDigests().SameCategories(whole));
    EXPECT_FALSE(whole.WithoutDigests() == whole);
}

TEST(SafetyRowSet, DigestsAreThirtyTwoHexDigits) {
    const std::optional<Digest> digest = DigestOfHex("D41D8CD98F00B204E9800998ECF8427E");
    ASSERT_TRUE(digest);
    EXPECT_EQ(HexOfDigest(*digest), "d41d8cd98f00b204e9800998ecf8427e");
    for (const char* other : {"", "d41d8cd98f00b204e9800998ecf8427", "d41d8cd98f00b204e9800998ecf8427e0",
                              "g41d8cd98f00b204e9800998ecf8427e", "N"})
        EXPECT_FALSE(DigestOfHex(other)) << other;
}

TEST(SafetySnapshotTexts, Base64OfEveryLengthComesBackAndNothingElseIsTaken) {
    std::string bytes;
    for (int n = 0; n < 40; ++n) {
        std::string text;
        AppendBase64(bytes, text);
        EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        EXPECT_EQ(FromBase64(text), bytes) << text;
        bytes += static_cast<char>(n * 37 + 250);
    }
    std::string text;
    AppendBase64(std::string("\xFF\x00\x10", 3), text);
    EXPECT_EQ(text, std::string("/wAQ"));
    for (const char* other : {"A", "AAA", "AA=A", "A===", "AB==", "AAB=", "AA AA", "AA-_", "AAAA="})
        EXPECT_FALSE(FromBase64(other)) << other;
}

// Every text comes back byte for byte, and the form it takes is valid
// UTF-8 JSON: a string when the text is well-formed UTF-8, else its bytes.
TEST(SafetySnapshotTexts, ATextIsAStringOrItsBytes) {
    struct Case {
        std::string text;
        std::string json;
    };
    const std::vector<Case> cases{
        {"", "\"\""},
        {"Αθήνα \"24%\"\\", "\"Αθήνα \\\"24%\\\"\\\\\""},
        {std::string("\t\n\r\x01\x1f", 5), "\"\\t\\n\\r\\u0001\\u001f\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"\xC1\xE8", "{\"bytes\":\"c1e8\"}"},
        {std::string("a\0\xFF", 3), "{\"bytes\":\"6100ff\"}"},
        {"\xED\xA0\x80", "{\"bytes\":\"eda080\"}"},
        {"\xE2\x82", "{\"bytes\":\"e282\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(JsonTextOrBytes(c.text), c.json);
        JsonPull in(c.json);
        EXPECT_EQ(in.TextOrNull(), c.text);
        in.End();
    }
    JsonPull null("null");
    EXPECT_EQ(null.TextOrNull(), std::nullopt);
    for (const char* other : {"{\"bytes\":\"C1\"}", "{\"bytes\":\"c\"}", "{\"bytes\":\"zz\"}", "{\"text\":\"c1\"}",
                              "{\"bytes\":\"c1\",\"more\":1}", "{}", "{\"bytes\":null}", "12"}) {
        JsonPull in(other);
        EXPECT_THROW(in.TextOrNull(), std::runtime_error) << other;
    }
}

// Each server's form of the next range of keys, the key bound, never spliced.
TEST(SafetyKeyedRanges, EachServersFormToTheLetter) {
    const KeyedSelect select{"AA, TaxCat", "DocHdSal", "AA", true, 500};
    EXPECT_EQ(RangeSelect(ServerKind::MariaDB, select, false), "select AA, TaxCat from DocHdSal order by AA limit 500");
    // The next range begins with the last key's row again, one more than a range.
    EXPECT_EQ(RangeSelect(ServerKind::MariaDB, select, true),
              "select AA, TaxCat from DocHdSal where AA >= ? order by AA limit 501");
    EXPECT_EQ(RangeSelect(ServerKind::SqlServer, select, true),
              "select top (501) AA, TaxCat from DocHdSal where AA >= ? order by AA");
    EXPECT_EQ(RangeSelect(ServerKind::Oracle, select, true),
              "select AA, TaxCat from DocHdSal where AA >= ? order by AA fetch first 501 rows only");
    EXPECT_EQ(RangeSelect(ServerKind::Other, select, true), "");
    EXPECT_EQ(WholeSelect(select), "select AA, TaxCat from DocHdSal");
}

}  // namespace
}  // namespace qor::qorvat::safety
