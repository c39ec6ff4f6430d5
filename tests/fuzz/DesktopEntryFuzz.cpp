// Installed applications' .desktop files.
#include "FuzzScratch.h"
#include "platform/linux/DesktopEntry.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No PATH: an Exec program is looked up only by the path it names.
    const Environment environment = [](const std::string&) { return std::optional<std::string>(); };
    const auto entry = DesktopEntry::parse("org.example.App", fuzz::text(data, size), environment);
    fuzz::require(!entry || entry->id == "org.example.App", "an entry keeps its id");
    return 0;
}
