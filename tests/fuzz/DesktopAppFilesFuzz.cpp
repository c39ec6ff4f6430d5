// The files of other desktop apps that are read: the Claude desktop app's session files, its
// settings, its main log and its plan-usage history, and Antigravity's settings. The first byte
// picks the file; the log is also read again after more of the input was appended, as it grows.
#include "FuzzScratch.h"
#include "agents/ClaudeDesktopCatalog.h"
#include "host/AntigravityAppearance.h"
#include "host/ClaudeDesktopAppearance.h"
#include "host/ClaudeDesktopTracker.h"
#include "quota/AgentQuota.h"

#include <cstdint>
#include <fstream>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const auto paths = fuzz::freshHome();
    const auto text = fuzz::text(data + 1, size - 1);
    const auto relative
        = [&](const std::filesystem::path& file) { return std::filesystem::relative(file, fuzz::scratch()); };
    switch (data[0] % 5) {
    case 0: {
        // Session files name a focused session for the tracker too.
        fuzz::put(relative(paths.otherAppSupport("Claude") / "claude-code-sessions/a/local_1.json"), text);
        ClaudeDesktopCatalog::read(paths);
        break;
    }
    case 1:
        fuzz::put(relative(paths.otherAppSupport("Claude") / "config.json"), text);
        ClaudeDesktopAppearance::read(paths);
        break;
    case 2: {
        const auto half = text.substr(0, text.size() / 2);
        const auto log = fuzz::put(relative(paths.otherAppLogs("Claude") / "main.log"), half);
        fuzz::put(relative(paths.otherAppSupport("Claude") / "claude-code-sessions/local_1.json"),
                  R"({"sessionId":"local_1","cliSessionId":"c","cwd":"/w","title":"t"})");
        ClaudeDesktopTracker tracker(paths);
        tracker.update(4242, std::nullopt);
        std::ofstream(log, std::ios::binary | std::ios::app) << text.substr(half.size());
        tracker.update(4242, 1.0);
        break;
    }
    case 3:
        fuzz::put(relative(paths.otherAppSupport("Claude") / "plan-usage-history.json"), text);
        AgentQuota::read(AgentSource::claude, paths);
        break;
    default:
        fuzz::put(relative(paths.home() / ".gemini/config/config.json"), text);
        AntigravityAppearance::read(paths);
        break;
    }
    return 0;
}
