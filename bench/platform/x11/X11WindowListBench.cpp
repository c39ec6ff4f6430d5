// A read of the window list on a desktop with 30 managed windows, beside the yardstick of one bare
// round trip to the same X server.
#include "platform/x11/X11WindowList.h"
#include "support/desktop/DesktopSession.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace orvane {
namespace {

constexpr int windowCount = 30;

struct ThirtyWindows
{
    testing::DesktopSession session;
    std::unique_ptr<X11Connection> connection = X11Connection::open(session.display());
    X11WindowList list {*connection};

    ThirtyWindows()
    {
        xcb_connection_t* xcb = connection->connection();
        auto& ewmh = connection->ewmh();
        for (int index = 0; index < windowCount; ++index) {
            const xcb_window_t window = xcb_generate_id(xcb);
            xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, connection->root(), 20 * index, 10 * index, 600, 400,
                              0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            const std::string title = "window " + std::to_string(index) + " — claude";
            xcb_ewmh_set_wm_name(&ewmh, window, static_cast<std::uint32_t>(title.size()), title.c_str());
            xcb_ewmh_set_wm_pid(&ewmh, window, 1000 + static_cast<std::uint32_t>(index));
            xcb_map_window(xcb, window);
        }
        connection->flush();
        testing::DesktopSession::waitFor([&] { return list.windows(true).size() == windowCount; }, 10);
    }
};

ThirtyWindows& desktop()
{
    static ThirtyWindows instance;
    return instance;
}

void BM_WindowListRead(benchmark::State& state)
{
    auto& thirty = desktop();
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = thirty.list.windows(true).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["windows"] = static_cast<double>(listed);
}
BENCHMARK(BM_WindowListRead);

// A read after one window changed (its title written again): one small batch for that window.
void BM_WindowListReadAfterChange(benchmark::State& state)
{
    auto& thirty = desktop();
    xcb_connection_t* xcb = thirty.connection->connection();
    const xcb_window_t first = thirty.list.windows(false).back().number;
    const std::string title = "window 0 — claude";
    for (auto _ : state) {
        state.PauseTiming();
        xcb_ewmh_set_wm_name(&thirty.connection->ewmh(), first, static_cast<std::uint32_t>(title.size()),
                             title.c_str());
        // The change's notice comes before this reply, so the read below sees it.
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
        state.ResumeTiming();
        benchmark::DoNotOptimize(thirty.list.windows(true).size());
    }
}
BENCHMARK(BM_WindowListReadAfterChange);

// A read that asks again for all 30 windows, as the first read does: every title written again.
void BM_WindowListReadAfterEveryWindowChanged(benchmark::State& state)
{
    auto& thirty = desktop();
    xcb_connection_t* xcb = thirty.connection->connection();
    const auto windows = thirty.list.windows(false);
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& window : windows) {
            const std::string& title = *window.name;
            xcb_ewmh_set_wm_name(&thirty.connection->ewmh(), window.number, static_cast<std::uint32_t>(title.size()),
                                 title.c_str());
        }
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
        state.ResumeTiming();
        benchmark::DoNotOptimize(thirty.list.windows(true).size());
    }
}
BENCHMARK(BM_WindowListReadAfterEveryWindowChanged);

// The yardstick: the cheapest request that waits for its reply.
void BM_RoundTrip(benchmark::State& state)
{
    xcb_connection_t* xcb = desktop().connection->connection();
    for (auto _ : state) {
        std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    }
}
BENCHMARK(BM_RoundTrip);

} // namespace
} // namespace orvane

namespace orvane {
namespace {

void BM_ThreeHundredBatchedRequests(benchmark::State& state)
{
    xcb_connection_t* xcb = desktop().connection->connection();
    const xcb_window_t root = desktop().connection->root();
    std::vector<xcb_get_property_cookie_t> cookies(300);
    for (auto _ : state) {
        for (auto& cookie : cookies) {
            cookie = xcb_get_property(xcb, 0, root, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 16);
        }
        for (auto& cookie : cookies) {
            std::free(xcb_get_property_reply(xcb, cookie, nullptr));
        }
    }
}
BENCHMARK(BM_ThreeHundredBatchedRequests);

} // namespace
} // namespace orvane
