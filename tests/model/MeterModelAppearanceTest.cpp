/*
 * Drives the reading of a host application's theme and fonts through queues that the test runs by
 * hand. refreshHostAppearance() puts a read on the appearance queue, running it posts the result
 * to the main queue, and draining that queue applies it to the model. Between these steps the
 * tests change the bound host or the files to see which results are kept. Theme changes are
 * counted in appearanceChanges, while a change of typography shows up in changes.
 */
#include "model/MeterModel.h"
#include "model/MeterModelHarness.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::MeterModelHarness;

const AgentHostIdentity codexWindow {1, 10, "com.openai.codex", "Codex", "Codex"};
// Differs from codexWindow only in the window number, so a check that compared process or bundle
// alone would take the two for the same window.
const AgentHostIdentity otherCodexWindow {2, 10, "com.openai.codex", "Codex", "Codex"};
const AgentHostIdentity antigravityWindow {3, 30, "com.google.antigravity", "Antigravity", "alpha"};
const AgentHostIdentity terminalWindow {4, 40, "org.gnome.Terminal", "Terminal", "claude"};

class MeterModelAppearanceTest : public ::testing::Test
{
protected:
    MeterModelHarness harness;
    // Has to stay below harness: members are initialised in declaration order, and make() needs a
    // finished harness.
    std::shared_ptr<MeterModel> model = harness.make();

    void SetUp() override
    {
        harness.folder.write("home/.codex/config.toml", "[desktop]\nappearanceTheme = \"dark\"\n");
        harness.folder.write("resources/AntigravityFonts/GoogleSansFlex-UI.ttf", "font bytes");
    }

    // Binds the host without the attachment's own follow and appearance work.
    void bind(const AgentHostIdentity& host) { model->attachedHost = host; }
    // Counts reads still waiting to run; a finished one has already left the queue.
    std::size_t reads() const { return harness.queues.at("orvane.appearance")->pending.size(); }
    void finishRead()
    {
        // A failed assertion returns from this helper only, so the test body carries on with the
        // main queue undrained.
        ASSERT_TRUE(harness.appearance().runOne());
        harness.mainQueue.drain();
    }
};

TEST_F(MeterModelAppearanceTest, ReadsTheHostsThemeOnceAtATime)
{
    bind(codexWindow);
    model->refreshHostAppearance();
    // While the first read is pending, a second request adds nothing to the queue.
    model->refreshHostAppearance();
    EXPECT_EQ(reads(), 1U);
    finishRead();
    // hostAppearance wraps an optional: * and -> reach that optional, so has_value() tells whether
    // a theme is known.
    EXPECT_EQ(*model->hostAppearance, HostAppearance::dark);
    EXPECT_EQ(harness.appearanceChanges, 1);

    model->refreshHostAppearance();
    finishRead();
    EXPECT_EQ(harness.appearanceChanges, 1) << "an unchanged theme is not announced";

    // No appearance read replaces a dark one.
    harness.folder.write("home/.codex/config.toml", "");
    model->refreshHostAppearance();
    finishRead();
    EXPECT_FALSE(model->hostAppearance->has_value());
    EXPECT_EQ(harness.appearanceChanges, 2);
}

TEST_F(MeterModelAppearanceTest, OtherHostsFollowTheSystemAtOnceEvenDuringARead)
{
    bind(antigravityWindow);
    model->refreshHostAppearance();
    finishRead();
    EXPECT_EQ(*model->hostAppearance, HostAppearance::dark) << "Antigravity is dark without a setting";
    EXPECT_EQ(model->hostTypography->identity, "com.google.antigravity");
    EXPECT_EQ(harness.changes, 1);

    bind(codexWindow);
    model->refreshHostAppearance();
    // The host changes while the Codex read is still queued. A terminal needs no read, so its
    // refresh resets theme and typography at once, which is one more count on both counters.
    bind(terminalWindow);
    model->refreshHostAppearance();
    EXPECT_FALSE(model->hostAppearance->has_value());
    EXPECT_EQ(*model->hostTypography, HostTypography::system());
    EXPECT_EQ(harness.appearanceChanges, 2);
    EXPECT_EQ(harness.changes, 2);

    // The Codex read still running ends without effect: the terminal is what is bound now.
    finishRead();
    EXPECT_FALSE(model->hostAppearance->has_value());
    model->refreshHostAppearance();
    EXPECT_EQ(reads(), 0U);
}

TEST_F(MeterModelAppearanceTest, ResultForAnotherWindowOrHostStateIsDropped)
{
    const struct
    {
        const char* name;
        std::optional<AgentHostIdentity> atStart;
        std::optional<AgentHostIdentity> atEnd;
        bool applied;
    } cases[] {
        {"same window", codexWindow, codexWindow, true},
        {"same window, new title", codexWindow, AgentHostIdentity {1, 10, "com.openai.codex", "Codex", "Other"}, true},
        {"other window", codexWindow, otherCodexWindow, false},
        {"window unbound", codexWindow, std::nullopt, false},
        {"window bound", std::nullopt, codexWindow, false},
        {"no window either time", std::nullopt, std::nullopt, true},
        {"other host", codexWindow, antigravityWindow, false},
    };
    for (const auto& item : cases) {
        // Hides the fixture's harness on purpose: each row needs a model with no theme and no read
        // in flight from the row before.
        MeterModelHarness harness;
        harness.folder.write("home/.codex/config.toml", "[desktop]\nappearanceTheme = \"dark\"\n");
        const auto model = harness.make();
        model->attachedHost = item.atStart;
        model->refreshHostAppearance();
        // The read is queued by now but has not run, so it works for the starting host while the
        // model is already bound to the other.
        model->attachedHost = item.atEnd;
        harness.appearance().runOne();
        harness.mainQueue.drain();
        EXPECT_EQ(model->hostAppearance->has_value(), item.applied) << item.name;

        // The flag is cleared either way, so the next tick reads again.
        model->refreshHostAppearance();
        EXPECT_EQ(harness.appearance().pending.size(), 1U) << item.name;
    }
}

TEST_F(MeterModelAppearanceTest, WithoutAHostTheApplicationIsFoundByItsBundle)
{
    harness.folder.write("home/.codex/config.toml", "[desktop.appearanceLightChromeTheme.fonts]\nui = \"serif\"\n");
    harness.workspace.locations["com.openai.codex"] = harness.folder / "codex-app";
    model->refreshHostAppearance();
    finishRead();
    EXPECT_TRUE(model->hostTypography->identity.starts_with((harness.folder / "codex-app").string() + "|"))
        << model->hostTypography->identity;

    // A bound host's own running application gives the location when it has one.
    RunningApplication running;
    running.processID = 10;
    running.bundleIdentifier = "com.openai.codex";
    running.bundleLocation = harness.folder / "running-app";
    // Process 10 is the one codexWindow belongs to. Both locations are known from here on, so the
    // check below shows that the running application goes before the one found by bundle.
    harness.workspace.applications = {running};
    bind(codexWindow);
    model->refreshHostAppearance();
    finishRead();
    EXPECT_TRUE(model->hostTypography->identity.starts_with((harness.folder / "running-app").string() + "|"))
        << model->hostTypography->identity;
}

} // namespace
} // namespace orvane
