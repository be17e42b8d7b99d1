// The one password scrubber of the journal and the companion: every form of
// a PWD= or PASSWORD= value is hidden whole, and nothing else changes.
#include <gtest/gtest.h>

#include "journal/password_scrub.h"

namespace qor::journal {
namespace {

// The name becomes part of the GoogleTest test name, so it must be unique within the suite and
// made of letters and digits.
struct ScrubCase {
    const char* name;
    std::string text;
    std::string scrubbed;
};

void PrintTo(const ScrubCase& c, std::ostream* os) { *os << c.name; }

class PasswordScrubbing : public ::testing::TestWithParam<ScrubCase> {};

// Comparing the whole text catches a leak and an unwanted change alike. A key counts only where no
// ASCII letter, digit or underscore stands before it: OLDPWD=x is left alone, while PWD right
// after a Greek word or an equals sign is still a key.
TEST_P(PasswordScrubbing, HidesTheWholeValueAndNothingElse) {
    EXPECT_EQ(ScrubPasswords(GetParam().text), GetParam().scrubbed);
}

// A braced or quoted value ends at its closing mark, and a doubled closing mark belongs to the
// value: in "PWD={a}}};Uid=x" the first two braces after the a are one character and the third
// ends the value. Without a closing mark the value runs to the end of the line. A bare value runs
// to the next semicolon or line end, so blanks, quotes and brackets go with it: "(PWD=x);" becomes
// "(PWD=***;". An empty value stays as it is, with no stars added.
INSTANTIATE_TEST_SUITE_P(
    Forms, PasswordScrubbing,
    ::testing::Values(
        ScrubCase{"InAConnectionString", "[MariaDB] DSN=erp;UID=admin;PWD=s3cr3t;SERVER=db",
                  "[MariaDB] DSN=erp;UID=admin;PWD=***;SERVER=db"},
        ScrubCase{"Braced", "Password={a;b}}c};Uid=x", "Password=***;Uid=x"},
        ScrubCase{"BracedClosingBraceTwiceAtTheEnd", "PWD={a}}};Uid=x", "PWD=***;Uid=x"},
        ScrubCase{"BracedNeverClosed", "PWD={a;b\r\nnext", "PWD=***\r\nnext"},
        ScrubCase{"AtTheEnd", "uid=x pwd=s3cr3t", "uid=x pwd=***"},
        ScrubCase{"NotAKey", "update t set mypwd=1", "update t set mypwd=1"},
        ScrubCase{"DoubleQuoted", "PASSWORD=\"secret\";UID=x", "PASSWORD=***;UID=x"},
        ScrubCase{"SingleQuoted", "login with PWD='secret' refused", "login with PWD=*** refused"},
        ScrubCase{"DoubledQuoteInsideQuotes", "PWD=\"se\"\"c;r\"\"\";UID=x", "PWD=***;UID=x"},
        ScrubCase{"DoubledSingleQuoteInsideQuotes", "PWD='it''s;x' as given", "PWD=*** as given"},
        ScrubCase{"QuoteNeverClosed", "PWD=\"abc;def\nnext line", "PWD=***\nnext line"},
        ScrubCase{"QuoteInsideABareValue", "name = 'PWD=abc\"' and x", "name = 'PWD=***"},
        ScrubCase{"BlanksInsideABareValue", "PWD=a b c;UID=x", "PWD=***;UID=x"},
        ScrubCase{"BlanksAroundTheEquals", "DSN=erp;Password = a b;UID=sa", "DSN=erp;Password = ***;UID=sa"},
        ScrubCase{"AfterAGreekWord", "ΚωδικόςPWD=secret;UID=x", "ΚωδικόςPWD=***;UID=x"},
        ScrubCase{"InTypographicQuotes", "δόθηκε “PWD=secret” στη σύνδεση\nεπόμενη", "δόθηκε “PWD=***\nεπόμενη"},
        ScrubCase{"InGuillemets", "«Password=s3cr3t»", "«Password=***"},
        ScrubCase{"AfterPunctuation", "(PWD=x);[pwd=y]", "(PWD=***;[pwd=***"},
        ScrubCase{"AfterAnEquals", "ATTR=PWD=x;UID=y", "ATTR=PWD=***;UID=y"},
        ScrubCase{"KeysAfterLettersDigitsOrUnderscore", "OLDPWD=x;PWDX=y;MYPASSWORD=z;_PWD=w;2PWD=v;PWD",
                  "OLDPWD=x;PWDX=y;MYPASSWORD=z;_PWD=w;2PWD=v;PWD"},
        ScrubCase{"KeyWithoutEquals", "PWD is wrong; PASSWORD: x", "PWD is wrong; PASSWORD: x"},
        ScrubCase{"EmptyValue", "DSN=erp;PWD=;UID=sa;PASSWORD=", "DSN=erp;PWD=;UID=sa;PASSWORD="},
        ScrubCase{"SeveralOnALine", "pwd=a;PWD={b};Password='c';PASSWORD=\"d\"", "pwd=***;PWD=***;Password=***;PASSWORD=***"},
        ScrubCase{"OnEachLine", "PWD=a\r\nPWD=b\nPWD=c", "PWD=***\r\nPWD=***\nPWD=***"},
        ScrubCase{"KeyInsideItsOwnValue", "PWD=PWD=x;y", "PWD=***;y"},
        ScrubCase{"BackslashAtTheEnd", "PWD=abc\\", "PWD=***"},
        ScrubCase{"Nothing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::journal
