#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The first bytes of a Codex log line, from which a line too long to parse is still classified, and
// the repair of a whole line the parser refused. One instance is reused for every line, so reading
// a head allocates nothing.
class CodexLineHead
{
public:
    static constexpr std::size_t size = 512;

    // The first `size` bytes of the line as valid UTF-8 (ill-formed or cut sequences become U+FFFD),
    // with every ": " closed up to ":" so that keys written either way are found alike. The view is
    // valid until the next read.
    std::string_view read(std::string_view line);

    // The line with what is not valid text replaced by U+FFFD, for a line the parser refused: ill-formed
    // UTF-8, a surrogate escape without its partner, an unknown escape. What was JSON but for such a
    // text parses once repaired; what was no JSON for any other reason still does not.
    static std::string repaired(std::string_view line);

private:
    // Room for the worst case: every byte replaced by the three bytes of U+FFFD.
    std::array<char, size * 3> text;
};

} // namespace orvane
