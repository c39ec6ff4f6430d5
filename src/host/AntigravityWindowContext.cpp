/*
 * Works out which conversation or project a host window shows, going from cheap evidence to
 * costly. The window title is matched first; if it names nothing, a weaker guess from the title is
 * kept as the fallback. When accessibility access is granted and the application is in front, its
 * element tree is walked for local web addresses and selected rows, which are collected as
 * findings. The decision then takes a single clear finding, uses the fallback when the walk saw
 * nothing relevant, and gives none when the evidence conflicts.
 */
#include "host/AntigravityWindowContext.h"

#include "agents/UuidText.h"
#include "host/UnicodeText.h"
#include "host/WindowAgentResolver.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace orvane::AntigravityWindowContext {
namespace {

using Attribute = AccessibilityAttribute;
using Projects = std::map<std::string, std::string>;
using Sessions = std::vector<AgentSession>;

// Project keys are this prefix followed by the project's id in lower case; the route lookup builds
// its key the same way, so the two must agree.
constexpr std::string_view projectKeyPrefix = "antigravity-project:";
constexpr std::array<std::string_view, 4> titleSeparators {" — ", " - ", " | ", " · "};
constexpr std::array<std::string_view, 2> ellipses {"…", "..."};
constexpr std::array<std::string_view, 5> selectableRoles {"AXRow", "AXRadioButton", "AXButton", "AXTab", "AXLink"};
constexpr std::array<std::string_view, 2> localHosts {"127.0.0.1", "localhost"};
// A cut title names a conversation only when this much of it is left.
constexpr std::size_t shortestTitlePrefix = 8;

bool contains(const auto& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool equalIgnoringCase(std::string_view left, std::string_view right)
{
    return UnicodeText::lowercased(left) == UnicodeText::lowercased(right);
}

// User-perceived characters, so that an accented letter or an emoji counts once.
std::size_t characterCount(const std::string& text)
{
    const auto unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without the break rules code points are counted instead, so a letter with a separate accent
    // counts twice.
    if (U_FAILURE(status)) {
        return static_cast<std::size_t>(unicode.countChar32());
    }
    characters->setText(unicode);
    std::size_t count = 0;
    // Each call moves to the end of the next character, so the number of boundaries passed is the
    // number of characters.
    for (auto at = characters->next(); at != icu::BreakIterator::DONE; at = characters->next()) {
        ++count;
    }
    return count;
}

// A project context carries its key as the folder and has no thread id. The findings and the
// decision tell projects from conversations by that empty thread id.
ViewedContext projectContext(const std::string& key, const std::string& label)
{
    ViewedContext context;
    context.cwd = key;
    context.projectName = label;
    return context;
}

std::optional<ViewedContext> sessionWithID(const Sessions& sessions, std::string_view id)
{
    const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) { return s.id == id; });
    return found == sessions.end() ? std::nullopt : std::optional(found->context());
}

// The conversation one title names by the title rule, else the one project it names.
std::optional<ViewedContext> match(const std::string& title, const AgentHostIdentity& host, const Sessions& sessions,
                                   const Projects& projects)
{
    // The copy differs from the host in its title alone, so the title of a selected row goes
    // through the same rule as the window's own title.
    AgentHostIdentity titled = host;
    titled.title = title;
    if (const auto id = WindowAgentResolver::session(titled, AgentSource::antigravity, sessions)) {
        if (auto context = sessionWithID(sessions, *id)) {
            return context;
        }
    }
    const auto trimmed = UnicodeText::trimmed(title);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    std::optional<ViewedContext> selected;
    int count = 0;
    for (const auto& entry : projects) {
        const std::string& label = entry.second;
        // A title is either the label itself, in any case, or ends with a separator and the label
        // exactly as written: "Draft — Notes" names the project "Notes", but "Draft — notes" does
        // not.
        const bool named = equalIgnoringCase(trimmed, label)
            || std::any_of(titleSeparators.begin(), titleSeparators.end(),
                           [&](auto separator) { return trimmed.ends_with(std::string(separator) + label); });
        if (named) {
            selected = projectContext(entry.first, label);
            ++count;
        }
    }
    // Two projects with the same label cannot be told apart, so neither is chosen.
    return count == 1 ? selected : std::nullopt;
}

// The parts of an absolute address that routing needs.
struct Address
{
    // None when the address has no "//" part, which is not the same as an empty host.
    std::optional<std::string> host;
    std::string path;
    std::optional<std::string> fragment;
};

// Turns each "%" with two hexadecimal digits into one byte: "%2F" gives 2 * 16 + 15 = 47, a slash.
// An incomplete or malformed sequence such as "%4" or "%zz" is kept as it stands.
std::string percentDecoded(std::string_view text)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && hex(text[at + 1]) >= 0 && hex(text[at + 2]) >= 0) {
            result += static_cast<char>(hex(text[at + 1]) * 16 + hex(text[at + 2]));
            // Skips the two digits; the loop itself steps over the percent sign.
            at += 2;
        } else {
            result += text[at];
        }
    }
    return result;
}

// "scheme://[user@]host[:port]/path?query#fragment"; none for a text that is no absolute address.
std::optional<Address> parseAddress(std::string_view text)
{
    const auto colon = text.find(':');
    // The colon tests come first: once a colon is found past position 0, the text has a first
    // character to look at.
    if (colon == 0 || colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    const auto schemeCharacter
        = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.'; };
    const auto control = [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; };
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), schemeCharacter)
        || std::any_of(text.begin(), text.end(), control)) {
        return std::nullopt;
    }
    Address address;
    auto rest = text.substr(colon + 1);
    // The fragment is cut off before the query, because a "?" after the "#" belongs to the
    // fragment.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        address.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    rest = rest.substr(0, rest.find('?'));
    if (rest.starts_with("//")) {
        // An address without a path has no further slash; the minimum then makes the authority run
        // to the end of the text.
        const auto end = std::min(rest.find('/', 2), rest.size());
        auto authority = rest.substr(2, end - 2);
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            authority = authority.substr(at + 1);
        }
        if (authority.starts_with('[')) {
            // An IPv6 host stands in brackets and holds colons itself, so it is cut at the
            // bracket: "[::1]:80" gives "::1".
            authority = authority.substr(1, authority.find(']') - 1);
        } else {
            authority = authority.substr(0, authority.find(':'));
        }
        address.host = std::string(authority);
        rest = rest.substr(end);
    }
    // Decoding waits until the address is split, so that an encoded "#" or "?" cannot be taken for
    // a delimiter. The fragment stays as written.
    address.path = percentDecoded(rest);
    return address;
}

// The conversation or project that the last piece of a local web view's route names.
std::optional<ViewedContext> routeContext(const Address& address, const Sessions& sessions, const Projects& projects)
{
    // Path and fragment are joined so that routes kept behind the "#" count too. With the path
    // "/app" and the fragment "/c/ID" the text is "/app//c/ID" and its last piece is "ID".
    const std::string route = address.path + "/" + address.fragment.value_or("");
    std::string_view last;
    for (std::size_t start = 0; start < route.size();) {
        const auto end = std::min(route.find('/', start), route.size());
        // Empty pieces are passed over, so a doubled or trailing slash does not wipe out the last
        // real piece.
        if (end > start) {
            last = std::string_view(route).substr(start, end - start);
        }
        start = end + 1;
    }
    if (last.empty() || !isUuidText(last)) {
        return std::nullopt;
    }
    // Ids are compared in lower case on both sides. The project map is searched by exact key, so
    // its keys must hold the lower-case form.
    const auto piece = UnicodeText::lowercased(last);
    for (const auto& session : sessions) {
        if (UnicodeText::lowercased(session.id) == piece) {
            return session.context();
        }
    }
    const auto key = std::string(projectKeyPrefix) + piece;
    const auto project = projects.find(key);
    return project == projects.end() ? std::nullopt : std::optional(projectContext(key, project->second));
}

// What the title alone suggests when nothing better is found: the one conversation whose title
// starts like a title cut with an ellipsis, or the only conversation of an untitled window.
std::optional<ViewedContext> titleFallback(const AgentHostIdentity& host, const Sessions& sessions)
{
    const auto title = UnicodeText::trimmed(host.title);
    for (const auto ellipsis : ellipses) {
        if (!title.ends_with(ellipsis)) {
            continue;
        }
        // The sizes are in bytes, "…" being three in UTF-8, whereas the length test below counts
        // characters.
        const auto prefix = UnicodeText::lowercased(title.substr(0, title.size() - ellipsis.size()));
        if (characterCount(prefix) < shortestTitlePrefix) {
            // Leaves the loop, not the function: the rule for a window titled like its application
            // still gets its turn.
            break;
        }
        const AgentSession* only = nullptr;
        int count = 0;
        for (const auto& session : sessions) {
            if (UnicodeText::lowercased(session.title).starts_with(prefix)) {
                only = &session;
                ++count;
            }
        }
        // Several conversations with the same beginning leave the cut title ambiguous, so none is
        // picked.
        if (count == 1) {
            return only->context();
        }
        break;
    }
    if ((title.empty() || equalIgnoringCase(title, host.name)) && sessions.size() == 1) {
        return sessions.front().context();
    }
    return std::nullopt;
}

// The application window that the host window is: the one standard window with its title, else the
// only standard window; none when the windows cannot be told apart.
AccessibilityElementRef rootWindow(const AccessibilityElement& application, const std::string& title)
{
    const auto windows = application.elements(Attribute::windows);
    if (!windows) {
        return nullptr;
    }
    std::vector<AccessibilityElementRef> standard;
    std::vector<AccessibilityElementRef> titled;
    for (const auto& window : *windows) {
        if (!window || window->text(Attribute::subrole) != "AXStandardWindow") {
            continue;
        }
        standard.push_back(window);
        if (!title.empty() && window->text(Attribute::title) == title) {
            titled.push_back(window);
        }
    }
    // Two windows with the wanted title also make at least two standard windows, so the line below
    // then gives none.
    if (titled.size() == 1) {
        return titled.front();
    }
    return standard.size() == 1 ? standard.front() : nullptr;
}

// What the walk gathers and decide() judges. Keyed storage makes repeated sightings of one
// conversation count once.
struct Findings
{
    // By thread id, or by project key for a project context; a later find replaces an earlier one.
    std::map<std::string, ViewedContext> contexts;
    // Set even when the route names nothing known; that alone rules out the fallback later.
    bool sawLocalAddress = false;

    void add(ViewedContext context)
    {
        // The key is copied out first, since the context it comes from is moved into the map on
        // the next line.
        auto key = context.threadID.empty() ? context.cwd : context.threadID;
        contexts.insert_or_assign(std::move(key), std::move(context));
    }
};

// Takes evidence from one element: a web area speaks through its address, a selectable element
// through its title, and then just while it is selected. Web areas on other hosts are ignored and
// do not count as a local address.
void inspect(const AccessibilityElement& element, const AgentHostIdentity& host, const Sessions& sessions,
             const Projects& projects, Findings& findings)
{
    const auto role = element.text(Attribute::role);
    if (role == "AXWebArea") {
        const auto url = element.text(Attribute::url);
        const auto address = url ? parseAddress(*url) : std::nullopt;
        if (address && address->host && contains(localHosts, *address->host)) {
            findings.sawLocalAddress = true;
            if (auto context = routeContext(*address, sessions, projects)) {
                findings.add(std::move(*context));
            }
        }
    } else if (role && contains(selectableRoles, *role) && element.boolean(Attribute::selected) == true) {
        if (const auto title = element.text(Attribute::title)) {
            if (auto context = match(*title, host, sessions, projects)) {
                findings.add(std::move(*context));
            }
        }
    }
}

// Breadth first from the window, so the sidebar rows near the top are reached early; bounded by
// element count and by time, since every read waits for the other application.
Findings walk(const AccessibilityElementRef& root, const AgentHostIdentity& host, const Sessions& sessions,
              const Projects& projects, const std::function<double()>& uptime)
{
    Findings findings;
    // The time is checked before each element, so a slow read already under way can still run past
    // the deadline.
    const double deadline = uptime() + walkTimeLimit;
    std::vector<AccessibilityElementRef> queue {root};
    for (std::size_t index = 0; index < walkElementLimit && index < queue.size() && uptime() < deadline;) {
        // A copy of the reference, because pushing children may move the queue's storage while
        // this element is still in use.
        const auto element = queue[index++];
        inspect(*element, host, sessions, projects, findings);
        const auto children = element->elements(Attribute::children);
        // Limiting the queue as well as the visits keeps one element with a huge number of
        // children from filling memory with references that would not be visited.
        for (std::size_t at = 0; children && at < children->size() && queue.size() < walkElementLimit; ++at) {
            // Null children are left out, since each queued element is dereferenced when its turn
            // comes.
            if ((*children)[at]) {
                queue.push_back((*children)[at]);
            }
        }
    }
    return findings;
}

// A single conversation wins over any number of projects, as it is the more precise find: one
// conversation and two projects give the conversation.
std::optional<ViewedContext> decide(const Findings& findings, const std::optional<ViewedContext>& fallback)
{
    const ViewedContext* thread = nullptr;
    int threads = 0;
    for (const auto& [key, context] : findings.contexts) {
        if (!context.threadID.empty()) {
            thread = &context;
            ++threads;
        }
    }
    if (threads == 1) {
        return *thread;
    }
    // A lone entry here must be a project, because a lone conversation has already been returned.
    if (findings.contexts.size() == 1) {
        return findings.contexts.begin()->second;
    }
    // A local web view that names nothing we know means the window shows something else.
    if (findings.contexts.empty() && !findings.sawLocalAddress) {
        return fallback;
    }
    // Reached with several conversations, with several projects and no conversation, or with a
    // local address that led nowhere.
    return std::nullopt;
}

} // namespace

std::optional<ViewedContext> resolve(const AgentHostIdentity& host, const Sessions& sessions, const Projects& projects,
                                     const Desktop& desktop)
{
    // A title that already names something settles the matter without asking the other
    // application.
    if (auto context = match(host.title, host, sessions, projects)) {
        return context;
    }
    auto fallback = titleFallback(host, sessions);
    if (!desktop.accessibility.isProcessTrusted()) {
        return fallback;
    }
    // The tree is read only while Antigravity is in front, where the user is looking.
    const auto frontmost = desktop.workspace.frontmostApplication();
    // The process is compared, not the window; which of its windows is meant is settled by
    // rootWindow().
    if (!frontmost || frontmost->processID != host.processID) {
        return fallback;
    }
    const auto application = desktop.accessibility.application(host.processID);
    // Set before the first read, because listing the windows already waits for the other
    // application.
    application->setMessagingTimeout(messagingTimeout);
    const auto root = rootWindow(*application, host.title);
    if (!root) {
        return fallback;
    }
    return decide(walk(root, host, sessions, projects, desktop.uptime), fallback);
}

} // namespace orvane::AntigravityWindowContext
