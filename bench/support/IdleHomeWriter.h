#pragma once

#include <filesystem>

namespace orvane::bench {

// Writes the data folder of a long-time user, the one the idle cost was measured on: a usage cache
// of a million rows of Claude Code responses of which a tenth are today's, and one hook state file
// per session, since Claude Code leaves one behind for every session it ran.
struct IdleHomeWriter
{
    static constexpr int sessions = 5'000;
    static constexpr int rows = 1'000'000;
    static constexpr int rowsToday = 100'000;

    // The cache goes to dataHome/orvane/usage-v2.sqlite, the hook states to dataHome/orvane/Runtime/claude.
    static void write(const std::filesystem::path& home, const std::filesystem::path& dataHome);
};

} // namespace orvane::bench
