// Our settings file. Whatever it held, a value set afterwards is read back by the next start.
#include "FuzzScratch.h"
#include "platform/linux/JsonUserDefaults.h"

#include <cstdint>
#include <nlohmann/json.hpp>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto paths = fuzz::freshHome();
    fuzz::put("home/.config/orvane/defaults.json", fuzz::text(data, size));
    {
        JsonUserDefaults defaults(paths, "orvane");
        defaults.value("interfaceLanguage");
        defaults.persistentDomain("orvane");
        defaults.set("fuzzed", 7);
    }
    const JsonUserDefaults reopened(paths, "orvane");
    fuzz::require(reopened.value("fuzzed") == nlohmann::json(7), "a value set is read back");
    return 0;
}
