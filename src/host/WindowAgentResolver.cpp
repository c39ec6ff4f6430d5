/*
 * Decides from a window's bundle identifier, application name and title which agent it shows, and
 * which session. A host tied to one agent is settled by its identifier or name alone. Claude
 * desktop and terminal windows need their title read first for telling words, then compared with
 * the titles and ids of the known sessions. Ambiguous evidence gives none rather than a guess.
 * Apart from the patterns compiled once, no state is kept between calls.
 */
#include "host/WindowAgentResolver.h"

#include "host/UnicodeText.h"
#include "platform/AgentApplicationIds.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>

namespace orvane::WindowAgentResolver {
namespace {

// Hosts recognised by their exact bundle identifier; two more agents are recognised by application
// name in supports and source.
constexpr std::array<std::string_view, 4> agentBundles {AgentApplicationIds::codex, AgentApplicationIds::openCode,
                                                        AgentApplicationIds::claudeDesktop,
                                                        AgentApplicationIds::antigravity};

// The pattern is matched against a lowercased title, so it has to be written in lower case itself.
struct TerminalWord
{
    const char* pattern;
    AgentSource source;
};

// Each word stands alone between word boundaries, so "claude" is found in "claude — build" but
// not in "claudette".
constexpr std::array<TerminalWord, 4> terminalWords {{
    {"\\bcodex\\b", AgentSource::codex},
    {"\\bopencode\\b", AgentSource::opencode},
    {"\\bclaude\\b", AgentSource::claude},
    {"\\bdsh\\b", AgentSource::deepseek},
}};

// What hosts put between a session's name and the rest of a window title.
constexpr std::array<std::string_view, 4> titleSeparators {" — ", " - ", " | ", " · "};

bool contains(const auto& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Only the host name is lowercased here, so the word must be passed in lower case.
bool nameContains(const AgentHostIdentity& host, std::string_view word)
{
    return UnicodeText::lowercased(host.name).find(word) != std::string::npos;
}

// Expects a title that normalizedTitle has already trimmed and lowercased; the session's id and
// title get the same treatment here. The name must be the whole title or stand at one end next to
// a separator. A session "Fix login" matches "fix login — codex" and "codex | fix login", but not
// "fix login page" or "codex | fix login | main".
bool matchesTitle(const std::string& title, const AgentSession& session)
{
    if (title.empty()) {
        return false;
    }
    for (const std::string* field : {&session.id, &session.title}) {
        const std::string candidate = UnicodeText::lowercased(UnicodeText::trimmed(*field));
        if (candidate.empty()) {
            continue;
        }
        if (title == candidate) {
            return true;
        }
        for (const std::string_view separator : titleSeparators) {
            const std::string withSeparator = candidate + std::string(separator);
            const std::string separatorFirst = std::string(separator) + candidate;
            if (title.starts_with(withSeparator) || title.ends_with(separatorFirst)) {
                return true;
            }
        }
    }
    return false;
}

// Keep these steps the same as those matchesTitle applies to a session's fields, or equal names
// would stop matching.
std::string normalizedTitle(const AgentHostIdentity& host)
{
    return UnicodeText::lowercased(UnicodeText::trimmed(host.title));
}

// The one source among the matching sessions that pass `considered`; none when there are none or several.
template<typename Filter>
std::optional<AgentSource> soleMatchingSource(const AgentHostIdentity& host, const std::vector<AgentSession>& sessions,
                                              Filter considered)
{
    const std::string title = normalizedTitle(host);
    // A set, so several matching sessions of one source still count as one answer. Two claude
    // sessions named "build" give claude; a claude and a cowork session of that name give none.
    std::set<AgentSource> sources;
    for (const AgentSession& candidate : sessions) {
        if (considered(candidate.source) && matchesTitle(title, candidate)) {
            sources.insert(candidate.source);
        }
    }
    return sources.size() == 1 ? std::optional<AgentSource>(*sources.begin()) : std::nullopt;
}

// Words in the title come before sessions, and "cowork" comes before "claude code", so a title
// holding both gives cowork. Only claude and cowork sessions are considered afterwards; a session
// of another agent with the same name can neither win nor make the result ambiguous.
std::optional<AgentSource> claudeDesktopSource(const AgentHostIdentity& host, const std::vector<AgentSession>& sessions)
{
    const std::string title = UnicodeText::lowercased(host.title);
    if (title.find("cowork") != std::string::npos) {
        return AgentSource::cowork;
    }
    if (title.find("claude code") != std::string::npos || title.starts_with("code —") || title.starts_with("code -")) {
        return AgentSource::claude;
    }
    return soleMatchingSource(host, sessions, [](AgentSource source) {
        return source == AgentSource::claude || source == AgentSource::cowork;
    });
}

// Compiled once: the follower asks about terminal windows many times a second.
const std::array<std::unique_ptr<icu::RegexPattern>, terminalWords.size()>& terminalPatterns()
{
    static const auto patterns = [] {
        std::array<std::unique_ptr<icu::RegexPattern>, terminalWords.size()> compiled;
        // Fills the slots in the order of terminalWords, since terminalWordsIn uses one index for
        // both the pattern and its source.
        for (std::size_t index = 0; index < terminalWords.size(); ++index) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError {};
            compiled[index].reset(
                icu::RegexPattern::compile(icu::UnicodeString(terminalWords[index].pattern), parseError, status));
        }
        return compiled;
    }();
    return patterns;
}

std::vector<AgentSource> terminalWordsIn(const std::string& title)
{
    // An ICU matcher refers to its input instead of copying it, so this string has to outlive the
    // matchers made in the loop.
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(title);
    std::vector<AgentSource> found;
    for (std::size_t index = 0; index < terminalWords.size(); ++index) {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::RegexMatcher> matcher(terminalPatterns()[index]->matcher(text, status));
        // The status is tested before the matcher is used, because a failed creation gives no
        // matcher. A failed search counts as a word that was not found. Each word is added at most
        // once, however often the title repeats it.
        if (U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status)) {
            found.push_back(terminalWords[index].source);
        }
    }
    return found;
}

// One agent word in the title decides: "claude — build" gives claude. Two different ones, as in
// "codex or claude", give none at once, without asking the sessions. Only a title with no such
// word falls through to session names, where antigravity sessions are left out.
std::optional<AgentSource> terminalSource(const AgentHostIdentity& host, const std::vector<AgentSession>& sessions)
{
    const std::vector<AgentSource> words = terminalWordsIn(UnicodeText::lowercased(host.title));
    if (words.size() == 1) {
        return words.front();
    }
    if (!words.empty()) {
        return std::nullopt;
    }
    return soleMatchingSource(host, sessions, [](AgentSource source) { return source != AgentSource::antigravity; });
}

} // namespace

// Must accept every host that source can answer for, so a new case there needs its counterpart
// here. The reverse does not hold: a supported terminal may still yield no source.
bool supports(const AgentHostIdentity& host)
{
    return contains(terminalBundles, host.bundleIdentifier) || contains(agentBundles, host.bundleIdentifier)
        || nameContains(host, "deepseek harness") || nameContains(host, "grok");
}

std::optional<AgentSource> source(const AgentHostIdentity& host, const std::vector<AgentSession>& sessions)
{
    if (host.bundleIdentifier == AgentApplicationIds::codex) {
        return AgentSource::codex;
    }
    if (host.bundleIdentifier == AgentApplicationIds::openCode) {
        return AgentSource::opencode;
    }
    if (host.bundleIdentifier == AgentApplicationIds::antigravity) {
        return AgentSource::antigravity;
    }
    // The name tests run before the Claude desktop and terminal branches, so a terminal whose name
    // contains "grok" is taken as grok whatever its title says.
    if (nameContains(host, "deepseek harness")) {
        return AgentSource::deepseek;
    }
    if (nameContains(host, "grok")) {
        return AgentSource::grok;
    }
    if (host.bundleIdentifier == AgentApplicationIds::claudeDesktop) {
        return claudeDesktopSource(host, sessions);
    }
    if (contains(terminalBundles, host.bundleIdentifier)) {
        return terminalSource(host, sessions);
    }
    return std::nullopt;
}

// Stricter than soleMatchingSource: two matching sessions of the same source are ambiguous here,
// because one particular id is wanted. The search stops at the second match. An empty window title
// matches no session.
std::optional<std::string> session(const AgentHostIdentity& host, AgentSource source,
                                   const std::vector<AgentSession>& sessions)
{
    const std::string title = normalizedTitle(host);
    const AgentSession* found = nullptr;
    for (const AgentSession& candidate : sessions) {
        if (candidate.source == source && matchesTitle(title, candidate)) {
            if (found != nullptr) {
                return std::nullopt;
            }
            found = &candidate;
        }
    }
    return found == nullptr ? std::nullopt : std::optional<std::string>(found->id);
}

} // namespace orvane::WindowAgentResolver
