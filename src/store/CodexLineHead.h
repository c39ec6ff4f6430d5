#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The first bytes of a Codex log line, from which a line too long to parse is still classified.
// One instance is reused for every line, so reading a head allocates nothing.
class CodexLineHead
{
public:
    static constexpr std::size_t size = 512;

    // The first `size` bytes of the line as valid UTF-8 (ill-formed or cut sequences become U+FFFD),
    // with every ": " closed up to ":" so that keys written either way are found alike. The view is
    // valid until the next read.
    std::string_view read(std::string_view line);

    // The JSON text that `quoted` starts with (at its opening quote), escapes decoded, for a line the
    // parser refused: what is not valid text (ill-formed UTF-8, a surrogate escape without its
    // partner, an unknown escape) becomes U+FFFD instead of losing the line. None when `quoted` does
    // not start with a quote or ends before the closing one.
    static std::optional<std::string> jsonText(std::string_view quoted);

private:
    // Room for the worst case: every byte replaced by the three bytes of U+FFFD.
    std::array<char, size * 3> text;
};

} // namespace orvane
