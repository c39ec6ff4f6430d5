// The Codex desktop app's main-process log and its global state in the Codex home, as the viewed-
// thread tracker reads them; the first byte picks the file. The log is read once half written and
// again when the rest was appended, as it grows.
#include "FuzzScratch.h"
#include "host/ViewedThreadTracker.h"

#include <cstdint>
#include <fstream>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    fuzz::clear();
    const auto text = fuzz::text(data + 1, size - 1);
    const auto root = fuzz::scratch() / "codex";
    const auto logs = fuzz::scratch() / "logs";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(logs);
    double now = 0;
    ViewedThreadTracker tracker(root, logs, nullptr, nullptr, [&now] { return now += 10; });
    if ((data[0] & 1) != 0) {
        fuzz::put("codex/.codex-global-state.json", text);
        fuzz::put("logs/2025/01/31/codex-desktop-4242-t0-1.log",
                  "2025-01-31T08:00:00.000Z info [electron-main] IAB_LIFECYCLE received browser sidebar owner sync "
                  "ownerRoutePath=/local/11111111-2222-4333-8444-555555555555 ownerWebContentsId=7\n");
        tracker.update(4242, std::nullopt, true);
        return 0;
    }
    const auto half = text.substr(0, text.size() / 2);
    const auto log = fuzz::put("logs/2025/01/31/codex-desktop-4242-t0-1.log", half);
    tracker.update(4242, std::nullopt, true);
    std::ofstream(log, std::ios::binary | std::ios::app) << text.substr(half.size());
    tracker.update(4242, 1.0, true);
    return 0;
}
