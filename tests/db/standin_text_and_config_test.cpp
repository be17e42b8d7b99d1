// The stand-in's own converters and configuration reader, no server needed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "standin/standin_config.h"
#include "standin/utf16.h"

namespace qor::standin {
namespace {

struct RoundTrip {
    const char* utf8;
    std::u16string utf16;
};

class Utf16RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Each pair is checked in both directions, so a text passes only if the two converters undo each
// other and also agree with the expected UTF-16.
TEST_P(Utf16RoundTrip, ConvertsBothWays) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

// The samples cover the empty text, ASCII, two-byte Greek, the three-byte euro sign and a
// character beyond U+FFFF. U+1D538 less 0x10000 is 0xD538: its top bits 0x35 give 0xD835, its low
// ten bits 0x138 give 0xDD38. The literal is split before the b, which would otherwise be read as
// another hex digit. The last sample holds the highest code points of one, two and three bytes.
INSTANTIATE_TEST_SUITE_P(Texts, Utf16RoundTrip,
                         ::testing::Values(RoundTrip{"", u""}, RoundTrip{"update InvVat", u"update InvVat"},
                                           RoundTrip{"Προβλημα στην ενημέρωση", u"Προβλημα στην ενημέρωση"},
                                           RoundTrip{"ΐ€", u"ΐ€"}, RoundTrip{"a𝔸b", u"a\xD835\xDD38" u"b"},
                                           RoundTrip{"\x7F\xDF\xBF\xEF\xBF\xBF", u"\x7F\x07FF\xFFFF"}));

TEST(Utf16Convert, MalformedInputIsRefused) {
    // In order: a continuation byte alone, a lead byte with nothing after it, '/' encoded too long
    // in two and in three bytes, the surrogate U+D800, U+110000 just past the last code point, and
    // a byte that UTF-8 never uses.
    for (const char* bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_THROW(Utf8ToUtf16(bad), EncodingError) << "accepted " << ::testing::PrintToString(std::string(bad));
    // Surrogates count only as a high one followed by a low one: here the text ends after the high
    // one, then a low one comes first, then a high one is followed by a plain letter.
    EXPECT_THROW(Utf16ToUtf8(u"\xD800"), EncodingError);
    EXPECT_THROW(Utf16ToUtf8(u"\xDC00x"), EncodingError);
    EXPECT_THROW(Utf16ToUtf8(u"\xD800x"), EncodingError);
}

TEST(StandinConfigFile, ReadsEveryKeyAndKeepsDefaultsForTheRest) {
    // The connection's value has '=' signs of its own, so a key must end at the first one. The
    // lines also vary the spacing around '=', indent a key and end in CRLF, none of which may
    // reach the values.
    const StandinConfig config = ParseStandinConfig(
        "# the demo database\n"
        "connection = DRIVER={MariaDB Unicode};SOCKET=/tmp/x.sock;DATABASE=qor;UID=root\n"
        "password = s3cret\n"
        "session_level = 600\r\n"
        "  is_admin=0\n"
        "database_kind = 12\n"
        "valuelist.SKMaterial.VATCtgr = Α,Β\n"
        "selected_keys = select aa from material where aa>100\n"
        "selected_count = 3\n");
    EXPECT_EQ(config.FullConnectionString(),
              "DRIVER={MariaDB Unicode};SOCKET=/tmp/x.sock;DATABASE=qor;UID=root;PWD={s3cret};");
    // Braces keep a ';' inside, and a '}' is doubled.
    EXPECT_EQ(ParseStandinConfig("connection = DSN=erp\npassword = a;b}c{\n").FullConnectionString(),
              "DSN=erp;PWD={a;b}}c{};");
    EXPECT_EQ(config.sessionLevel, 600);
    EXPECT_EQ(config.isAdmin, 0);
    EXPECT_EQ(config.databaseKind, 12);
    EXPECT_EQ(config.valueLists.at("SKMaterial.VATCtgr"), "Α,Β");
    // Giving one value list replaces that list only; the others keep their defaults.
    EXPECT_EQ(config.valueLists.at("TradePerson.TaxCat"), StandinConfig::DefaultValueLists().at("TradePerson.TaxCat"));
    EXPECT_EQ(config.selectedKeys, "select aa from material where aa>100");
    EXPECT_EQ(config.selectedCount, 3);
}

TEST(StandinConfigFile, DefaultsDescribeAnAdministratorOnMariaDbInOracleMode) {
    const StandinConfig config;
    EXPECT_EQ(config.databaseKind, 30);
    EXPECT_NE(config.isAdmin, 0);
    EXPECT_GT(config.sessionLevel, 502);
    // At least twelve tax categories: the presets use positions 5, 10 and 11.
    const std::string& list = config.valueLists.at("TradePerson.TaxCat");
    // Names are counted by their commas, so twelve names need at least eleven commas.
    EXPECT_GE(std::count(list.begin(), list.end(), ',') + 1, 12);
}

TEST(StandinConfigFile, RefusesWhatItCannotRead) {
    EXPECT_THROW(ParseStandinConfig("colour = blue\n"), std::runtime_error);
    EXPECT_THROW(ParseStandinConfig("session_level = high\n"), std::runtime_error);
    // 70000 is a well-formed number, so this refusal is about range and not about syntax.
    EXPECT_THROW(ParseStandinConfig("is_admin = 70000\n"), std::runtime_error);
    EXPECT_THROW(ParseStandinConfig("just a line\n"), std::runtime_error);
    EXPECT_THROW(ReadStandinConfig("/nonexistent/standin.conf"), std::runtime_error);
}

}  // namespace
}  // namespace qor::standin
