#pragma once

#include <cstddef>
#include <string>

namespace orvane::bench {

// At least `size` bytes of the real Claude Code lines of the fixtures, repeated with message ids
// fresh for every round and for every tag, so that no two files share an event.
std::string claudeTranscriptText(std::size_t size, const std::string& tag = {});

} // namespace orvane::bench
