#include "agents/ImmutableUri.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ImmutableUriTest, EscapesEveryByteButTheUnreservedOnesAndSlashes)
{
    const struct
    {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/home/ada/.local/share/opencode/opencode.db", "file:/home/ada/.local/share/opencode/opencode.db?immutable=1"},
        {"/Az09-._~/state.vscdb", "file:/Az09-._~/state.vscdb?immutable=1"},
        // What would end the path, or be decoded as an escape, or be read as part of the URI.
        {"/a b/c?d#e%41.db", "file:/a%20b/c%3Fd%23e%2541.db?immutable=1"},
        {"/a&b=c+d;e:f@g,h", "file:/a%26b%3Dc%2Bd%3Be%3Af%40g%2Ch?immutable=1"},
        // UTF-8, and any other byte above 127.
        {"/Ün\xE9", "file:/%C3%9Cn%E9?immutable=1"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(immutableUri(test.path), test.uri) << test.path;
    }
}

} // namespace
} // namespace orvane
