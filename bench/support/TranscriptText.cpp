/*
 * Builds transcript text of a wanted size by repeating the fixture lines, which are read from disk
 * once and kept, and renaming the message ids in each copy.
 */
#include "support/TranscriptText.h"

#include "support/TemporaryFolder.h"

#include <filesystem>

namespace orvane::bench {
namespace {

const std::string& fixtureLines()
{
    static const std::string lines = [] {
        std::string text;
        const auto root = std::filesystem::path(ORVANE_FIXTURES) / "claude/projects";
        for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
            if (item.path().extension() == ".jsonl") {
                text += testing::readFile(item.path());
            }
        }
        return text;
    }();
    return lines;
}

} // namespace

std::string claudeTranscriptText(std::size_t size, const std::string& tag)
{
    constexpr std::string_view placeholder = "msg_mock_";
    std::string result;
    // Whole copies are appended, so the result can run past size; a size of 0 gives an empty text.
    for (int round = 0; result.size() < size; ++round) {
        std::string copy = fixtureLines();
        const std::string fresh = "msg_" + tag + std::to_string(round) + "_";
        for (auto at = copy.find(placeholder); at != std::string::npos; at = copy.find(placeholder, at)) {
            copy.replace(at, placeholder.size(), fresh);
            // Going on behind the new id keeps the search from matching inside it; with tag "a",
            // round 0 writes msg_a0_.
            at += fresh.size();
        }
        result += copy;
    }
    return result;
}

} // namespace orvane::bench
