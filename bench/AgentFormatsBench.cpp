#include "agents/AgentFormats.h"
#include "agents/ClaudeTranscriptReader.h"
#include "support/JsonRecords.h"
#include "support/TranscriptText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace orvane {
namespace {

constexpr std::size_t transcriptSize = 20 * 1024 * 1024;

// A 20 MB transcript, fresh message ids in every round so that the start map grows as it would
// over a long session.
const std::string& transcript()
{
    static const std::string text = bench::claudeTranscriptText(transcriptSize);
    return text;
}

// What the reading pass does with a changed transcript: every line parsed, then the parser.
void BM_ClaudeTranscriptFile(benchmark::State& state)
{
    const auto& text = transcript();
    for (auto _ : state) {
        const testing::JsonRecords lines(text);
        benchmark::DoNotOptimize(AgentFormats::claudeTranscript(lines.records()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ClaudeTranscriptFile)->Unit(benchmark::kMillisecond);

// The same pass parsing line by line with one reused parser, records read as they come.
void BM_ClaudeTranscriptStream(benchmark::State& state)
{
    const auto& text = transcript();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        ClaudeTranscriptReader reader;
        std::string_view rest = text;
        while (!rest.empty()) {
            const auto end = std::min(rest.find('\n'), rest.size());
            simdjson::dom::element record;
            if (end > 0 && parser.parse(rest.data(), end).get(record) == simdjson::SUCCESS) {
                reader.read(record);
            }
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        benchmark::DoNotOptimize(std::move(reader).finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ClaudeTranscriptStream)->Unit(benchmark::kMillisecond);

// The parser alone over records already decoded.
void BM_ClaudeTranscriptRecords(benchmark::State& state)
{
    const auto& text = transcript();
    const testing::JsonRecords lines(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AgentFormats::claudeTranscript(lines.records()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["records"] = static_cast<double>(lines.records().size());
}
BENCHMARK(BM_ClaudeTranscriptRecords)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
