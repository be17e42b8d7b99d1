// The companion reads JSON under two faces, the tree of a journal line and
// the pull reader of a snapshot. Each text of one table goes through both,
// and both must take it or both refuse it: what one lets pass the other
// would otherwise read differently, or not at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/json_pull.h"
#include "json/json_text.h"
#include "json/json_tokenizer.h"
#include "json/json_value.h"
#include "support/json_faces.h"

namespace qor::qorvat {
namespace {

// One row of the table. The name becomes the tail of the test's name, so it must be unique in the
// table and hold only letters, digits and underscores. The text is a std::string because a row may
// hold a NUL byte, as "[1]\0" with its length of 4 does.
struct JsonCase {
    const char* name;
    std::string text;
    bool accepted;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of JsonCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }

using qor::testing::PullTakes;
using qor::testing::TreeTakes;

// Repeats open depth times, then inner, then close depth times: Nested(2, "[", "1", "]") gives
// [[1]]. An empty close leaves the levels open. Inner may add a level of its own, so 63 objects
// around {} make 64 levels and 64 make 65.
std::string Nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// Holds no state and gives the TEST_P bodies their parameter. The plain TESTs further down share
// the suite's name but derive from ::testing::Test, so they have no GetParam.
class JsonReading : public ::testing::TestWithParam<JsonCase> {};

// Each face is held to the row's own verdict and not to the other face, so two readers that go
// wrong in the same way still fail.
TEST_P(JsonReading, BothFacesTakeOnlyStrictJson) {
    const JsonCase& c = GetParam();
    EXPECT_EQ(TreeTakes(c.text), c.accepted) << "the tree, on " << c.text.substr(0, 80);
    EXPECT_EQ(PullTakes(c.text), c.accepted) << "the pull reader, on " << c.text.substr(0, 80);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonReading,
    ::testing::Values(
        // Strings and their escapes.
        JsonCase{"Escapes", R"(["\u00e9\u03a6\uD83D\uDE00\u0000\/\b\f\n\r\t\"\\"])", true},
        JsonCase{"Utf8AsItStands", "[\"Αθήνα \xF0\x9F\x98\x80 \xE2\x80\xA8 \x7F\"]", true},
        JsonCase{"ShortEscape", R"(["\u12"])", false},
        JsonCase{"EscapeCutAtTheEnd", R"(["\u00)", false},
        JsonCase{"EscapeWithASign", R"(["\u+123"])", false},
        JsonCase{"EscapeWithBlanks", R"(["\u 123"])", false},
        JsonCase{"EscapeWithHexPrefix", R"(["\u0x12"])", false},
        JsonCase{"EscapeNotHex", R"(["\u00g0"])", false},
        JsonCase{"UnknownEscape", R"(["\x41"])", false},
        JsonCase{"UpperCaseEscapeLetter", R"(["\N"])", false},
        JsonCase{"BackslashAtTheEnd", "[\"\\", false},
        JsonCase{"OpenString", "[\"abc", false},
        JsonCase{"LoneHighSurrogate", R"(["\ud800"])", false},
        JsonCase{"HighSurrogateThenText", R"(["\ud800x"])", false},
        JsonCase{"HighSurrogateThenOtherEscape", R"(["\ud800\n"])", false},
        JsonCase{"TwoHighSurrogates", R"(["\ud800\ud800"])", false},
        JsonCase{"HighSurrogateThenPlainCharacter", R"(["\ud800\u0041"])", false},
        JsonCase{"LoneLowSurrogate", R"(["\udc00"])", false},
        JsonCase{"LowSurrogateOfAByte", R"(["\udcc1x"])", false},
        JsonCase{"LowThenHighSurrogate", R"(["\udc00\ud800"])", false},
        JsonCase{"SurrogateAsAName", R"({"\udcff":1})", false},
        JsonCase{"BytesThatAreNoUtf8", "[\"\xff\"]", false},
        JsonCase{"LegacyCodePage", "[\"\xC1\xE8\xE7\xED\xE1\"]", false},
        JsonCase{"Utf8CutShort", "[\"\xE2\x82\"]", false},
        JsonCase{"Utf8CutByTheEnd", "[\"\xE2\x82", false},
        JsonCase{"EncodedSurrogate", "[\"\xed\xa0\x80\"]", false},
        JsonCase{"OverlongSlash", "[\"\xc0\xaf\"]", false},
        JsonCase{"OverlongThreeBytes", "[\"\xe0\x80\xaf\"]", false},
        JsonCase{"PastTheLastCodePoint", "[\"\xF4\x90\x80\x80\"]", false},
        JsonCase{"StrayContinuation", "[\"a\x80\"]", false},
        JsonCase{"NoUtf8InAName", "{\"\xff\":1}", false},
        JsonCase{"NoUtf8OutsideAString", "[1,\xff]", false},
        JsonCase{"RawControl", "[\"a\x01\"]", false},
        JsonCase{"RawTab", "[\"a\tb\"]", false},
        JsonCase{"RawNewline", "[\"a\nb\"]", false},
        JsonCase{"RawNul", std::string("[\"a\0b\"]", 6), false},
        JsonCase{"SingleQuotes", "['a']", false},
        // Numbers: JSON's own form, within a double's range.
        JsonCase{"Numbers", "[0, -0, 12.5, -1e5, 2E+3, 4e-2, 1e308, -0.0e-0, 9223372036854775808]", true},
        JsonCase{"Nan", "[nan]", false},
        JsonCase{"NaN", "[NaN]", false},
        JsonCase{"Infinity", "[Infinity]", false},
        JsonCase{"MinusInfinity", "[-Infinity]", false},
        JsonCase{"Hex", "[0x1F]", false},
        JsonCase{"LeadingZero", "[012]", false},
        JsonCase{"NegativeLeadingZero", "[-01]", false},
        JsonCase{"LeadingZeros", "[00]", false},
        JsonCase{"LeadingPlus", "[+1]", false},
        JsonCase{"LeadingPoint", "[.5]", false},
        JsonCase{"TrailingPoint", "[1.]", false},
        JsonCase{"BareMinus", "[-]", false},
        JsonCase{"DoubleMinus", "[--1]", false},
        JsonCase{"EmptyExponent", "[1e]", false},
        JsonCase{"SignedEmptyExponent", "[1e+]", false},
        JsonCase{"BareExponent", "[e5]", false},
        JsonCase{"PointInExponent", "[1e2.5]", false},
        JsonCase{"SumOfNumbers", "[1+2]", false},
        JsonCase{"OutOfRange", "[1e999]", false},
        JsonCase{"OutOfRangeSkipped", "{\"later\":-1e999}", false},
        // Words.
        JsonCase{"Words", "[true,false,null]", true},
        JsonCase{"WordCutShort", "[nul]", false},
        JsonCase{"WordInCapitals", "[True]", false},
        JsonCase{"WordRunOn", "[truex]", false},
        JsonCase{"Undefined", "[undefined]", false},
        // Arrays and objects.
        JsonCase{"EmptyOnes", "[[],{},[{}],{\"a\":[]}]", true},
        JsonCase{"Blanks", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n", true},
        JsonCase{"TrailingCommaInAnArray", "[1,]", false},
        JsonCase{"TrailingCommaInAnObject", "{\"a\":1,}", false},
        JsonCase{"LeadingComma", "[,1]", false},
        JsonCase{"OnlyAComma", "[,]", false},
        JsonCase{"TwoCommas", "[1,,2]", false},
        JsonCase{"NoComma", "[1 2]", false},
        JsonCase{"NoCommaBetweenFields", "{\"a\":1 \"b\":2}", false},
        JsonCase{"NoColon", "{\"a\" 1}", false},
        JsonCase{"NoValue", "{\"a\":}", false},
        JsonCase{"NameIsNoString", "{1:2}", false},
        JsonCase{"BareName", "{a:1}", false},
        JsonCase{"ArrayClosedAsObject", "[1}", false},
        JsonCase{"ObjectClosedAsArray", "{\"a\":1]", false},
        JsonCase{"NeverClosed", "[1,[2", false},
        JsonCase{"ClosedTwice", "[1]]", false},
        JsonCase{"RepeatedKey", "{\"a\":1,\"a\":2}", false},
        JsonCase{"RepeatedKeyDeepIn", "[{\"x\":{\"a\":1,\"b\":2,\"a\":3}}]", false},
        JsonCase{"RepeatedKeyByEscape", R"({"a":1,"\u0061":2})", false},
        JsonCase{"SameKeyInTwoObjects", "[{\"a\":1},{\"a\":2}]", true},
        JsonCase{"SameKeyNested", "{\"a\":{\"a\":1}}", true},
        // One value, and nothing after it but blanks.
        JsonCase{"OneNumber", "0", true},
        JsonCase{"OneString", "\"x\"", true},
        JsonCase{"OneNull", " null ", true},
        JsonCase{"Nothing", "", false},
        JsonCase{"OnlyBlanks", " \n", false},
        JsonCase{"TwoValues", "1 2", false},
        JsonCase{"TwoObjects", "{}{}", false},
        JsonCase{"TextAfterTheValue", "[1]x", false},
        JsonCase{"NulAfterTheValue", std::string("[1]\0", 4), false},
        JsonCase{"ByteOrderMark", "\xEF\xBB\xBF[1]", false},
        JsonCase{"FormFeedIsNoBlank", "\f[1]", false},
        JsonCase{"NoBreakSpaceIsNoBlank", "[1,\xC2\xA0" "2]", false},
        JsonCase{"Comment", "[1 /* one */]", false},
        // The bound on depth, for arrays and objects alike.
        JsonCase{"NestedToTheBound", Nested(64, "[", "", "]"), true},
        JsonCase{"ValueAtTheBound", Nested(64, "[", "1", "]"), true},
        JsonCase{"NestedPastTheBound", Nested(65, "[", "", "]"), false},
        JsonCase{"ObjectsToTheBound", Nested(63, "{\"a\":", "{}", "}"), true},
        JsonCase{"ObjectsPastTheBound", Nested(64, "{\"a\":", "{}", "}"), false},
        JsonCase{"FarTooDeep", Nested(200000, "[", "", "]"), false},
        JsonCase{"FarTooDeepAndOpen", Nested(200000, "{\"a\":[", "", ""), false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a string stands for, the same through both faces.
// Every token with what it holds, then how the text ends: "end" or the refusal.
std::string TokensOf(JsonTokenizer& in) {
    // Declared outside the try, so the tokens taken before a refusal stay in the result. Two
    // readers that refuse in the same words but after different tokens then still compare unequal.
    std::string out;
    try {
        for (;;) {
            const JsonToken token = in.Take();
            out += std::to_string(static_cast<int>(token));
            if (token == JsonToken::Name || token == JsonToken::String) out += "'" + in.text() + "'";
            if (token == JsonToken::Number) out += "#" + std::string(in.numberText());
            out += " ";
            if (token == JsonToken::End) return out + "end";
        }
    } catch (const std::runtime_error& refused) {
        return out + refused.what();
    }
}

// A file is read a window at a time: a window may end inside any token,
// inside an escape or a character's bytes, and the reader must read on
// across it to the same tokens and the same refusal at the same offset.
TEST_P(JsonReading, AStreamReadInSmallPiecesReadsAsTheWholeText) {
    const JsonCase& c = GetParam();
    JsonTokenizer whole(c.text);
    // The text read in one piece is the yardstick, so refused rows are compared too, down to the
    // wording of the refusal.
    const std::string expected = TokensOf(whole);
    for (const std::size_t piece : {1, 2, 3, 7, 64}) {
        std::istringstream source(c.text);
        std::string passed;
        // The callback gathers the bytes the tokenizer hands on; joined in order, they must give
        // back the source of a text read to its end.
        JsonTokenizer stream(source, [&passed](std::string_view bytes) { passed += bytes; }, piece);
        EXPECT_EQ(TokensOf(stream), expected) << "in pieces of " << piece;
        // Only a text read to its end has handed on every byte.
        if (c.accepted) {
            EXPECT_EQ(passed, c.text) << "in pieces of " << piece;
        }
    }
}

TEST(JsonReading, BothFacesDecodeAStringAlike) {
    const std::vector<std::pair<std::string, std::string>> strings{
        {R"("\u00e9\u03A6")", "é\u03a6"},
        {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {R"("a\u0000b")", std::string("a\0b", 3)},
        {R"("\/\b\f\n\r\t\"\\")", "/\b\f\n\r\t\"\\"},
        {"\"Αθήνα\"", "Αθήνα"},
        {R"("")", ""},
    };
    for (const auto& [json, text] : strings) {
        EXPECT_EQ(ParseJson(json).text(), text) << json;
        JsonPull in(json);
        EXPECT_EQ(in.String(), text) << json;
        // End refuses a text that is not finished, so getting past it shows that String took the
        // whole value, closing quote included.
        in.End();
    }
}

// The pull reader's whole numbers stay exact to the last one int64_t holds.
TEST(JsonReading, AWholeNumberIsExactOrRefused) {
    // nullopt marks a row that must throw. INT64_MIN is there because its magnitude is one more
    // than INT64_MAX, so reading the digits first and negating afterwards would overflow. 1.0 and
    // 1e2 are sound JSON and whole in value, yet their form is refused.
    const std::vector<std::pair<std::string, std::optional<int64_t>>> numbers{
        {"0", 0},
        {"-0", 0},
        {"-17", -17},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9007199254740993", 9007199254740993},  // past a double's exact integers
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"1.0", std::nullopt},
        {"1e2", std::nullopt},
        {"007", std::nullopt},
        {"\"1\"", std::nullopt},
        {"null", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& [json, number] : numbers) {
        JsonPull in(json);
        // Tests whether a number is expected and not its value, so the rows for 0 and -0 take this
        // branch too.
        if (number) {
            EXPECT_EQ(in.WholeNumber(), *number) << json;
        } else {
            EXPECT_THROW(in.WholeNumber(), std::runtime_error) << json;
        }
    }
    JsonPull none("null");
    EXPECT_EQ(none.WholeNumberOrNull(), std::nullopt);
}

// A text as the snapshot writes it comes back byte for byte, and only the
// writer's own forms are read as one.
TEST(JsonReading, ATextOrItsBytesComeBackWhole) {
    // Both kinds of text: those that are well-formed UTF-8 and are written as a JSON string, and
    // those that are not and are written as hex in a bytes object. The last holds a NUL as well as
    // a bad byte, hence the length of 3.
    const std::vector<std::string> texts{
        "", "plain", "Αθήνα \xF0\x9F\x98\x80", "quote \" and \\ and \n\t\x01\x1f",
        "\xC1\xE8\xE7\xED\xE1",   // Windows-1253
        "\xCE",                   // a character cut short
        "\xED\xA0\x80",           // a surrogate written as UTF-8
        "\xC0\xAF",               // an overlong '/'
        std::string("a\0\xff", 3),
    };
    for (const std::string& text : texts) {
        const std::string json = JsonTextOrBytes(text);
        EXPECT_TRUE(IsWellFormedUtf8(json)) << json;
        JsonPull in(json);
        EXPECT_EQ(in.TextOrNull(), std::optional<std::string>(text)) << json;
        in.End();
        const JsonValue tree = ParseJson(json);
        // The tree shows which form the writer chose: a string exactly when the text was
        // well-formed.
        EXPECT_EQ(tree.isText(), IsWellFormedUtf8(text)) << json;
        if (tree.isText()) {
            EXPECT_EQ(tree.text(), text);
        }
    }
    // Two lower-case hex digits for each byte: 0xC1 gives c1, and 'x', which is 0x78, gives 78.
    EXPECT_EQ(JsonTextOrBytes("\xC1x"), "{\"bytes\":\"c178\"}");
}

TEST(JsonReading, OnlyNullAStringOrItsBytesAreAText) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> taken{
        {"null", std::nullopt},
        {"\"x\"", "x"},
        {R"({"bytes":"c178"})", "\xC1x"},
        {R"( { "bytes" : "" } )", ""},
    };
    for (const auto& [json, text] : taken) {
        JsonPull in(json);
        EXPECT_EQ(in.TextOrNull(), text) << json;
        // Passes only if TextOrNull has also taken the closing brace of the bytes object.
        EXPECT_NO_THROW(in.End()) << json;
    }
    // The rows break the rules of the bytes form in turn: lower-case digits, an even count of
    // them, nothing before or between them, a string as the value, and bytes as the sole field,
    // whether the extra one comes after or before. The last three are sound JSON of a kind that is
    // no text.
    for (const std::string json :
         {R"({"bytes":"C178"})", R"({"bytes":"c17"})", R"({"bytes":"c1 8"})", R"({"bytes":"0xc1"})",
          R"({"bytes":"zz"})", R"({"bytes":null})", R"({"bytes":193})", R"({"bytes":["c1"]})", R"({"bytes":"c1","more":1})",
          R"({"more":1,"bytes":"c1"})", R"({"text":"c1"})", R"({})", R"(["x"])", "1", "true"}) {
        JsonPull in(json);
        EXPECT_THROW(in.TextOrNull(), std::runtime_error) << json;
    }
}

// The pull reader's caller reads what the text holds, or is told it does not.
TEST(JsonReading, ThePullReaderHoldsItsCallerToTheText) {
    // The whole chain of calls runs inside EXPECT_THROW, which cannot tell which of them threw. So
    // in each row below the calls before the last must be right for the text, and the last the
    // wrong one.
    const auto refused = [](const std::string& json, auto read) {
        JsonPull in(json);
        EXPECT_THROW(read(in), std::runtime_error) << json;
    };
    std::string name;
    refused(R"({"a":[1]})", [&](JsonPull& in) { in.BeginObject(), in.NextField(name), in.NextField(name); });
    refused(R"({"a":1})", [&](JsonPull& in) { in.BeginObject(), in.NextItem(); });
    refused(R"([1])", [&](JsonPull& in) { in.BeginArray(), in.NextField(name); });
    refused(R"([1])", [&](JsonPull& in) { in.NextItem(); });
    refused(R"([1])", [&](JsonPull& in) { in.BeginObject(); });
    refused(R"({})", [&](JsonPull& in) { in.BeginArray(); });
    refused(R"([1])", [&](JsonPull& in) { in.BeginArray(), in.End(); });
    // NextItem finds no item in the empty array, so there is no value for Skip to pass.
    refused(R"([])", [&](JsonPull& in) { in.BeginArray(), in.NextItem(), in.Skip(); });
    // No NextField came first, so the reader stands at a name and not at a value.
    refused(R"({"a":1})", [&](JsonPull& in) { in.BeginObject(), in.Skip(); });

    JsonPull in(R"({"a":[1,{"b":null}],"c":"d"})");
    in.BeginObject();
    ASSERT_TRUE(in.NextField(name));
    EXPECT_EQ(name, "a");
    // Skip passes the whole array with the object inside it. The next field is therefore "c" and
    // not the inner "b".
    in.Skip();
    ASSERT_TRUE(in.NextField(name));
    EXPECT_EQ(name, "c");
    EXPECT_EQ(in.String(), "d");
    EXPECT_FALSE(in.NextField(name));
    in.End();
}

}  // namespace
}  // namespace qor::qorvat
