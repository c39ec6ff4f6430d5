/*
 * Covers what the model does when a window is attached and when the user chooses a session,
 * project, day or language. attach() works out the agent from the host's bundle and title,
 * restores or clears the selection, and queues a follow or an appearance read where one is needed.
 * The tests count the queued work and the announced changes instead of letting them run, and drain
 * them through settled() before the next step. The harness's defaults stand for what outlives a
 * selection.
 */
#include "model/MeterModel.h"
#include "model/MeterModelHarness.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::MeterModelHarness;

const std::string claudeSession = "aaaaaaaa-0000-4000-8000-000000000001";

// The window number is fixed by default, so two calls with different titles mean one window that
// was renamed.
AgentHostIdentity terminal(std::string title, std::uint32_t window = 7)
{
    return {window, 4100, "org.gnome.Terminal", "Terminal", std::move(title)};
}

// The process can be varied too, because a window is told apart by its number together with its
// process.
AgentHostIdentity claudeDesktop(std::string title, std::uint32_t window = 9, std::int32_t process = 5200)
{
    return {window, process, "com.anthropic.claudefordesktop", "Claude", std::move(title)};
}

// The model after its first attachment, with the work that started drained and the counts reset, so
// each check sees only what the next call does.
struct Attached
{
    MeterModelHarness harness;
    std::shared_ptr<MeterModel> model = harness.make();

    void settled()
    {
        // Draining comes before the resets, because the drained work can itself announce changes.
        harness.settle();
        harness.changes = 0;
        harness.appearanceChanges = 0;
    }
    // Only follows that have not run yet are counted, so a check has to read this before settled()
    // empties the queue.
    std::size_t follows() const { return harness.queues.at("orvane.browsing")->pending.size(); }
    std::size_t appearanceReads() const { return harness.queues.at("orvane.appearance")->pending.size(); }
};

TEST(MeterModelAttachTest, SameTerminalWindowAndTitleAsksForNothing)
{
    Attached attached;
    auto& model = attached.model;
    model->knownSessions = {AgentSession {AgentSource::claude, claudeSession, "/work", "Fix parser"}};
    // The title names the agent but not the session Fix parser. The window is therefore recognised
    // as Claude while no session is selected.
    model->attach(terminal("claude · build"));
    EXPECT_EQ(*model->agent, (AgentIdentity {"org.gnome.Terminal", "Terminal", AgentSource::claude}));
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_FALSE(model->selectedSession.has_value());
    EXPECT_EQ(attached.follows(), 1U);
    attached.settled();

    model->hostAppearance = HostAppearance::dark; // an appearance refresh would reset it for a terminal
    model->attach(terminal("claude · build"));
    EXPECT_EQ(attached.follows(), 0U);
    EXPECT_EQ(attached.harness.changes, 0);
    EXPECT_EQ(*model->hostAppearance, HostAppearance::dark);

    // A new title in the same window is enough to follow again and refresh the appearance. For a
    // terminal that refresh takes effect at once, without a queued read, so the dark theme is gone
    // by the next line.
    model->attach(terminal("claude · test"));
    EXPECT_EQ(attached.follows(), 1U);
    EXPECT_FALSE(model->hostAppearance->has_value());
    EXPECT_EQ(attached.harness.appearanceChanges, 1);
}

TEST(MeterModelAttachTest, TerminalWindowNamingASessionSelectsIt)
{
    Attached attached;
    auto& model = attached.model;
    model->knownSessions = {AgentSession {AgentSource::claude, claudeSession, "/work", "Fix parser"},
                            AgentSession {AgentSource::claude, "other", "/work", "Other"}};
    // The title carries a known session's title, which selects that session and not the other one
    // of the same agent.
    model->attach(terminal("Fix parser — claude"));
    EXPECT_EQ(model->selectedSession, claudeSession);
    attached.settled();

    // The match is made again on every attachment, even to the same window and title.
    model->chooseSession("other");
    attached.settled();
    model->attach(terminal("Fix parser — claude"));
    EXPECT_EQ(model->selectedSession, claudeSession);
    EXPECT_EQ(attached.follows(), 1U);
    EXPECT_EQ(attached.appearanceReads(), 0U);
}

TEST(MeterModelAttachTest, UnrecognisedWindowResetsTheStateEachTimeButCallsOutOnce)
{
    Attached attached;
    auto& model = attached.model;
    attached.harness.defaults.set("project", "/work/alpha");
    model->selectedProject = "/work/alpha";
    model->loading = true;
    const AgentHostIdentity editor {3, 77, "org.gnu.emacs", "Emacs", "notes.txt"};

    model->attach(editor);
    EXPECT_FALSE(*model->targetRecognized);
    EXPECT_EQ(*model->agent, (AgentIdentity {"org.gnu.emacs", "Emacs", AgentSource::codex}));
    // The project is cleared in the model but not in the defaults, so a window recognised later
    // can still get /work/alpha back.
    EXPECT_FALSE(model->selectedProject->has_value());
    EXPECT_EQ(attached.harness.defaults.values.at("project"), "/work/alpha");
    // No follow is queued for an unrecognised window, so no run would come to end a loading state
    // left on.
    EXPECT_FALSE(*model->loading);
    EXPECT_EQ(attached.harness.changes, 1);
    EXPECT_EQ(attached.follows(), 0U);
    attached.settled();

    model->hostAppearance = HostAppearance::dark;
    // Puts back state that the repeated attachment has to clear. It does so without announcing a
    // change and without touching the theme.
    model->agentSessions = {AgentSession {AgentSource::codex, "s"}};
    model->attach(editor);
    EXPECT_TRUE(model->agentSessions->empty());
    EXPECT_EQ(attached.harness.changes, 0);
    EXPECT_EQ(*model->hostAppearance, HostAppearance::dark);

    // The same application with another title is another window identity.
    model->attach({3, 77, "org.gnu.emacs", "Emacs", "todo.txt"});
    EXPECT_EQ(attached.harness.changes, 1);
    EXPECT_FALSE(model->hostAppearance->has_value());
}

TEST(MeterModelAttachTest, ClaudeDesktopWindowWaitsForTheFollowToRecogniseIt)
{
    Attached attached;
    auto& model = attached.model;
    // The bundle tells that this is Claude, but not whether a session is in view. The window stays
    // unrecognised and loading until a follow has looked.
    model->attach(claudeDesktop("Claude"));
    EXPECT_EQ(*model->agent, (AgentIdentity {"com.anthropic.claudefordesktop", "Claude Code", AgentSource::claude}));
    EXPECT_FALSE(*model->targetRecognized);
    EXPECT_TRUE(*model->loading);
    EXPECT_EQ(attached.follows(), 1U);
    EXPECT_EQ(attached.appearanceReads(), 1U);
    EXPECT_GE(attached.harness.changes, 1);
    attached.settled();

    // Sets by hand what a finished follow would have found. Attaching the same window again must
    // not throw it away.
    model->targetRecognized = true;
    model->selectedSession = "local_1";
    model->attach(claudeDesktop("Claude"));
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_EQ(model->selectedSession, "local_1");
    EXPECT_EQ(attached.follows(), 0U);
    EXPECT_EQ(attached.harness.changes, 1);

    // A new title asks for another follow but keeps the session, and the appearance is not read
    // again because the window is the same.
    model->attach(claudeDesktop("Claude — Fix parser"));
    EXPECT_EQ(model->selectedSession, "local_1");
    EXPECT_EQ(attached.follows(), 1U);
    EXPECT_EQ(attached.appearanceReads(), 0U);
    attached.settled();

    // Another process behind the same window number is another window.
    model->attach(claudeDesktop("Claude — Fix parser", 9, 5300));
    EXPECT_FALSE(*model->targetRecognized);
    EXPECT_FALSE(model->selectedSession.has_value());
}

TEST(MeterModelAttachTest, CoworkWindowIsARecognisedAgentNamedClaude)
{
    Attached attached;
    // The title alone turns the Claude desktop bundle into the cowork source. It is recognised at
    // once, without waiting for a follow as the Claude Code window does.
    attached.model->attach(claudeDesktop("Cowork — plan the week"));
    EXPECT_EQ(*attached.model->agent,
              (AgentIdentity {"com.anthropic.claudefordesktop", "Claude", AgentSource::cowork}));
    EXPECT_TRUE(*attached.model->targetRecognized);
    EXPECT_EQ(attached.appearanceReads(), 1U);
}

TEST(MeterModelAttachTest, EachAgentKeepsItsOwnProject)
{
    Attached attached;
    auto& model = attached.model;
    // Codex keeps its project under the plain key, and opencode under a key that ends in its own
    // name.
    attached.harness.defaults.set("project", "/work/codex");
    attached.harness.defaults.set("project.opencode", "/work/opencode");
    model->attach({1, 10, "com.openai.codex", "Codex", "Codex"});
    attached.settled();
    EXPECT_EQ(*model->agent, AgentIdentity::codex);

    model->attach(terminal("opencode"));
    EXPECT_EQ(*model->agent, (AgentIdentity {"org.gnome.Terminal", "Terminal", AgentSource::opencode}));
    EXPECT_EQ(*model->selectedProject, "/work/opencode");
    // The old agent's figures are emptied on a switch, and loading stays on until the new agent's
    // follow has published.
    EXPECT_EQ(*model->snapshot, UsageSnapshot());
    EXPECT_TRUE(*model->loading);

    model->attach({1, 10, "com.openai.codex", "Codex", "Codex"});
    EXPECT_EQ(*model->selectedProject, "/work/codex");
}

TEST(MeterModelAttachTest, WindowRecognisedAfterALaterRefreshTakesTheStoredProject)
{
    Attached attached;
    auto& model = attached.model;
    attached.harness.defaults.set("project", "/work/codex");
    // Bound before the first refresh listed any session: nothing names an agent yet.
    model->attach(terminal("zsh — fix tests"));
    EXPECT_FALSE(*model->targetRecognized);
    EXPECT_FALSE(model->selectedProject->has_value());
    attached.settled();

    // Window and title are the same as before; only the list of known sessions has grown. An
    // unrecognised window already carries the codex source, as the Emacs test shows, so the
    // project has to come back on recognition and not on a change of source.
    model->knownSessions = {AgentSession {AgentSource::codex, "s1", "/work/codex", "fix tests"}};
    model->attach(terminal("zsh — fix tests"));
    EXPECT_TRUE(*model->targetRecognized);
    EXPECT_EQ(model->agent->source, AgentSource::codex);
    EXPECT_EQ(*model->selectedProject, "/work/codex");
    EXPECT_TRUE(*model->loading);
}

TEST(MeterModelAttachTest, AntigravityWindowKeepsAHandChosenSession)
{
    Attached attached;
    auto& model = attached.model;
    const AgentHostIdentity window {4, 30, "com.google.antigravity", "Antigravity", "alpha — Antigravity"};
    model->attach(window);
    EXPECT_EQ(model->agent->name, "Antigravity");
    attached.settled();
    model->chooseSession("conversation-1");
    attached.settled();

    AgentHostIdentity retitled = window;
    // The title now points to another workspace, yet a session chosen by hand stays as long as the
    // window is the same. Window 5 of the same process ends it.
    retitled.title = "beta — Antigravity";
    model->attach(retitled);
    EXPECT_EQ(model->selectedSession, "conversation-1");
    EXPECT_EQ(attached.follows(), 1U);

    model->attach({5, 30, "com.google.antigravity", "Antigravity", "beta — Antigravity"});
    EXPECT_FALSE(model->selectedSession.has_value());
}

TEST(MeterModelAttachTest, ChoicesAreKeptAndAskForAForcedFollow)
{
    Attached attached;
    auto& model = attached.model;
    model->attach(terminal("opencode"));
    attached.settled();

    model->chooseProject("/work/beta");
    EXPECT_EQ(*model->selectedProject, "/work/beta");
    EXPECT_EQ(attached.harness.defaults.values.at("project.opencode"), "/work/beta");
    EXPECT_EQ(attached.follows(), 1U);
    attached.settled();

    // Choosing a session drops the project and its stored key, so session and project are not both
    // in force. The new session still asks for one follow.
    model->chooseSession("ses_1");
    EXPECT_EQ(model->selectedSession, "ses_1");
    EXPECT_FALSE(model->selectedProject->has_value());
    EXPECT_FALSE(attached.harness.defaults.has("project.opencode"));
    EXPECT_EQ(attached.follows(), 1U);
    attached.settled();

    // Stores a project first, so that the nullopt choice has a key to remove.
    model->chooseProject("/work/gamma");
    model->chooseProject(std::nullopt);
    EXPECT_FALSE(attached.harness.defaults.has("project.opencode"));
}

TEST(MeterModelAttachTest, ChosenDayIsTheStartOfItsDayUnlessToday)
{
    // The harness clock stands at noon, so going back twelve hours gives the start of today.
    const double midnight = MeterModelHarness::noon - 12 * 3600;
    const struct
    {
        std::optional<double> chosen;
        std::optional<double> kept;
    } cases[] {
        {std::nullopt, std::nullopt},
        {midnight + 23 * 3600, std::nullopt},
        {midnight, std::nullopt},
        {midnight - MeterModelHarness::day + 18.5 * 3600, midnight - MeterModelHarness::day},
        {midnight + MeterModelHarness::day + 60, midnight + MeterModelHarness::day},
    };
    for (const auto& item : cases) {
        Attached attached;
        attached.model->chooseDate(item.chosen);
        EXPECT_EQ(*attached.model->selectedDate, item.kept) << item.chosen.value_or(-1);
        // The choice queues a follow in the rows that keep nullopt as well.
        EXPECT_EQ(attached.follows(), 1U);
    }
}

TEST(MeterModelAttachTest, LanguageChoiceIsStoredAndSystemChangesCountOnlyWhenFollowed)
{
    Attached attached;
    auto& model = attached.model;
    int willChange = 0;
    const auto subscription = model->subscribeWillChange([&] { ++willChange; });

    // With nothing stored the language follows the system, so a system change is announced to the
    // subscriber and counted as a change.
    model->systemLanguageChanged();
    EXPECT_EQ(willChange, 1);
    EXPECT_EQ(attached.harness.changes, 1);

    model->chooseLanguage(InterfaceLanguage::english);
    EXPECT_EQ(attached.harness.defaults.values.at("interfaceLanguage"), "en");
    EXPECT_EQ(attached.harness.changes, 2);
    // Cleared so that the zero below speaks only of the system change and not of the choice just
    // made.
    willChange = 0;
    model->systemLanguageChanged();
    EXPECT_EQ(willChange, 0);
    EXPECT_EQ(attached.harness.changes, 2);
}

} // namespace
} // namespace orvane
