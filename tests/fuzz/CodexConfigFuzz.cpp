// Codex's config.toml as the appearance and font readers take it.
#include "FuzzScratch.h"
#include "host/CodexAppearance.h"
#include "host/CodexFontSetting.h"

#include <cstdint>

using namespace orvane;

// The appearance reader is given the folder of config.toml, the font reader the file itself. The
// two text helpers get the raw input, so they also meet text the file readers would reject.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    const auto config = fuzz::put("codex/config.toml", text);
    CodexAppearance::read(config.parent_path());
    CodexFontSetting::read(config, false);
    CodexFontSetting::read(config, true);
    CodexFontSetting::quoted(text);
    CodexFontSetting::inlineFamily(text);
    return 0;
}
