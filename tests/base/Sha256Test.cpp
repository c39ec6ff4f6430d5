#include "base/Sha256.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(Sha256Test, KnownDigests)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Bytes, not characters: a NUL inside and UTF-8 beyond ASCII count as they are.
        {std::string("a\0b", 3), "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138"},
        {"未记录模型", "849a979eb49a32227d1900626fe4a9cdf93329c7348090d49ae31dd13edd48d7"},
    };
    for (const auto& [bytes, digest] : cases) {
        EXPECT_EQ(Sha256::hex(bytes), digest) << bytes;
    }
}

} // namespace
} // namespace orvane
