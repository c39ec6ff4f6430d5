// Another application's resource archive ("app.asar") as the font reader meets it. With the first byte
// even the input is the archive itself; odd, it is an index and data (split at the first NUL) packed
// with a well-formed head, so that the fuzzer spends its time in the index.
#include "FuzzScratch.h"
#include "host/HostFontArchive.h"
#include "platform/linux/FreeTypeFonts.h"
#include "support/AsarWriter.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const FreeTypeFonts fonts;
    const auto rest = fuzz::text(data + 1, size - 1);
    std::string archive(rest);
    if ((data[0] & 1) != 0) {
        const auto split = rest.find('\0');
        archive = testing::AsarWriter::pack(std::string(rest.substr(0, split)),
                                            split == std::string_view::npos ? "" : std::string(rest.substr(split + 1)));
    }
    const auto file = fuzz::put("app.asar", archive);
    try {
        HostFontArchive::faces(fonts, file, {"OpenAISans-Regular", "OpenAISans-Medium"});
    } catch (const std::exception&) {
        // File and index errors are thrown by design.
    }
    return 0;
}
