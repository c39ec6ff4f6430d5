/*
 * Times the ingest of generated Codex logs into a usage cache, once starting from no cache and
 * once with nothing new to ingest. Both benchmarks keep their logs and databases below one
 * temporary folder shared by the whole process. The cold case deletes its database before every
 * round, whereas the unchanged case fills it once and then repeats the pass on the same open
 * store.
 */
#include "store/UsageStore.h"
#include "support/CodexHomeWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class BenchFolder
{
public:
    BenchFolder()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path = pattern;
    }
    ~BenchFolder()
    {
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the process in a destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    fs::path path;
};

BenchFolder& folder()
{
    static BenchFolder made;
    return made;
}

void removeCache(const fs::path& database)
{
    // SQLite keeps the -wal and -shm files beside the database. A file that does not exist is no
    // error here, as before the first round.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(database.string() + suffix);
    }
}

// A first pass over about 500 MiB of logs: parsing, not SQLite, should be the cost.
void BM_CodexColdIngest(benchmark::State& state)
{
    const fs::path home = folder().path / "cold";
    // Static, because the library may call this function more than once and the logs need writing
    // only once: 250 files of 2 MiB.
    static const std::uint64_t bytes = bench::CodexHomeWriter().write(home, 250, 2 << 20);
    const fs::path database = folder().path / "cold.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        removeCache(database);
        state.ResumeTiming();
        // Opening and closing the store are timed too, and it is closed before the next round
        // deletes the database.
        UsageStore store(home, database);
        store.synchronize();
        if (!store.warnings.empty()) {
            state.SkipWithError(store.warnings.front().c_str());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_CodexColdIngest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The refresh every two seconds when nothing was appended: 2,000 files looked at, none read.
void BM_CodexUnchangedPass(benchmark::State& state)
{
    const fs::path home = folder().path / "unchanged";
    static const std::uint64_t written = bench::CodexHomeWriter().write(home, 2000, 16 << 10);
    benchmark::DoNotOptimize(written);
    const fs::path database = folder().path / "unchanged.sqlite";
    removeCache(database);
    UsageStore store(home, database);
    // This first pass ingests the logs, so the timed passes find nothing new.
    store.synchronize();
    for (auto _ : state) {
        store.synchronize();
    }
    state.counters["files"] = static_cast<double>(store.fileCount);
}
BENCHMARK(BM_CodexUnchangedPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace orvane
