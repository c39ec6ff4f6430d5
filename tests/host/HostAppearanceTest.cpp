/*
 * The names light and dark convert to and from the enumeration exactly, while a capital letter, a
 * leading space, "system" or an empty string gives nullopt rather than a default.
 */
#include "host/HostAppearance.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(HostAppearanceTest, RawValuesAreExactAndCaseSensitive)
{
    EXPECT_EQ(HostAppearances::fromRawValue("light"), HostAppearance::light);
    EXPECT_EQ(HostAppearances::fromRawValue("dark"), HostAppearance::dark);
    for (const char* other : {"Dark", "system", "", " dark"}) {
        EXPECT_EQ(HostAppearances::fromRawValue(other), std::nullopt) << other;
    }
    EXPECT_EQ(HostAppearances::rawValue(HostAppearance::light), "light");
    EXPECT_EQ(HostAppearances::rawValue(HostAppearance::dark), "dark");
}

} // namespace
} // namespace orvane
