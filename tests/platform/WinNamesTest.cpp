#include "platform/WinNames.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct NameCase
{
    const char *name;
    QString text;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

const NameCase kNames[] = {
    {"Empty", QString()},
    {"Lower", u"clock.gau"_s},
    {"Upper", u"CLOCK.GAU"_s},
    {"Mixed", u"Alt_Main 2.Gau"_s},
    {"PunctuationAroundLetters", u"`a{z}@[Z]~"_s},
    {"SharpS", u"stra\u00dfe"_s},
    {"AccentAfterLower", u"caf\u00e9"_s},
    {"AccentBeforeLower", u"\u00e9t\u00e9"_s},
    {"UpperThenGreek", u"ABC\u03b1"_s},
    {"DotlessI", u"\u0131nfo"_s},
    {"SurrogatePair", u"x\U0001d41a"_s},
    {"LoneSurrogate", QStringLiteral("a") + QChar(0xd800)},
};

class UpperName : public testing::TestWithParam<NameCase>
{
};

TEST_P(UpperName, IsTheFullUnicodeUpperCase)
{
    const QString &text = GetParam().text;
    EXPECT_EQ(platform::upperName(text), text.toUpper());
    EXPECT_EQ(platform::upperName(QStringView(text)), text.toUpper());
}

INSTANTIATE_TEST_SUITE_P(Cases, UpperName, testing::ValuesIn(kNames));

TEST(UpperName, NameAlreadyUpperIsShared)
{
    const QString name = u"CLOCK.GAU"_s;
    EXPECT_EQ(platform::upperName(name).constData(), name.constData());
}

TEST(CodeUnitLess, OrdersByUtf16CodeUnits)
{
    std::vector<QString> texts;
    for (const NameCase &c : kNames)
        texts.push_back(c.text);
    texts.push_back(QString(QChar(0xffff)));
    texts.push_back(u"\ue000"_s);
    texts.push_back(u"clock"_s);
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            const bool expected =
                std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(), b.utf16() + b.size());
            EXPECT_EQ(platform::codeUnitLess(a, b), expected) << a.toStdString() << " < " << b.toStdString();
        }
    }
}

TEST(WindowsNameFromHost, AsciiAndUtf8NamesAlike)
{
    EXPECT_EQ(platform::windowsNameFromHost("Clock.GAU"), u"Clock.GAU"_s);
    EXPECT_EQ(platform::windowsNameFromHost("Caf\xC3\xA9.gau"), u"Caf\u00e9.gau"_s);
    EXPECT_EQ(platform::windowsNameFromHost("a:b.gau"), std::nullopt);
    EXPECT_EQ(platform::windowsNameFromHost("a\tb.gau"), std::nullopt);
    EXPECT_EQ(platform::windowsNameFromHost("\xC3\xA9:b.gau"), std::nullopt);
    EXPECT_EQ(platform::windowsNameFromHost("a:\xC3\xA9.gau"), std::nullopt);
    EXPECT_EQ(platform::windowsNameFromHost("bad\xE9.gau"), std::nullopt);
}

} // namespace
