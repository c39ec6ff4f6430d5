#include "host/HostFontArchive.h"
#include "host/HostFontReader.h"
#include "platform/linux/FreeTypeFonts.h"
#include "support/AsarWriter.h"
#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"

#include <benchmark/benchmark.h>

namespace orvane {
namespace {

// A Codex app whose archive holds its three interface faces among some other files.
struct CodexApp
{
    CodexApp()
    {
        testing::AsarWriter writer;
        for (int file = 0; file < 2000; ++file) {
            writer.add("assets/chunk-" + std::to_string(file) + ".js", std::string(512, ';'));
        }
        const std::string sans = testing::readFile(testing::dejaVuSansFile);
        writer.add("assets/fonts/OpenAISans-Regular.woff2", sans)
            .add("assets/fonts/OpenAISans-Medium.woff2", sans)
            .add("assets/fonts/OpenAISans-Semibold.woff2", sans);
        folder.write("App/resources/app.asar", writer.archive());
        folder.write("codex/config.toml", "[desktop.appearanceDarkChromeTheme.fonts]\nui = 'OpenAI Sans'\n");
    }

    testing::TemporaryFolder folder;
    FreeTypeFonts fonts;
};

// The model asks every second; a hit only stats four paths.
void BM_HostFontReaderCacheHit(benchmark::State& state)
{
    CodexApp app;
    HostFontReader reader(app.fonts, app.folder / "own");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            reader.read("com.openai.codex", app.folder / "App", app.folder / "codex", std::nullopt, true));
    }
}
BENCHMARK(BM_HostFontReaderCacheHit);

// What a miss costs: the head, the index and three font entries.
void BM_HostFontArchiveThreeFaces(benchmark::State& state)
{
    CodexApp app;
    const auto archive = app.folder / "App/resources/app.asar";
    for (auto _ : state) {
        benchmark::DoNotOptimize(HostFontArchive::faces(
            app.fonts, archive, {"OpenAISans-Regular", "OpenAISans-Medium", "OpenAISans-Semibold"}));
    }
}
BENCHMARK(BM_HostFontArchiveThreeFaces)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvane
