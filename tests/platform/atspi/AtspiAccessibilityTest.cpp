/*
 * Drives AtspiAccessibility against a real Qt program over a real accessibility bus. The fixture
 * points the bus's activation environment at a private display and home, switches accessibility
 * on, and then each test that needs a window starts the probe and polls until its windows can be
 * read. From there the tests walk the element tree for titles, roles and selection, hand the same
 * tree to AntigravityWindowContext, freeze the probe to measure time-outs, and toggle
 * accessibility to see the trust answer follow. Display and home are shared by the suite; the bus
 * connection and the reader are new for each test.
 */
#include "platform/atspi/AtspiAccessibility.h"

#include "fakes/FakeWorkspace.h"
#include "host/AntigravityWindowContext.h"
#include "platform/dbus/GlibObject.h"
#include "support/SpawnedProgram.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

namespace orvane {
namespace {

using testing::SpawnedProgram;
using testing::TemporaryFolder;
using testing::XvfbServer;
using Attribute = AccessibilityAttribute;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Blocks for up to ten seconds and discards the reply. The fatal assertion leaves only this
// function, so a caller carries on after a failed call, with the test already marked as failed.
// The floating parameters are consumed by the call and must not be released by the caller.
void callBus(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* method,
             GVariant* parameters)
{
    GErrorHolder error;
    GVariantPointer(g_dbus_connection_call_sync(bus, name, path, interface, method, parameters, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, error.out()));
    ASSERT_FALSE(error) << method;
}

// Runs under its own session bus (dbus-run-session): turns accessibility on, which starts the
// desktop's accessibility bus, and shows the probe window on an X server of its own.
class AtspiAccessibilityTest : public ::testing::Test
{
protected:
    // One display and home for the whole suite: the accessibility bus, once started, stays with
    // the display it was started on.
    static void SetUpTestSuite()
    {
        home = new TemporaryFolder;
        xvfb = new XvfbServer;
    }
    static void TearDownTestSuite()
    {
        delete xvfb;
        delete home;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a
        // connection.
        ASSERT_TRUE(bus) << "run under dbus-run-session";
        // The bus starts the accessibility bus launcher with this environment: keep its settings
        // out of the user's home.
        GVariantBuilder variables;
        g_variant_builder_init(&variables, G_VARIANT_TYPE("a{ss}"));
        g_variant_builder_add(&variables, "{ss}", "HOME", home->path().c_str());
        g_variant_builder_add(&variables, "{ss}", "GSETTINGS_BACKEND", "memory");
        g_variant_builder_add(&variables, "{ss}", "DISPLAY", xvfb->display().c_str());
        // This must come before accessibility is switched on: the bus applies the new environment
        // only to services it starts afterwards. Later tests repeat it with the same values, since
        // display and home last for the whole suite.
        callBus(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "UpdateActivationEnvironment", g_variant_new("(a{ss})", &variables));
        enableAccessibility(true);
    }

    // Sets a property of the session-wide status object, so the effect outlives the calling test;
    // SetUp switches it on again for the next one.
    void enableAccessibility(bool enabled)
    {
        callBus(bus.get(), "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(enabled)));
    }

    std::unique_ptr<SpawnedProgram> startProbe()
    {
        // The xcb platform setting makes Qt use the suite's X server even where the user's session
        // would offer another display system. The probe prints "ready" itself, and the check is an
        // EXPECT because an ASSERT cannot be used in a function that returns a value.
        auto probe = std::make_unique<SpawnedProgram>(
            std::vector<std::string> {ORVANE_ACCESSIBILITY_PROBE},
            std::vector<std::string> {"DISPLAY=" + xvfb->display(), "QT_QPA_PLATFORM=xcb",
                                      "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "HOME=" + home->path().native(),
                                      "XDG_RUNTIME_DIR=" + home->path().native()});
        EXPECT_EQ(probe->readLine(20), "ready");
        return probe;
    }

    // The application registers with the accessibility bus a moment after its window shows.
    AccessibilityElementRef waitForWindows(std::int32_t processID)
    {
        // Asks for the application anew in each round, every 50 ms, and treats a missing window
        // list like an empty one: not registered yet. After 20 seconds it gives up with null,
        // which callers must assert on before using the result.
        const auto start = Clock::now();
        while (secondsSince(start) < 20) {
            auto application = accessibility.application(processID);
            const auto windows = application->elements(Attribute::windows);
            if (windows && !windows->empty()) {
                return application;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return nullptr;
    }

    static inline TemporaryFolder* home = nullptr;
    static inline XvfbServer* xvfb = nullptr;
    // The test framework builds a new fixture object for each test, so neither this connection nor
    // the reader below carries state from one test to the next.
    BusConnection bus = connectSessionBus(processVariable);
    AtspiAccessibility accessibility;
};

// Breadth first, as the window context walks.
std::vector<AccessibilityElementRef> everyElement(const AccessibilityElementRef& root)
{
    // The result doubles as the queue: index marks the next element to expand and children go to
    // the end. A window with three childless rows grows from 1 to 4 entries at index 0, then the
    // loop runs out. The limit of 500 stops further expansion in a very large or cyclic tree,
    // though the last element expanded may push the size past it. An element whose children cannot
    // be read counts as a leaf.
    std::vector<AccessibilityElementRef> found {root};
    for (std::size_t index = 0; index < found.size() && found.size() < 500; ++index) {
        for (auto& child :
             found[index]->elements(Attribute::children).value_or(std::vector<AccessibilityElementRef> {})) {
            found.push_back(child);
        }
    }
    return found;
}

TEST_F(AtspiAccessibilityTest, ReadsTheWindowTitleAndSelectedRowOfAnApplication)
{
    // The library connects here, before the probe starts: an application that registers later
    // must still be found.
    EXPECT_TRUE(accessibility.isProcessTrusted());
    const auto probe = startProbe();
    const auto application = waitForWindows(probe->pid());
    ASSERT_TRUE(application) << "the probe never showed up on the accessibility bus";

    const auto windows = application->elements(Attribute::windows);
    ASSERT_EQ(windows->size(), 1u);
    const auto& window = windows->front();
    EXPECT_EQ(window->text(Attribute::subrole), "AXStandardWindow");
    EXPECT_EQ(window->text(Attribute::title), "Orvane Probe");
    EXPECT_EQ(window->text(Attribute::role), "AXWindow");

    // Rows are kept in walk order with their selection, so the comparison also covers order and
    // the unselected rows. A row without a title would show up as "?" instead of vanishing.
    std::vector<std::pair<std::string, bool>> rows;
    for (const auto& element : everyElement(window)) {
        if (element->text(Attribute::role) == "AXRow") {
            rows.emplace_back(element->text(Attribute::title).value_or("?"),
                              element->boolean(Attribute::selected).value_or(false));
        }
    }
    const std::vector<std::pair<std::string, bool>> expected
        = {{"First row", false}, {"Second row", true}, {"Third row", false}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(window->text(Attribute::url), std::nullopt) << "only web areas have an address";

    // An absent list, not an empty one, is expected for a process that offers no interface.
    const auto nobody = accessibility.application(getpid());
    EXPECT_EQ(nobody->elements(Attribute::windows), std::nullopt) << "this test process has no interface";
}

TEST_F(AtspiAccessibilityTest, TheWindowContextFindsTheSelectedSessionRow)
{
    const auto probe = startProbe();
    ASSERT_TRUE(waitForWindows(probe->pid()));
    const auto session = [](const std::string& id, const std::string& title) {
        AgentSession result;
        result.source = AgentSource::antigravity;
        result.id = id;
        result.title = title;
        return result;
    };
    // Both titles exist as rows in the probe, but only "Second row" is selected. Picking a session
    // merely because its title appears in the window would therefore not be enough.
    const std::vector<AgentSession> sessions = {session("6f1c2d3e-4a5b-4c6d-8e7f-000000000001", "Second row"),
                                                session("6f1c2d3e-4a5b-4c6d-8e7f-000000000002", "Third row")};
    testing::FakeWorkspace workspace;
    workspace.frontmost = RunningApplication {probe->pid(), "com.google.antigravity", "Antigravity"};
    const AntigravityWindowContext::Desktop desktop {
        accessibility, workspace,
        [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }};
    const AgentHostIdentity host {7, probe->pid(), "com.google.antigravity", "Antigravity", "Orvane Probe"};
    const auto context = AntigravityWindowContext::resolve(host, sessions, {}, desktop);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->title, "Second row");
}

TEST_F(AtspiAccessibilityTest, AStoppedApplicationCostsNoMoreThanTheTimeOut)
{
    const auto probe = startProbe();
    auto application = waitForWindows(probe->pid());
    ASSERT_TRUE(application);
    application->setMessagingTimeout(AntigravityWindowContext::messagingTimeout);
    const auto window = application->elements(Attribute::windows)->front();
    AccessibilityElementRef row;
    // The row has to be found while the probe still answers, because the walk itself needs
    // replies.
    for (const auto& element : everyElement(window)) {
        if (element->text(Attribute::title) == "Second row") {
            row = element;
        }
    }
    ASSERT_TRUE(row);

    // SIGSTOP leaves the process and its connections in place but nothing replies, so a read can
    // end only by timing out, not by an error about a vanished peer.
    ASSERT_EQ(kill(probe->pid(), SIGSTOP), 0);
    const auto start = Clock::now();
    EXPECT_EQ(window->text(Attribute::title), std::nullopt);
    EXPECT_EQ(window->elements(Attribute::children), std::nullopt);
    EXPECT_EQ(row->boolean(Attribute::selected), std::nullopt);
    // A handful of messages that each wait out the time-out, against the desktop's default of
    // seconds for each.
    EXPECT_LT(secondsSince(start), 1.5);

    // The same window and row objects are read again after the pause: a time-out must not leave
    // them unusable.
    ASSERT_EQ(kill(probe->pid(), SIGCONT), 0);
    application->setMessagingTimeout(5);
    EXPECT_EQ(window->text(Attribute::title), "Orvane Probe") << "an application that answers again is read again";
    EXPECT_EQ(row->boolean(Attribute::selected), true);
}

TEST_F(AtspiAccessibilityTest, TrustedOnlyWhileAccessibilityIsOn)
{
    EXPECT_TRUE(accessibility.isProcessTrusted());
    // The same reader object is asked before and after each switch, so an answer remembered from
    // the first call would fail here.
    enableAccessibility(false);
    EXPECT_FALSE(accessibility.isProcessTrusted());
    enableAccessibility(true);
    EXPECT_TRUE(accessibility.isProcessTrusted());

    const AtspiAccessibility withoutBus([](const std::string& name) -> std::optional<std::string> {
        return name == "DBUS_SESSION_BUS_ADDRESS" ? std::optional<std::string>("disabled:") : std::nullopt;
    });
    EXPECT_FALSE(withoutBus.isProcessTrusted());
}

} // namespace
} // namespace orvane
