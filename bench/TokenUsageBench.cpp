#include "agents/TokenUsage.h"
#include "store/FileCursor.h"

#include <benchmark/benchmark.h>

#include <simdjson.h>

namespace orvane {
namespace {

// The counters of one Codex token-count line, as the ingest reads them for every usage row.
void BM_TokenUsageFromJson(benchmark::State& state)
{
    simdjson::dom::parser parser;
    const simdjson::padded_string json(std::string_view(
        R"({"input_tokens":182736,"cached_input_tokens":160512,"output_tokens":4211,"reasoning_output_tokens":1536,"total_tokens":186947})"));
    const auto element = parser.parse(json).value();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TokenUsage::fromJson(element));
    }
}
BENCHMARK(BM_TokenUsageFromJson);

// Every writable open decodes one cursor per Codex log file.
void BM_FileCursorRoundTrip(benchmark::State& state)
{
    FileCursor cursor;
    cursor.offset = 12345678;
    cursor.identity = "2049:1234567";
    cursor.project = "/home/user/work/app";
    cursor.session = "019a1b2c-3d4e-5f60-7182-93a4b5c6d7e8";
    cursor.turn = "turn-42";
    cursor.previous = TokenUsage {182736, 160512, 4211, 1536};
    cursor.updatedAt = 1766100000.125;
    cursor.threadUsageIndexed = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FileCursor::decoded(cursor.encoded()));
    }
}
BENCHMARK(BM_FileCursorRoundTrip);

} // namespace
} // namespace orvane
