/*
 * Checks the plan made when a window is attached: whether its agent is recognised, what happens to
 * agent and session, and whether to follow, read the appearance or tell of a change. Each row
 * gives the window, what was attached before it and the agent shown then. These become a situation
 * that is decided against one fixed session list, and the resulting plan is compared with the
 * expected one. The rows do not build on each other, so each must state its whole past.
 */
#include "model/AttachDecision.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using AgentStep = AttachDecision::AgentStep;
using SessionStep = AttachDecision::SessionStep;

const std::string claudeDesktopBundle = "com.anthropic.claudefordesktop";

// The window number is a parameter so that a row can have two windows with equal titles, such as 8
// and 7, that still count as different.
AgentHostIdentity terminal(std::string title, std::uint32_t window = 7)
{
    return {window, 4100, "org.gnome.Terminal", "Terminal", std::move(title)};
}

// The process can vary as well: window 9 of process 5300 is another window than window 9 of
// process 5200.
AgentHostIdentity claudeApp(std::string title, std::uint32_t window = 9, std::int32_t process = 5200)
{
    return {window, process, claudeDesktopBundle, "Claude", std::move(title)};
}

AgentHostIdentity antigravity(std::string title, std::uint32_t window = 11)
{
    return {window, 6100, "com.google.antigravity", "Antigravity", std::move(title)};
}

TEST(AttachDecisionTest, DecidesEachKindOfWindowFromWhatWasShownBefore)
{
    // The one session that titles can name. "Fix the parser — claude" in a terminal selects it and
    // yields its id aaaa-1.
    AgentSession named;
    named.source = AgentSource::claude;
    named.id = "aaaa-1";
    named.title = "Fix the parser";
    const std::vector<AgentSession> sessions {named};

    const AgentIdentity codexApp = AgentIdentity::codex;
    // Carries the name "Claude Code", although the window's own name is "Claude". A recognised
    // Cowork window keeps "Claude", so the two agents differ in name as well as in source.
    const AgentIdentity claudeCode {claudeDesktopBundle, "Claude Code", AgentSource::claude};
    const AgentIdentity terminalClaude {"org.gnome.Terminal", "Terminal", AgentSource::claude};
    const AgentIdentity terminalCodex {"org.gnome.Terminal", "Terminal", AgentSource::codex};
    const AgentIdentity antigravityAgent {"com.google.antigravity", "Antigravity", AgentSource::antigravity};

    // The window, the one attached before, whether the agent shown then was recognised, and that agent.
    struct Before
    {
        AgentHostIdentity host;
        // Empty when nothing was attached before, which makes the window a new one.
        std::optional<AgentHostIdentity> previous;
        // Changes the outcome even if window and agent stay equal. For an unchanged "claude"
        // terminal, true asks for nothing, while false takes the agent up, resets the session,
        // follows and reads the appearance.
        bool formerRecognition = false;
        AgentIdentity agent;
    };
    // Three patterns run through the rows. A Claude Code window in the desktop app tells of a
    // change each time, but is followed only if it is new or renamed. An unrecognised terminal
    // stands in as Codex and resets the session each time, but tells only if the window is new or
    // was recognised before. A recognised window is silent: it follows and reads after a change,
    // and a session named by the title is followed even without one.
    const struct
    {
        const char* name;
        // Antigravity treats a rename differently from a terminal: the session stays, though the
        // window is followed and read again. A move from window 11 to window 12 does reset it.
        Before before;
        // Written with designated initialisers, which must keep the order in which the fields are
        // declared. A field left out takes its default, so a row that omits recognized does not
        // say the same as one that spells it out unless the default is equal.
        AttachDecision expected;
    } cases[] = {
        {"a new Claude desktop window is followed before it is recognised",
         {claudeApp("Claude"), std::nullopt, true, codexApp},
         {.recognized = false,
          .agentStep = AgentStep::takeUp,
          .agent = claudeCode,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true,
          .tellChange = true}},
        {"a Claude desktop window of another process is another window",
         {claudeApp("Claude", 9, 5300), claudeApp("Claude"), true, claudeCode},
         {.recognized = false,
          .agent = claudeCode,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true,
          .tellChange = true}},
        {"the same Claude desktop window renamed is followed again",
         {claudeApp("New chat"), claudeApp("Claude"), false, claudeCode},
         {.agent = claudeCode, .follow = true, .tellChange = true}},
        {"the same Claude desktop window as it was only tells",
         {claudeApp("Claude"), claudeApp("Claude"), false, claudeCode},
         {.agent = claudeCode, .tellChange = true}},
        {"a Claude Code session the title names stays with the Claude desktop app's rule",
         {claudeApp("Fix the parser — Claude"), claudeApp("Claude"), false, claudeCode},
         {.agent = claudeCode, .follow = true, .tellChange = true}},
        {"Cowork in the Claude desktop app is recognised",
         {claudeApp("Cowork — tasks"), std::nullopt, true, codexApp},
         {.recognized = true,
          .agentStep = AgentStep::takeUp,
          .agent = {claudeDesktopBundle, "Claude", AgentSource::cowork},
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true}},
        {"an unrecognised terminal stands in as Codex",
         {terminal("vim"), std::nullopt, true, codexApp},
         {.recognized = false,
          .agentStep = AgentStep::standIn,
          .agent = terminalCodex,
          .sessionStep = SessionStep::reset,
          .readAppearance = true,
          .tellChange = true}},
        {"the same unrecognised window again tells nothing",
         {terminal("vim"), terminal("vim"), false, terminalCodex},
         {.recognized = false,
          .agentStep = AgentStep::standIn,
          .agent = terminalCodex,
          .sessionStep = SessionStep::reset}},
        {"a recognised agent gone from the same window is told",
         {terminal("vim"), terminal("vim"), true, terminalClaude},
         {.recognized = false,
          .agentStep = AgentStep::standIn,
          .agent = terminalCodex,
          .sessionStep = SessionStep::reset,
          .readAppearance = true,
          .tellChange = true}},
        {"the same recognised window as it was asks for nothing",
         {terminal("claude"), terminal("claude"), true, terminalClaude},
         {.recognized = true, .agent = terminalClaude}},
        {"a session the title names is selected and followed",
         {terminal("Fix the parser — claude"), terminal("Fix the parser — claude"), true, terminalClaude},
         {.recognized = true,
          .agent = terminalClaude,
          .sessionStep = SessionStep::select,
          .session = "aaaa-1",
          .follow = true}},
        {"a renamed window drops the session and reads again",
         {terminal("claude — build"), terminal("claude"), true, terminalClaude},
         {.recognized = true,
          .agent = terminalClaude,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true}},
        {"another window with the same title is another window",
         {terminal("claude", 8), terminal("claude"), true, terminalClaude},
         {.recognized = true,
          .agent = terminalClaude,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true}},
        {"another agent in the same window is taken up",
         {terminal("codex"), terminal("codex"), true, terminalClaude},
         {.recognized = true,
          .agentStep = AgentStep::takeUp,
          .agent = terminalCodex,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true}},
        {"a window recognised only now takes its agent's choices up",
         {terminal("claude"), terminal("claude"), false, terminalClaude},
         {.recognized = true,
          .agentStep = AgentStep::takeUp,
          .agent = terminalClaude,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true}},
        {"the Codex app is named after its agent",
         {{3, 4200, "com.openai.codex", "Codex Desktop", "Codex"}, std::nullopt, true, terminalClaude},
         {.recognized = true,
          .agentStep = AgentStep::takeUp,
          .agent = codexApp,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true}},
        {"Antigravity keeps a session chosen by hand in the same window",
         {antigravity("notes — Antigravity"), antigravity("Antigravity"), true, antigravityAgent},
         {.recognized = true, .agent = antigravityAgent, .follow = true, .readAppearance = true}},
        {"Antigravity as it was asks for nothing",
         {antigravity("Antigravity"), antigravity("Antigravity"), true, antigravityAgent},
         {.recognized = true, .agent = antigravityAgent}},
        {"Antigravity never selects by title",
         {antigravity("aaaa-1"), antigravity("aaaa-1"), false, antigravityAgent},
         {.recognized = true,
          .agentStep = AgentStep::takeUp,
          .agent = antigravityAgent,
          .follow = true,
          .readAppearance = true}},
        {"Antigravity in another window drops the session",
         {antigravity("Antigravity", 12), antigravity("Antigravity"), true, antigravityAgent},
         {.recognized = true,
          .agent = antigravityAgent,
          .sessionStep = SessionStep::reset,
          .follow = true,
          .readAppearance = true}},
    };
    for (const auto& item : cases) {
        const Before& before = item.before;
        // Filled by position, so the order must stay window, previous window, recognition, agent.
        const AttachDecision::Situation situation {before.host, before.previous, before.formerRecognition,
                                                   before.agent};
        // The row's name is printed on failure, as the rows are too alike to be told apart by
        // their values.
        EXPECT_EQ(AttachDecision::decide(situation, sessions), item.expected) << item.name;
    }
}

} // namespace
} // namespace orvane
