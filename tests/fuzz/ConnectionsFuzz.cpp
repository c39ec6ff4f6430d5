// The user's connections.json, through a whole reading pass. Inputs that would send the pass outside
// the scratch home (folders not below "~", a server to ask) are skipped: they are fine for the
// reader but not for a machine running the fuzzer.
#include "FuzzScratch.h"
#include "agents/AgentAdapters.h"

#include <cstdint>
#include <nlohmann/json.hpp>

using namespace orvane;

namespace {

bool staysAtHome(const nlohmann::json& path)
{
    if (!path.is_string()) {
        return true;
    }
    const auto text = path.get<std::string>();
    return text.starts_with("~") && text.find("..") == std::string::npos;
}

bool harmless(std::string_view input)
{
    const auto document = nlohmann::json::parse(input, nullptr, false);
    if (!document.is_object()) {
        return true;
    }
    if (document.contains("openCodeServer") || !staysAtHome(document.value("openCodeDatabase", nlohmann::json()))) {
        return false;
    }
    const auto folders = document.value("additionalLogDirectories", nlohmann::json());
    if (folders.is_array()) {
        for (const auto& folder : folders) {
            if (!staysAtHome(folder)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    if (!harmless(input)) {
        return 0;
    }
    const auto paths = fuzz::freshHome();
    const auto imports = paths.supportFolder() / "Imports";
    fuzz::put("home/.local/share/orvane/Imports/connections.json", input);
    fuzz::put("home/extra/a.jsonl",
              R"({"type":"assistant","sessionId":"s","timestamp":1,"message":{"id":"m","usage":{}}})");
    AgentAdapters adapters(paths, imports);
    adapters.synchronize();
    return 0;
}
