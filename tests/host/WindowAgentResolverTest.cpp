/*
 * Pins down how a window is tied to a coding agent: bundle, name and title lead to a supported
 * flag and a source, and the title together with a session list leads to one session id. Tests
 * build windows and sessions through two helpers, hand them to the resolver and compare the
 * answer. Ambiguous rows expect no answer rather than the first candidate. The tests share
 * constants but no changing state, so their order does not matter.
 */
#include "host/WindowAgentResolver.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

namespace Resolver = WindowAgentResolver;

constexpr const char* claudeDesktop = "com.anthropic.claudefordesktop";
constexpr const char* gnomeTerminal = "org.gnome.Terminal";

// The parameters run bundle, title, name, while the identity takes name before title, so the
// arguments swap places here. The fixed 7 and 42 make two windows from this helper differ in
// nothing but the three strings.
AgentHostIdentity window(std::string bundle, std::string title, std::string name = "App")
{
    return {7, 42, std::move(bundle), std::move(name), std::move(title)};
}

// Sets the three fields the resolver tests vary and leaves the rest of the session at its
// defaults.
AgentSession agentSession(AgentSource source, std::string id, std::string title)
{
    AgentSession session;
    session.source = source;
    session.id = std::move(id);
    session.title = std::move(title);
    return session;
}

TEST(WindowAgentResolverTest, TitleRuleTakesTheSessionNameAtEitherEndBesideASeparator)
{
    // The id is given in lower case so that the row "019A-77 — codex" shows both that an id counts
    // as a session name and that its case is ignored.
    const std::vector<AgentSession> sessions {agentSession(AgentSource::codex, "019a-77", "Fix the parser")};
    // A separator needs spaces around it, and the name must fill everything on one side of it.
    // "Fix the parser—my-app" lacks the spaces, and "my-app — Fix the parser — more" has the name
    // in the middle, so both fail. Whitespace around the whole title is ignored, including the
    // ideographic and no-break spaces.
    const struct
    {
        const char* title;
        bool matches;
    } cases[] = {
        {"Fix the parser", true},
        {"Fix the parser — my-app", true},
        {"my-app | Fix the parser", true},
        {"fix the parser - my-app", true},
        {"my-app · FIX THE PARSER", true},
        {" \n\u3000Fix the parser\u00A0\t", true},
        {"019A-77 — codex", true},
        {"Fix the parser—my-app", false},
        {"Fix the parser and more", false},
        {"my-app — Fix the parser — more", false},
        {"Fix the parser · ", false},
        {"", false},
        {" \n\t", false},
    };
    for (const auto& item : cases) {
        const auto found = Resolver::session(window(gnomeTerminal, item.title), AgentSource::codex, sessions);
        // Compares two booleans, so a row with false accepts an empty result as well as a
        // different id.
        EXPECT_EQ(found == std::optional<std::string>("019a-77"), item.matches) << item.title;
    }
}

TEST(WindowAgentResolverTest, TitleRuleLowercasesBeyondAscii)
{
    // Lowercasing ASCII alone would leave Ä and the Greek capitals as they are, and the title
    // would no longer equal the session's name.
    const std::vector<AgentSession> sessions {agentSession(AgentSource::claude, "x", "ÄNDERUNG ΣΟΦΊΑ")};
    EXPECT_EQ(Resolver::session(window(gnomeTerminal, "änderung σοφία — zsh"), AgentSource::claude, sessions), "x");
}

TEST(WindowAgentResolverTest, SessionNeedsExactlyOneMatchOfTheSource)
{
    const AgentSession byTitle = agentSession(AgentSource::claude, "a1", "build");
    // Its id equals the other session's title. With both in the list "build" has two matches, and
    // the result is empty instead of a1.
    const AgentSession byID = agentSession(AgentSource::claude, "build", "something else");
    const AgentSession otherSource = agentSession(AgentSource::codex, "c1", "build");
    // Id and title are nothing but whitespace. Such a session must not match a title whose part
    // before the separator is blank too, as in "  — zsh".
    const AgentSession blank = agentSession(AgentSource::claude, "  ", "\n");
    const auto host = window(gnomeTerminal, "build — zsh");
    EXPECT_EQ(Resolver::session(host, AgentSource::claude, {byTitle, otherSource, blank}), "a1");
    EXPECT_EQ(Resolver::session(host, AgentSource::claude, {byTitle, byID}), std::nullopt);
    EXPECT_EQ(Resolver::session(host, AgentSource::opencode, {byTitle, otherSource}), std::nullopt);
    EXPECT_EQ(Resolver::session(window(gnomeTerminal, "  — zsh"), AgentSource::claude, {blank}), std::nullopt);
}

TEST(WindowAgentResolverTest, SupportsTerminalsAgentAppsAndNamedHosts)
{
    // Bundles are compared with their case, so "com.apple.terminal" fails where
    // "com.apple.Terminal" passes. A name needs no whole word, as "Groker" shows, and an agent's
    // word in the title does not make a browser supported.
    const struct
    {
        AgentHostIdentity host;
        bool supported;
    } cases[] = {
        {window("com.apple.Terminal", ""), true},
        {window("com.mitchellh.ghostty", ""), true},
        {window(gnomeTerminal, ""), true},
        {window("org.kde.konsole", ""), true},
        {window("XTerm", ""), true},
        {window("com.openai.codex", ""), true},
        {window("ai.opencode.desktop", ""), true},
        {window(claudeDesktop, ""), true},
        {window("com.google.antigravity", ""), true},
        {window("", "", "DeepSeek Harness"), true},
        {window("", "", "Groker"), true},
        {window("com.apple.terminal", ""), false},
        {window("org.mozilla.firefox", "codex — fix tests", "Firefox"), false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(Resolver::supports(item.host), item.supported) << item.host.bundleIdentifier << item.host.name;
    }
}

TEST(WindowAgentResolverTest, TerminalBundlesListTheKnownFourFirst)
{
    const std::array<std::string_view, 4> known {"com.apple.Terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty",
                                                 "dev.warp.Warp-Stable"};
    // Must stop the test before std::equal runs, because its three-iterator form reads as many
    // elements from the second range as the first one has.
    ASSERT_GT(Resolver::terminalBundles.size(), known.size());
    EXPECT_TRUE(std::equal(known.begin(), known.end(), Resolver::terminalBundles.begin()));
    for (const std::string_view bundle : Resolver::terminalBundles) {
        // An empty entry would equal the bundle of hosts that are known by name alone.
        EXPECT_FALSE(bundle.empty());
    }
}

TEST(WindowAgentResolverTest, SourceOfAgentAppsAndNamedHosts)
{
    // With no sessions to consult, the rows show the order of the other clues. An agent app's
    // bundle beats a name and title that point elsewhere, DeepSeek beats Grok when a name holds
    // both, and a name with "grok" is decisive even under the Claude desktop bundle.
    const std::vector<AgentSession> none;
    const struct
    {
        AgentHostIdentity host;
        std::optional<AgentSource> expected;
    } cases[] = {
        {window("com.openai.codex", "claude code", "Grok"), AgentSource::codex},
        {window("ai.opencode.desktop", "codex", "grok"), AgentSource::opencode},
        {window("com.google.antigravity", "Claude Code", "Grok"), AgentSource::antigravity},
        {window("", "", "DeepSeek Harness for Grok"), AgentSource::deepseek},
        {window("", "", "Groker"), AgentSource::grok},
        {window(claudeDesktop, "x", "grok"), AgentSource::grok},
        {window("org.mozilla.firefox", "codex"), std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(Resolver::source(item.host, none), item.expected) << item.host.bundleIdentifier << item.host.name;
    }
}

TEST(WindowAgentResolverTest, SourceInTheClaudeDesktopApp)
{
    const AgentSession claude = agentSession(AgentSource::claude, "c1", "Refactor store");
    const AgentSession cowork = agentSession(AgentSource::cowork, "w1", "Quarterly report");
    // Shares its title with the Claude session but has another source, so "Refactor store" points
    // to two sources and gives none.
    const AgentSession coworkTwin = agentSession(AgentSource::cowork, "w2", "Refactor store");
    const AgentSession codex = agentSession(AgentSource::codex, "x1", "Plan trip");
    const std::vector<AgentSession> sessions {claude, cowork, codex};
    // "Cowork" is looked for before "Claude Code", since a title holding both gives cowork. "Code"
    // counts at the very start, so one leading space loses it. Sessions then decide between claude
    // and cowork, and a matching codex session is ignored.
    const struct
    {
        const char* title;
        std::vector<AgentSession> sessions;
        std::optional<AgentSource> expected;
    } cases[] = {
        {"Cowork — Claude Code", {}, AgentSource::cowork},
        {"Claude Code", {}, AgentSource::claude},
        {"Code — my-app", {}, AgentSource::claude},
        {"code - my-app", {}, AgentSource::claude},
        {" Code — my-app", {}, std::nullopt},
        {"Refactor store — Claude", sessions, AgentSource::claude},
        {"Quarterly report", sessions, AgentSource::cowork},
        {"Refactor store", {claude, coworkTwin}, std::nullopt},
        {"Plan trip", sessions, std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(Resolver::source(window(claudeDesktop, item.title), item.sessions), item.expected) << item.title;
    }
}

TEST(WindowAgentResolverTest, SourceInATerminalComesFromOneWholeWordElseTheSessions)
{
    const AgentSession claude = agentSession(AgentSource::claude, "c1", "zsh");
    // Matches the title "deploy" by name, yet a terminal does not take antigravity from a session.
    // In "review — zsh" it therefore does not compete with codex.
    const AgentSession antigravity = agentSession(AgentSource::antigravity, "g1", "deploy");
    const AgentSession codex = agentSession(AgentSource::codex, "x1", "review");
    const AgentSession claudeReview = agentSession(AgentSource::claude, "c2", "review");
    // A word naming an agent comes first. Two different ones cancel out, while "claude — claude"
    // still names one source. A hyphen ends a word, so "claude-tools" counts. Without such a word
    // the sessions decide, if their matches agree on a source.
    const struct
    {
        const char* title;
        std::vector<AgentSession> sessions;
        std::optional<AgentSource> expected;
    } cases[] = {
        {"codex — fix tests", {}, AgentSource::codex},
        {"dsh", {}, AgentSource::deepseek},
        {"OpenCode | api", {}, AgentSource::opencode},
        {"(claude) build", {}, AgentSource::claude},
        {"user@host: ~/src/claude-tools", {}, AgentSource::claude},
        {"codex vs opencode", {codex}, std::nullopt},
        {"claude — claude", {}, AgentSource::claude},
        // No whole word: inside another word, beside a digit or an underscore.
        {"claudette", {}, std::nullopt},
        {"codex2 - x", {}, std::nullopt},
        {"claude_code", {}, std::nullopt},
        {"zsh", {claude}, AgentSource::claude},
        {"deploy", {antigravity}, std::nullopt},
        {"review", {codex, claudeReview}, std::nullopt},
        {"review — zsh", {codex, antigravity}, AgentSource::codex},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(Resolver::source(window(gnomeTerminal, item.title), item.sessions), item.expected) << item.title;
    }
}

TEST(WindowAgentResolverTest, IdentityChangesWithTheTitle)
{
    // Bundle, name and both numbers are equal throughout, so the title alone makes the difference.
    // A renamed window thus shows up as a changed identity.
    const auto before = window(gnomeTerminal, "codex");
    EXPECT_EQ(before, window(gnomeTerminal, "codex"));
    EXPECT_NE(before, window(gnomeTerminal, "codex — done"));
}

} // namespace
} // namespace orvane
