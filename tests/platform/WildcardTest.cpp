#include "platform/Text.h"
#include "platform/Wildcard.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char16_t *pattern;
    const char16_t *name;
    bool matches;
};

class WildcardTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(WildcardTest, MatchesWholeNameWithoutRegardToCase)
{
    const Case &c = GetParam();
    EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.matches)
        << platform::toUtf8(c.pattern) << " vs " << platform::toUtf8(c.name);
}

INSTANTIATE_TEST_SUITE_P(Table, WildcardTest, ::testing::Values(
    Case{u"*.GAU", u"Compass.gau", true},
    Case{u"*.GAU", u"RADIO.GAU", true},
    Case{u"*.GAU", u"Clock.Gau", true},
    Case{u"*.GAU", u"Clock.GAUX", false},      // the whole name, not a prefix
    Case{u"*.GAU", u"x.GAU.bak", false},
    Case{u"*.GAU", u".GAU", true},
    Case{u"*.*", u"README", true},             // every name, dotted or not
    Case{u"*.*", u"a.b.c", true},
    Case{u"*", u"anything at all", true},
    Case{u"", u"empty pattern", true},
    Case{u"panel.cfg", u"PANEL.CFG", true},
    Case{u"panel.cfg", u"Panel.cfg", true},
    Case{u"panel.cfg", u"panel.cfg.old", false},
    Case{u"panel.cfg", u"xpanel.cfg", false},
    Case{u"gauges", u"GAUGES", true},
    Case{u"?lock.gau", u"Clock.GAU", true},
    Case{u"?lock.gau", u"lock.GAU", false},    // '?' is exactly one character
    Case{u"c*k*.g?u", u"Clock.gau", true},
    Case{u"c*k*.g?u", u"Clack.GXU", true},
    Case{u"c*k*.g?u", u"Clack.GU", false},
    Case{u"a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    Case{u"*.", u"name.", true},
    Case{u"éclair.gau", u"ÉCLAIR.GAU", true},  // Unicode case, not just ASCII
    Case{u"straße", u"STRASSE", false},        // one character to one, as Windows: ß stays ß
    Case{u"straße", u"STRAßE", true},
    Case{u"ıdot.gau", u"IDOT.GAU", false},     // nothing outside ASCII maps into ASCII: ı stays
    Case{u"ſ.gau", u"S.GAU", false},           // and so does ſ
    Case{u"?", u".", true},
    Case{u"?", u"..", false}));

TEST(WildcardUpperTest, TakesUpperFormsAsTheyAre)
{
    EXPECT_TRUE(platform::wildcardMatchUpper(u"*.GAU", u"CLOCK.GAU"));
    EXPECT_FALSE(platform::wildcardMatchUpper(u"*.GAU", u"clock.gau"));
}

} // namespace
