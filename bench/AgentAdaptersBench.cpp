#include "agents/AgentAdapters.h"
#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"
#include "support/TranscriptText.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace orvane {
namespace {

constexpr std::size_t megabyte = 1024 * 1024;

// A home whose ".claude/projects" holds `count` transcripts of `size` bytes each.
struct TranscriptHome
{
    testing::TemporaryFolder home;
    testing::FakePaths paths {home.path()};
    std::filesystem::path imports = paths.supportFolder() / "Imports";

    TranscriptHome(std::size_t count, std::size_t size)
    {
        for (std::size_t index = 0; index < count; ++index) {
            const auto tag = std::to_string(index) + "x";
            home.write(".claude/projects/p" + std::to_string(index % 20) + "/" + tag + ".jsonl",
                       bench::claudeTranscriptText(size, tag));
        }
    }
};

// A first pass after start: every file read and parsed (from the page cache).
void BM_AgentAdaptersColdPass(benchmark::State& state)
{
    const TranscriptHome setting(40, 5 * megabyte);
    std::size_t events = 0;
    for (auto _ : state) {
        AgentAdapters adapters(setting.paths, setting.imports);
        events = adapters.synchronize().events.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 40 * 5 * megabyte));
    state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_AgentAdaptersColdPass)->Unit(benchmark::kMillisecond);

// The pass every two seconds when nothing changed: one attribute read per file.
void BM_AgentAdaptersUnchangedPass(benchmark::State& state)
{
    const TranscriptHome setting(2000, 4096);
    AgentAdapters adapters(setting.paths, setting.imports);
    adapters.synchronize();
    adapters.commit();
    for (auto _ : state) {
        benchmark::DoNotOptimize(adapters.synchronize());
        adapters.commit();
    }
}
BENCHMARK(BM_AgentAdaptersUnchangedPass)->Unit(benchmark::kMillisecond);

// A running session: its 20 MB transcript grew by one line since the last pass, nothing else did.
void BM_AgentAdaptersGrownTranscript(benchmark::State& state)
{
    const TranscriptHome setting(0, 0);
    const auto transcript
        = setting.home.write(".claude/projects/p/live.jsonl", bench::claudeTranscriptText(20 * megabyte));
    const std::string line = bench::claudeTranscriptText(1).substr(0, bench::claudeTranscriptText(1).find('\n') + 1);
    AgentAdapters adapters(setting.paths, setting.imports);
    adapters.synchronize();
    adapters.commit();
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(transcript, std::ios::app) << line;
        state.ResumeTiming();
        benchmark::DoNotOptimize(adapters.synchronize());
        adapters.commit();
    }
}
BENCHMARK(BM_AgentAdaptersGrownTranscript)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
