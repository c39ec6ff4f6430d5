#pragma once

#include "platform/WindowList.h"
#include "platform/linux/TerminalJobs.h"
#include "platform/x11/X11Connection.h"

#include <map>
#include <set>

namespace orvane {

// The window manager's clients from _NET_CLIENT_LIST_STACKING, front to back. A window's bounds are
// its frame (the client's area on the root plus _NET_FRAME_EXTENTS); it is on screen while it is
// viewable, on the current desktop (or all of them) and not hidden. Desktop and dock windows are not
// listed. Entries are kept between reads and asked for again only for the windows the desktop told
// of a change (a title, state, desktop, type or extents written, the window or its frame configured,
// mapped, unmapped or reparented; the stacking list or the current desktop changed): a still desktop
// costs no round trip, a moving window one batch for itself. A batch sends every window's requests
// before it reads any reply, so it costs a couple of round trips however many windows it holds.
// With terminal jobs, a terminal's window title ends in the job in front of it ("title — job").
// A window that is destroyed is forgotten at once: the server may give its number to the next new
// window, which is described afresh.
class X11WindowList final : public WindowList
{
public:
    // `jobs`, when given, must outlive the list.
    explicit X11WindowList(X11Connection& connection, TerminalJobs* jobs = nullptr);

    std::vector<WindowInfo> windows(bool onScreenOnly) const override;
    std::optional<WindowInfo> window(std::uint32_t number) const override;
    // Told after the events that marked something of the list to be read again are handed out.
    std::optional<NoticeSubscription> subscribeChange(std::function<void()> receiver) const override;

    // The layer given to windows kept above others.
    static constexpr std::int32_t aboveLayer = 3;

private:
    X11Connection& connection;
    TerminalJobs* jobs;
    xcb_atom_t compoundText;

    struct Entry
    {
        // None for a desktop element, or a window that is gone.
        std::optional<WindowInfo> info;
        // The title as the window set it, before a terminal's job is added.
        std::optional<std::string> title;
        // The window manager's frame around the client, whose moves are the client's.
        xcb_window_t frame = XCB_WINDOW_NONE;
    };
    // Front to back, as last read.
    mutable std::vector<xcb_window_t> order;
    mutable std::map<xcb_window_t, Entry> entries;
    mutable std::map<xcb_window_t, xcb_window_t> clientOfFrame;
    mutable std::optional<std::uint32_t> desktop;
    mutable bool orderStale = true;
    mutable bool allStale = true;
    mutable bool activeChanged = false;
    mutable std::set<xcb_window_t> stale;
    // Counts the events that marked something stale; `told` is the count the receivers last heard.
    mutable std::uint64_t changes = 0;
    std::uint64_t told = 0;
    mutable Notices<> changeNotices;

    void observe(const xcb_generic_event_t& event) const;
    void windowChanged(xcb_window_t window) const;
    void windowDestroyed(xcb_window_t window) const;
    void refresh() const;
    // Describes the windows again; tells for each whether it is new or has another title.
    std::vector<bool> describeAgain(const std::vector<xcb_window_t>& asked) const;
    // Tells the terminal jobs what changed and adds the jobs to the titles of the terminals' windows.
    void addJobs(const std::vector<xcb_window_t>& described, const std::vector<bool>& retitled, bool reordered) const;
    void readOrder() const;
    std::optional<std::string> text(const xcb_get_property_reply_t* reply) const;

    // Front to back; none for a window that is gone or is a desktop element.
    std::vector<std::optional<WindowInfo>> describe(const std::vector<xcb_window_t>& windows,
                                                    std::optional<std::uint32_t> currentDesktop) const;
    std::optional<std::uint32_t> currentDesktop() const;
};

} // namespace orvane
