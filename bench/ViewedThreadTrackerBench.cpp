#include "host/ViewedThreadTracker.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <fstream>

namespace orvane {
namespace {

// An app log folder with one main-process log of about the given size: mostly ordinary lines, one
// sidebar line in a hundred.
class LogFolder
{
public:
    explicit LogFolder(std::size_t bytes)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").native();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder / "logs/2026/01/02");
        std::ofstream log(folder / "logs/2026/01/02/codex-desktop-4242-t0-1.log", std::ios::binary);
        for (std::size_t written = 0, line = 0; written < bytes; ++line) {
            const std::string text = line % 100 == 0
                ? "2026-01-02T10:00:00.000Z info [electron-main] IAB_LIFECYCLE received browser sidebar owner sync "
                  "ownerRoutePath=/local/019b2c3d-4e5f-7a8b-9c0d-1e2f3a4b5c6d ownerWebContentsId=7\n"
                : "2026-01-02T10:00:00.000Z info [renderer] statsig: evaluated gate codex_sidebar_v2 in 0.4ms\n";
            log << text;
            written += text.size();
        }
    }
    ~LogFolder() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// What a first follow costs when the app has been running a while.
void BM_FirstReadOfALog(benchmark::State& state)
{
    const LogFolder logs(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ViewedThreadTracker tracker(logs.folder / "codex", logs.folder / "logs");
        benchmark::DoNotOptimize(tracker.update(4242, std::nullopt, false));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FirstReadOfALog)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// The once-a-second follow with nothing new in the logs, answered from the context cache.
void BM_FollowWithoutNews(benchmark::State& state)
{
    const LogFolder logs(1 << 20);
    ViewedThreadTracker tracker(logs.folder / "codex", logs.folder / "logs");
    tracker.update(4242, std::nullopt, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.update(4242, std::nullopt, false));
    }
}
BENCHMARK(BM_FollowWithoutNews);

} // namespace
} // namespace orvane
