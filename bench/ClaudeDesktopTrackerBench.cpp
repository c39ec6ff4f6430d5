#include "fakes/FakePaths.h"
#include "host/ClaudeDesktopTracker.h"
#include "support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace orvane {
namespace {

using testing::FakePaths;
using testing::TemporaryFolder;

constexpr std::string_view desktopID = "local_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d4c51";

// A Claude desktop home with one main log of about the given size, one focus line in a hundred,
// and a catalog of twenty sessions, one of them the focused one.
class ClaudeHome
{
public:
    explicit ClaudeHome(std::size_t bytes)
    {
        std::string log;
        for (std::size_t line = 0; log.size() < bytes; ++line) {
            log += line % 100 == 0
                ? "2026-12-18 12:00:00 [info] [CCD] LocalSessions.setFocusedSession: sessionId="
                    + std::string(desktopID) + "\n"
                : "2026-12-18 12:00:00 [info] [CCD] LocalSessions.refresh: 20 sessions, 3 running, took 4ms\n";
        }
        home.write(".config/Claude/logs/main.log", log);
        for (int index = 0; index < 20; ++index) {
            const std::string id = index == 0 ? std::string(desktopID)
                                              : "local_0f2b6c1e-5d4a-4e8b-9c3d-7a1f2e3d" + std::to_string(1000 + index);
            home.write(".config/Claude/claude-code-sessions/" + id + ".json",
                       R"({"sessionId":")" + id + R"(","cliSessionId":"aaaaaaaa-0000-4000-8000-000000000001",)"
                           + R"("lastActivityAt":1700000000000,"cwd":"/home/user/app","title":"A session"})");
        }
    }

    TemporaryFolder home;
    FakePaths paths {home.path()};
};

// The first follow of a desktop window whose log already holds more than the tracker ever reads.
void BM_ClaudeFirstReadOfALargeLog(benchmark::State& state)
{
    const ClaudeHome claude(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ClaudeDesktopTracker tracker(claude.paths);
        benchmark::DoNotOptimize(tracker.update(4242, std::nullopt));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * ClaudeDesktopTracker::window);
}
BENCHMARK(BM_ClaudeFirstReadOfALargeLog)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// The once-a-second follow with nothing new in the log: the catalog is still read for the answer.
void BM_ClaudeFollowWithoutNews(benchmark::State& state)
{
    const ClaudeHome claude(1 << 20);
    ClaudeDesktopTracker tracker(claude.paths);
    tracker.update(4242, std::nullopt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.update(4242, std::nullopt));
    }
}
BENCHMARK(BM_ClaudeFollowWithoutNews)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace orvane
