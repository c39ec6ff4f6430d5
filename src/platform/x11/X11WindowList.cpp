/*
 * Caches the managed windows front to back and asks the X server again only about what has
 * changed. `observe` marks single windows, the order or everything stale and counts up `changes`;
 * it makes no requests itself. The queries first call `refresh`, which reads the waiting events,
 * then the stacking order if needed, then describes the stale windows in one batch and lets the
 * terminal jobs adjust names. Subscribers are told later, from a connection listener, when
 * `changes` has moved. The const methods alter these caches, so a query has side effects.
 */
#include "platform/x11/X11WindowList.h"

#include "platform/x11/XcbReply.h"

#include <algorithm>
#include <span>

namespace orvane {
namespace {

// The desktop number by which a window says that it is shown on all desktops.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// Titles longer than this many 32-bit units (16 KiB) are cut.
constexpr std::uint32_t titleLength = 4096;

// The cookies of one window, all sent before any reply is read.
struct Requests
{
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t name;
    xcb_get_property_cookie_t legacyName;
    xcb_get_property_cookie_t state;
    xcb_get_property_cookie_t desktop;
    xcb_get_property_cookie_t type;
    xcb_get_property_cookie_t extents;
};

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t* xcb, xcb_get_property_cookie_t cookie)
{
    return XcbReply<xcb_get_property_reply_t>(xcb_get_property_reply(xcb, cookie, nullptr));
}

// The span points into the reply's memory, so it must not outlive the reply. A failed request, an
// absent property and an unexpected format all give an empty span. `Value` must be as wide as
// `format` says: 16 bytes of 32-bit values make 4 elements.
template<typename Value> std::span<const Value> values(const xcb_get_property_reply_t* reply, std::uint8_t format)
{
    if (reply == nullptr || reply->format != format || reply->type == XCB_ATOM_NONE) {
        return {};
    }
    return {static_cast<const Value*>(xcb_get_property_value(reply)),
            static_cast<std::size_t>(xcb_get_property_value_length(reply)) / sizeof(Value)};
}

void appendLatin1(std::string& text, unsigned char byte)
{
    if (byte < 0x80) {
        text.push_back(static_cast<char>(byte));
    } else {
        // Latin-1 codes equal the Unicode code points, so the upper half needs two UTF-8 bytes:
        // 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
        text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
}

// Compound text as X programs such as xterm write WM_NAME: Latin-1, with UTF-8 between ESC % G and
// ESC % @. Other character sets' designations are skipped.
std::string fromCompoundText(std::string_view bytes)
{
    std::string text;
    bool utf8 = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte != 0x1B) {
            if (utf8) {
                text.push_back(static_cast<char>(byte));
            } else {
                appendLatin1(text, byte);
            }
            ++at;
            continue;
        }
        const std::string_view rest = bytes.substr(at);
        if (rest.starts_with("\x1B%G") || rest.starts_with("\x1B%@")) {
            // The third byte decides: G turns UTF-8 on, @ turns it off. Inside such a stretch
            // bytes are copied as they are, since converting them from Latin-1 would encode them
            // twice.
            utf8 = rest[2] == 'G';
            at += 3;
            continue;
        }
        // An escape sequence: intermediate bytes, then one final byte.
        ++at;
        while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) {
            ++at;
        }
        // In ESC - A, the loop skips the "-" and this skips the "A". If the text ends within a
        // sequence, `at` lands one past the end, which the outer loop's `<` takes as finished.
        ++at;
    }
    return text;
}

} // namespace

// Window titles in UTF-8, whatever encoding the property was written in.
std::optional<std::string> X11WindowList::text(const xcb_get_property_reply_t* reply) const
{
    // An absent property gives no value, while one that exists but is empty gives an empty string.
    // `describe` relies on this to turn to the older name property only when the newer one is
    // missing.
    if (reply == nullptr || reply->format != 8 || reply->type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const auto bytes = values<char>(reply, 8);
    const std::string_view raw(bytes.data(), bytes.size());
    if (reply->type == compoundText) {
        return fromCompoundText(raw);
    }
    if (reply->type == XCB_ATOM_STRING) {
        std::string text;
        for (const char byte : raw) {
            appendLatin1(text, static_cast<unsigned char>(byte));
        }
        return text;
    }
    // Every other type, UTF8_STRING among them, is taken to hold UTF-8 already.
    return std::string(raw);
}

namespace {

bool contains(std::span<const xcb_atom_t> atoms, xcb_atom_t wanted)
{
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

} // namespace

X11WindowList::X11WindowList(X11Connection& connection, TerminalJobs* jobs)
    : connection(connection)
    , jobs(jobs)
    , compoundText(connection.atom("COMPOUND_TEXT"))
{
    // The observer marks the caches as soon as an event is read, and the listener sends the notice
    // once events are handed out. If three events raise `changes` from 5 to 8 before that, the
    // first listener call sets `told` to 8 and sends, and the other two stay silent. `told` is set
    // before sending, so a change found by a receiver's own query counts as new.
    connection.addObserver([this](const xcb_generic_event_t& event) { observe(event); });
    connection.addListener([this](const xcb_generic_event_t&) {
        if (told != changes) {
            told = changes;
            changeNotices.send();
        }
    });
}

std::optional<NoticeSubscription> X11WindowList::subscribeChange(std::function<void()> receiver) const
{
    return changeNotices.subscribe(std::move(receiver));
}

std::vector<WindowInfo> X11WindowList::windows(bool onScreenOnly) const
{
    refresh();
    std::vector<WindowInfo> result;
    for (const xcb_window_t window : order) {
        // Every window in `order` has an entry, as `readOrder` and `windowDestroyed` keep the two
        // in step; otherwise `at` would throw. The info is empty for desktops, docks and windows
        // that vanished before they were described.
        const auto& info = entries.at(window).info;
        if (info && (!onScreenOnly || info->onScreen.value_or(false))) {
            result.push_back(*info);
        }
    }
    return result;
}

std::optional<WindowInfo> X11WindowList::window(std::uint32_t number) const
{
    refresh();
    if (const auto found = entries.find(number); found != entries.end()) {
        return found->second.info;
    }
    // A window outside the stacking list is described on the spot. The answer is not cached, and
    // its name is the plain title without a terminal job.
    auto described = describe({number}, currentDesktop());
    return std::move(described.front());
}

void X11WindowList::observe(const xcb_generic_event_t& event) const
{
    const auto& ewmh = connection.ewmh();
    switch (event.response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY:
        // These events also name the window they were selected on, which may be the root; `window`
        // is the one that changed.
        windowChanged(reinterpret_cast<const xcb_configure_notify_event_t&>(event).window);
        break;
    case XCB_MAP_NOTIFY:
        windowChanged(reinterpret_cast<const xcb_map_notify_event_t&>(event).window);
        break;
    case XCB_UNMAP_NOTIFY:
        windowChanged(reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window);
        break;
    case XCB_DESTROY_NOTIFY:
        windowDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        break;
    case XCB_REPARENT_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window;
        if (const auto found = entries.find(window); found != entries.end()) {
            // Framed anew: the frame is looked up again.
            clientOfFrame.erase(found->second.frame);
            found->second.frame = XCB_WINDOW_NONE;
        }
        windowChanged(window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window == connection.root()) {
            if (notify.atom == ewmh._NET_CLIENT_LIST_STACKING) {
                orderStale = true;
                ++changes;
            } else if (notify.atom == ewmh._NET_CURRENT_DESKTOP) {
                // Whether a window is on screen depends on the current desktop, so all are
                // described again. The order is marked too because `readOrder` is what reads the
                // new desktop number.
                orderStale = true;
                allStale = true;
                ++changes;
            } else if (notify.atom == ewmh._NET_ACTIVE_WINDOW) {
                // No window's description depends on this; it only makes the next `refresh`
                // consult the terminal jobs again.
                activeChanged = true;
                ++changes;
            }
            break;
        }
        // Not the properties that change all the time, such as the user time of every key press.
        for (const xcb_atom_t shown :
             {ewmh._NET_WM_NAME, xcb_atom_t {XCB_ATOM_WM_NAME}, ewmh._NET_WM_STATE, ewmh._NET_WM_DESKTOP,
              ewmh._NET_WM_WINDOW_TYPE, ewmh._NET_FRAME_EXTENTS, ewmh._NET_WM_PID}) {
            if (notify.atom == shown) {
                windowChanged(notify.window);
            }
        }
        break;
    }
    default:
        break;
    }
}

void X11WindowList::windowChanged(xcb_window_t window) const
{
    if (entries.contains(window)) {
        stale.insert(window);
        // An event may concern the client or the frame around it. Moving a frame moves its client
        // on the screen although the client's place inside the frame is unchanged, so the frame's
        // events mark the client stale. Windows that are neither are ignored.
        ++changes;
    } else if (const auto client = clientOfFrame.find(window); client != clientOfFrame.end()) {
        stale.insert(client->second);
        ++changes;
    }
}

void X11WindowList::windowDestroyed(xcb_window_t window) const
{
    const auto found = entries.find(window);
    if (found == entries.end()) {
        // It may have been a known window's frame, in which case the client is described again.
        windowChanged(window);
        return;
    }
    // The number may come back with the next window the server makes: that one is new, to be
    // watched and described afresh when the stacking list names it.
    clientOfFrame.erase(found->second.frame);
    entries.erase(found);
    // `order` and `entries` have to lose the window together, because `windows` looks up each
    // ordered window without a check.
    std::erase(order, window);
    stale.erase(window);
    orderStale = true;
    ++changes;
}

void X11WindowList::refresh() const
{
    // Events that have already arrived are taken in first, so that the flags below reflect them.
    connection.readEvents();
    // `readOrder` clears the flag, but `addJobs` still has to know that windows may have come or
    // gone.
    const bool reordered = orderStale;
    if (orderStale) {
        readOrder();
    }
    std::vector<xcb_window_t> asked;
    for (const xcb_window_t window : order) {
        if (allStale || stale.contains(window)) {
            asked.push_back(window);
        }
    }
    // The marks are cleared before the requests go out. An event that arrives while replies are
    // awaited stays in the connection's queue and marks its window again at the next read, so no
    // change is lost.
    allStale = false;
    stale.clear();
    std::vector<bool> retitled;
    if (!asked.empty()) {
        retitled = describeAgain(asked);
    }
    // A still desktop asks nothing of the jobs.
    if (jobs != nullptr && (!asked.empty() || reordered || activeChanged || jobs->pending())) {
        addJobs(asked, retitled, reordered);
    }
    // Cleared last, because `addJobs` reads it.
    activeChanged = false;
}

std::vector<bool> X11WindowList::describeAgain(const std::vector<xcb_window_t>& asked) const
{
    xcb_connection_t* xcb = connection.connection();
    std::vector<std::pair<xcb_window_t, xcb_query_tree_cookie_t>> frames;
    for (const xcb_window_t window : asked) {
        if (entries[window].frame == XCB_WINDOW_NONE) {
            // Sent ahead of the requests in `describe`, so the answers are there by the time they
            // are read below and cost no wait of their own. Only windows without a known frame are
            // asked.
            frames.emplace_back(window, xcb_query_tree(xcb, window));
        }
    }
    auto described = describe(asked, desktop);
    std::vector<bool> retitled(asked.size());
    for (std::size_t index = 0; index < asked.size(); ++index) {
        Entry& entry = entries[asked[index]];
        auto title = described[index] ? described[index]->name : std::nullopt;
        // The comparison uses the plain title kept in the entry, since `info->name` may have been
        // rewritten with a terminal job and would then differ each time. A window described for
        // the first time counts as retitled.
        retitled[index] = !entry.info || entry.title != title;
        entry.title = std::move(title);
        entry.info = std::move(described[index]);
    }
    for (const auto& [window, cookie] : frames) {
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(xcb, cookie, nullptr));
        if (tree != nullptr) {
            // A window directly below the root is its own frame; otherwise its parent is taken as
            // the frame. If the query failed, the frame stays unset and is asked for the next time
            // the window is described.
            const xcb_window_t frame = tree->parent == connection.root() ? window : tree->parent;
            entries[window].frame = frame;
            clientOfFrame[frame] = window;
        }
    }
    return retitled;
}

void X11WindowList::addJobs(const std::vector<xcb_window_t>& described, const std::vector<bool>& retitled,
                            bool reordered) const
{
    const auto owner = [](const Entry& entry) { return entry.info ? entry.info->ownerProcessID : std::nullopt; };
    for (std::size_t index = 0; index < described.size(); ++index) {
        // Moving or resizing a window also describes it again, but that alone is no reason to
        // report its process to the jobs.
        if (const auto processID = owner(entries.at(described[index])); processID && retitled[index]) {
            jobs->changed(*processID);
        }
    }
    if (activeChanged) {
        jobs->changedAll();
    }
    // Runs after the `changed` calls above so that they count in this update. The result holds the
    // processes whose windows need their name put together again.
    const auto renamed = jobs->update();
    const std::set<xcb_window_t> fresh(described.begin(), described.end());
    std::set<std::int32_t> owners;
    // All entries are walked, not just those described now, because one process may own several
    // windows.
    for (auto& [window, entry] : entries) {
        const auto processID = owner(entry);
        if (!processID) {
            continue;
        }
        owners.insert(*processID);
        // Windows described just now got their plain title back in `describeAgain`, so the job has
        // to be put in again even if it is the same as before.
        if (fresh.contains(window) || renamed.contains(*processID)) {
            const auto job = jobs->job(*processID);
            // The name is built from the plain title and not from the previous name, so a job is
            // not added on top of an earlier one. Without a job the plain title stands.
            entry.info->name = job ? std::optional(TerminalJobs::titled(entry.title.value_or(""), job)) : entry.title;
        }
    }
    // The set of owners can shrink when windows leave the list, and that always marks the order
    // stale.
    if (reordered) {
        jobs->retain(owners);
    }
}

void X11WindowList::readOrder() const
{
    orderStale = false;
    auto& ewmh = connection.ewmh();
    // Both requests are sent before either reply is read, which saves a round trip. If the first
    // fails, `order` stays empty and all entries are dropped below.
    const auto stackingCookie = xcb_ewmh_get_client_list_stacking(&ewmh, connection.screenNumber());
    const auto desktopCookie = xcb_ewmh_get_current_desktop(&ewmh, connection.screenNumber());
    order.clear();
    xcb_ewmh_get_windows_reply_t list {};
    if (xcb_ewmh_get_client_list_stacking_reply(&ewmh, stackingCookie, &list, nullptr) != 0) {
        // The property runs bottom to top.
        order.assign(std::make_reverse_iterator(list.windows + list.windows_len),
                     std::make_reverse_iterator(list.windows));
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    std::uint32_t current = 0;
    if (xcb_ewmh_get_current_desktop_reply(&ewmh, desktopCookie, &current, nullptr) != 0) {
        desktop = current;
    } else {
        // With no desktop known, `describe` counts every window as being on the current one.
        desktop.reset();
    }
    std::erase_if(entries, [&](const auto& item) {
        const bool gone = std::find(order.begin(), order.end(), item.first) == order.end();
        if (gone) {
            // The frame's number may be reused by the server, so its link to this client must go
            // with the entry.
            clientOfFrame.erase(item.second.frame);
        }
        return gone;
    });
    // New windows are watched before they are described, so no change falls between the two.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const xcb_window_t window : order) {
        // The insertion succeeds only for windows not known yet. Known ones keep their
        // description, frame and event mask, so a mere restacking describes nothing again.
        if (entries.emplace(window, Entry {}).second) {
            xcb_change_window_attributes(connection.connection(), window, XCB_CW_EVENT_MASK, &events);
            stale.insert(window);
        }
    }
}

std::optional<std::uint32_t> X11WindowList::currentDesktop() const
{
    auto& ewmh = connection.ewmh();
    std::uint32_t desktop = 0;
    if (xcb_ewmh_get_current_desktop_reply(&ewmh, xcb_ewmh_get_current_desktop(&ewmh, connection.screenNumber()),
                                           &desktop, nullptr)
        != 0) {
        return desktop;
    }
    return std::nullopt;
}

std::vector<std::optional<WindowInfo>> X11WindowList::describe(const std::vector<xcb_window_t>& windows,
                                                               std::optional<std::uint32_t> currentDesktop) const
{
    auto& ewmh = connection.ewmh();
    xcb_connection_t* xcb = connection.connection();
    // The result has one place for each window asked, in the same order. Nine requests per window
    // go out before any reply is read, so twenty windows mean 180 requests but no 180 waits.
    std::vector<Requests> requests;
    requests.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        requests.push_back({
            xcb_get_window_attributes(xcb, window),
            xcb_get_geometry(xcb, window),
            xcb_translate_coordinates(xcb, window, connection.root(), 0, 0),
            // Any type: some programs write _NET_WM_NAME as STRING, and a typed request would read it empty.
            xcb_get_property(xcb, 0, window, ewmh._NET_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, titleLength),
            xcb_get_property(xcb, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, titleLength),
            xcb_get_property(xcb, 0, window, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64),
            xcb_get_property(xcb, 0, window, ewmh._NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 0, 1),
            xcb_get_property(xcb, 0, window, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, 64),
            xcb_get_property(xcb, 0, window, ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4),
        });
    }
    // Sent while the replies above are read, so the process ids cost no extra round trip.
    const auto processIDs = connection.processIDs(windows);

    std::vector<std::optional<WindowInfo>> result(windows.size());
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const Requests& sent = requests[index];
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(xcb, sent.attributes, nullptr));
        const XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(xcb, sent.geometry, nullptr));
        const XcbReply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(xcb, sent.position, nullptr));
        const auto name = property(xcb, sent.name);
        const auto legacyName = property(xcb, sent.legacyName);
        const auto state = property(xcb, sent.state);
        const auto desktop = property(xcb, sent.desktop);
        const auto type = property(xcb, sent.type);
        const auto extents = property(xcb, sent.extents);
        // Without attributes the window is gone. The test stands after all the replies have been
        // fetched, because a reply that nobody collects would stay in xcb's memory.
        if (attributes == nullptr) {
            continue;
        }
        const auto types = values<xcb_atom_t>(type.get(), 32);
        if (contains(types, ewmh._NET_WM_WINDOW_TYPE_DESKTOP) || contains(types, ewmh._NET_WM_WINDOW_TYPE_DOCK)) {
            continue;
        }
        const auto states = values<xcb_atom_t>(state.get(), 32);
        WindowInfo info;
        info.number = windows[index];
        info.ownerProcessID = processIDs[index];
        info.layer = contains(states, ewmh._NET_WM_STATE_ABOVE) ? aboveLayer : 0;
        info.name = text(name.get());
        if (!info.name) {
            info.name = text(legacyName.get());
        }
        // Geometry gives a position relative to the parent, which may be a frame, so it supplies
        // only the size. The position comes from translating the client's corner (0, 0) to the
        // root. If either is missing, the bounds stay unset.
        if (geometry != nullptr && position != nullptr) {
            const auto frame = values<std::uint32_t>(extents.get(), 32);
            // The property lists left, right, top and bottom, and the bounds take in the window
            // manager's decoration. A client at (100, 130) of 800 by 600 with extents 1, 1, 30, 1
            // gives (99, 100) and 802 by 631 pixels. Anything but four values counts as no
            // decoration.
            const double left = frame.size() == 4 ? frame[0] : 0;
            const double right = frame.size() == 4 ? frame[1] : 0;
            const double top = frame.size() == 4 ? frame[2] : 0;
            const double bottom = frame.size() == 4 ? frame[3] : 0;
            info.bounds = connection.toScreen(position->dst_x - left, position->dst_y - top,
                                              geometry->width + left + right, geometry->height + top + bottom);
        }
        const auto onDesktop = values<std::uint32_t>(desktop.get(), 32);
        // A window that names no desktop counts as being on the current one, as does any window
        // when the current desktop is unknown.
        const bool currentOne = onDesktop.empty() || !currentDesktop || onDesktop.front() == allDesktops
            || onDesktop.front() == *currentDesktop;
        // Being viewable requires the window and all its ancestors to be mapped. The hidden state
        // is tested as well, because a window manager may keep a minimized window mapped.
        info.onScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE && currentOne
            && !contains(states, ewmh._NET_WM_STATE_HIDDEN);
        result[index] = std::move(info);
    }
    return result;
}

} // namespace orvane
