#include "agents/UuidText.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(UuidTextTest, AcceptsTheHyphenatedHexFormInEitherCase)
{
    EXPECT_TRUE(isUuidText("aaaaaaaa-0000-4000-8000-00000000000f"));
    EXPECT_TRUE(isUuidText("AAAAAAAA-0000-4000-8000-00000000000F"));
    for (const char* text : {"", "aaaaaaaa00004000800000000000000f", "aaaaaaaa-0000-4000-8000-00000000000g",
                             "{aaaaaaaa-0000-4000-8000-00000000000f}", "aaaaaaaa-0000-4000-8000-00000000000f0",
                             "aaaaaaa-00000-4000-8000-00000000000f"}) {
        EXPECT_FALSE(isUuidText(text)) << text;
    }
}

} // namespace
} // namespace orvane
