// The data and the single passes that bench/compare.sh times from outside, as whole processes:
//   orvane_bench_data codex HOME MEGABYTES      writes a Codex home of about that size
//   orvane_bench_data claude HOME MEGABYTES     writes HOME/.claude/projects of about that size
//   orvane_bench_data claude-pass HOME CACHE    one cold reading pass over HOME and its import
//   orvane_bench_data idle HOME DATA_HOME       a long-time user's cache and hook states (bench/idle-cost.sh)
#include "agents/AgentAdapters.h"
#include "fakes/FakePaths.h"
#include "store/UsageStore.h"
#include "support/CodexHomeWriter.h"
#include "support/IdleHomeWriter.h"
#include "support/TranscriptText.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t megabyte = 1024 * 1024;

// The shape of the homes the targets were set on: 126 Codex logs in 500 MB with lines up to about
// 10 KB (some 30,000 token counts), 98 transcripts in 300 MB.
constexpr int codexFiles = 126;
constexpr std::size_t smallestItem = 100;
constexpr std::size_t largestItem = 10 * 1024;
constexpr int claudeFiles = 98;

void writeClaude(const fs::path& home, std::size_t megabytes)
{
    const std::size_t size = megabytes * megabyte / claudeFiles;
    for (int index = 0; index < claudeFiles; ++index) {
        const auto tag = std::to_string(index) + "x";
        const auto folder = home / ".claude" / "projects" / ("p" + std::to_string(index % 20));
        fs::create_directories(folder);
        const std::string text = bench::claudeTranscriptText(size, tag);
        std::ofstream(folder / (tag + ".jsonl"), std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
}

int claudePass(const fs::path& home, const fs::path& cache)
{
    const testing::FakePaths paths(home);
    AgentAdapters adapters(paths, cache.parent_path() / "Imports");
    UsageStore store(home / ".codex", cache);
    const auto start = std::chrono::steady_clock::now();
    const AgentBatch batch = adapters.synchronize();
    const auto read = std::chrono::steady_clock::now();
    store.importAgents(batch);
    adapters.commit();
    const auto stored = std::chrono::steady_clock::now();
    const auto milliseconds
        = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
    std::printf("events %zu sessions %zu read %.1f ms import %.1f ms\n", batch.events.size(), batch.sessions.size(),
                milliseconds(start, read), milliseconds(read, stored));
    return batch.events.empty() ? EXIT_FAILURE : EXIT_SUCCESS;
}

int usage()
{
    std::fputs("usage: orvane_bench_data codex|claude HOME MEGABYTES | claude-pass HOME CACHE | idle HOME DATA_HOME\n",
               stderr);
    return 2;
}

} // namespace
} // namespace orvane

int main(int argc, char** argv)
{
    using namespace orvane;
    if (argc != 4) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "codex") {
        const std::size_t megabytes = std::stoul(argv[3]);
        bench::CodexHomeWriter(smallestItem, largestItem).write(argv[2], codexFiles, megabytes * megabyte / codexFiles);
        return EXIT_SUCCESS;
    }
    if (command == "claude") {
        writeClaude(argv[2], std::stoul(argv[3]));
        return EXIT_SUCCESS;
    }
    if (command == "claude-pass") {
        return claudePass(argv[2], argv[3]);
    }
    if (command == "idle") {
        bench::IdleHomeWriter::write(argv[2], argv[3]);
        return EXIT_SUCCESS;
    }
    return usage();
}
