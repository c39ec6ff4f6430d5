/*
 * Checks how XSettings::parse turns the bytes of a settings property into integers and strings,
 * and what the theme and animation answers make of them. Valid bytes come from a test encoder or
 * are spelt out by hand, and malformed ones are a valid property with one part altered. A single
 * bad part makes parse return nothing at all.
 */
#include "platform/x11/XSettings.h"

#include "support/XSettingsOwner.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::xsettingsBytes;

// The names are 20, 19, 13 and 12 bytes long, so some need padding to a multiple of four and some
// do not. The negative integer checks that the sign survives.
XSettings sample()
{
    XSettings settings;
    settings.integers = {{"Gtk/EnableAnimations", 0}, {"Net/DoubleClickTime", -400}};
    settings.strings = {{"Net/ThemeName", "Adwaita-dark"}, {"Gtk/FontName", "Cantarell 11"}};
    return settings;
}

TEST(XSettingsTest, ReadsBothByteOrders)
{
    for (const bool bigEndian : {false, true}) {
        const auto parsed = XSettings::parse(xsettingsBytes(sample(), bigEndian, 7));
        ASSERT_TRUE(parsed) << bigEndian;
        EXPECT_EQ(*parsed, sample()) << bigEndian;
        EXPECT_EQ(parsed->darkTheme(), true);
        EXPECT_EQ(parsed->animationsEnabled(), false);
    }
}

TEST(XSettingsTest, SkipsColoursAndAcceptsAMissingFinalPad)
{
    // One colour setting "C" then the string setting "T" = "ab", its final padding cut off.
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, at which a plain C string would end.
    const std::string bytes = "\0\0\0\0\0\0\0\0\2\0\0\0"s // header: little endian, serial 0, two settings
        + "\2\0\1\0C\0\0\0\0\0\0\0"s // colour "C", last changed at 0
        + "\1\0\2\0\3\0\4\0"s // its red, green, blue and alpha
        + "\1\0\1\0T\0\0\0\0\0\0\0"s // string "T", last changed at 0
        + "\2\0\0\0ab"s;
    const auto parsed = XSettings::parse(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->integers.empty());
    // The value is two bytes long and would take two more as padding. It is reached only if the
    // colour's eight bytes were skipped correctly.
    EXPECT_EQ(parsed->strings, (std::map<std::string, std::string, std::less<>> {{"T", "ab"}}));
}

TEST(XSettingsTest, RejectsMalformedProperties)
{
    const auto good = xsettingsBytes(sample());
    std::string badOrder = good;
    badOrder[0] = 'l';
    std::string longCount = good;
    // The count starts at byte 8 and the sample has four settings, so raising it sends the parser
    // past the last one.
    longCount[8] = 5;
    std::string longName = good;
    longName[14] = '\xff'; // the first name's length, low byte
    longName[15] = '\xff';
    std::string unknownType = good;
    // The first setting follows the 12-byte header and begins with its type; 0, 1 and 2 are the
    // known ones.
    unknownType[12] = 3;
    // The last case cuts six bytes because up to three could be mere padding, which may be
    // missing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"header cut short", good.substr(0, 10)},
        {"unknown byte order", badOrder},
        {"more settings than data", longCount},
        {"a name past the end", longName},
        {"an unknown type", unknownType},
        {"the last value cut short", good.substr(0, good.size() - 6)},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(XSettings::parse(bytes), std::nullopt) << name;
    }
}

TEST(XSettingsTest, ADarkThemeEndsInDarkInAnyCase)
{
    // Only the end of the name counts, so "Dark-Ocean" is light. An empty name is an answer too,
    // unlike a missing one, which gives nothing.
    const std::vector<std::pair<std::string, bool>> themes
        = {{"Adwaita-dark", true}, {"Yaru-Dark", true},   {"HighContrastDARK", true},
           {"Adwaita", false},     {"Dark-Ocean", false}, {"", false}};
    for (const auto& [theme, dark] : themes) {
        XSettings settings;
        settings.strings["Net/ThemeName"] = theme;
        EXPECT_EQ(settings.darkTheme(), dark) << theme;
    }
    EXPECT_EQ(XSettings().darkTheme(), std::nullopt);
    EXPECT_EQ(XSettings().animationsEnabled(), std::nullopt);
}

} // namespace
} // namespace orvane
