/*
 * Exercises the application delegate's menus, tray icon and panel against a real usage cache, with
 * login items, quota reads and other system services replaced by fakes. The fixture stores a small
 * batch of sessions, refreshes a model from it and wraps a delegate around that model; tests then
 * change the model or attach a host window, build a menu and compare its rows. Tests usually build
 * a fresh menu to see a change, while the tray's own menu is checked for updating in place. Work
 * on the manual queues waits until a test drains or settles it.
 */
#include "app/QuotaRows.h"
#include "app/qt/AppDelegate.h"
#include "app/qt/MenuBuilder.h"
#include "fakes/FakeApplicationActivation.h"
#include "fakes/FakeLoginItems.h"
#include "fakes/FakeScreens.h"
#include "fakes/ManualTimer.h"
#include "model/MeterModel.h"
#include "model/MeterModelHarness.h"
#include "panel/WindowFollower.h"
#include "panel/qt/GlassPanel.h"
#include "panel/qt/MeterView.h"
#include "store/UsageStore.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace orvane {
namespace {

using testing::FakeLoginItems;
using testing::ManualMainQueue;
using testing::ManualSerialQueue;
using testing::MeterModelHarness;

// The Antigravity session carries this key as its project, and the batch maps the same key to the
// label "Orbit", which the project menu shows in its place.
const std::string antigravityProject = "antigravity-project:p-orbit";

AgentSession session(AgentSource source, std::string id, std::string project, std::string title, double updated)
{
    return {source, std::move(id), std::move(project), std::move(title), updated};
}

// The owner is copied into the event, so an event's project can be changed later without touching
// the session it came from. SetUp relies on this for the third event.
AgentEvent event(const AgentSession& owner, std::string id, double timestamp)
{
    AgentEvent made;
    made.session = owner;
    made.id = std::move(id);
    made.timestamp = timestamp;
    made.model = "claude-sonnet-4-5";
    made.usage = TokenUsage {1200, 200, 300, 0};
    return made;
}

// A model on a real cache holding Claude Code and Antigravity sessions, the delegate around it,
// and the menu read back row by row.
class AppDelegateMenuTest : public ::testing::Test
{
protected:
    // The order matters: the batch is in the cache before the model's refresh reads it, settling
    // lets that refresh finish, and the delegate comes last because it takes the model and the
    // quota rows. Tests call applicationDidFinishLaunching themselves when they need the panel,
    // the tray icon or the timers.
    void SetUp() override
    {
        const double noon = MeterModelHarness::noon;
        AgentBatch batch;
        batch.sessions = {
            session(AgentSource::claude, "aaaaaaaa-0000-4000-8000-000000000001", "/home/user/projects/alpha",
                    "Fix parser", noon - 600),
            // Titled by its id and without a project: the update time names it.
            session(AgentSource::claude, "bbbbbbbb-0000-4000-8000-000000000002", "",
                    "bbbbbbbb-0000-4000-8000-000000000002", noon - 1200),
            session(AgentSource::antigravity, "conv-1", antigravityProject, "Orbit planning", noon - 300),
        };
        batch.events = {event(batch.sessions[0], "e1", noon - 600), event(batch.sessions[0], "e2", noon - 590),
                        event(batch.sessions[1], "e3", noon - 1200), event(batch.sessions[2], "e4", noon - 300)};
        // Claude Code sessions outside any folder are kept under the unassigned project.
        batch.events[2].session.project = "未归属目录";
        batch.antigravityProjects = {{antigravityProject, "Orbit"}};
        {
            // The inner scope ends this store before the model is made on the same harness, so the
            // import and the model's own reads do not overlap.
            std::filesystem::create_directories(harness.database.parent_path());
            UsageStore store(harness.root, harness.database);
            store.importAgents(batch);
        }
        model = harness.make();
        model->refresh();
        harness.settle();
        // Quota reads go through two queues that a test drains by hand, and the clock stands still
        // at noon, so the outcome does not depend on the time of day.
        quotas = QuotaRows::create(readers(), quotaQueue, quotaMain, [] { return MeterModelHarness::noon; });
        delegate = std::make_unique<AppDelegate>(
            model, AppDelegate::Services {harness.defaults, loginItems, quotas, "/tmp/build/orvane", harness.home});
    }

    // Each reader answers with no value, so a quota row shows a dash for both limits whether or
    // not a read has finished. No Codex executable is looked up on the machine running the tests.
    static QuotaRows::Readers readers()
    {
        QuotaRows::Readers made;
        made.captured = [](AgentSource) { return std::optional<AgentQuota>(); };
        made.codexExecutable = [] { return std::optional<std::filesystem::path>(); };
        made.codex = [](const std::filesystem::path&) { return std::optional<CodexQuota>(); };
        return made;
    }

    void attach(AgentHostIdentity host)
    {
        model->attach(host);
        harness.settle();
    }

    // makeMenu hands over a bare pointer, which is owned here. In find(*menu(), title)->trigger()
    // the menu lives to the end of the full expression; an action kept longer needs its menu held
    // in a variable first.
    std::unique_ptr<QMenu> menu() { return std::unique_ptr<QMenu>(delegate->makeMenu()); }

    // The menu's top level as titles, "-" for a separator.
    static std::vector<std::string> titles(const QMenu& menu)
    {
        std::vector<std::string> found;
        for (const QAction* action : menu.actions()) {
            found.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        }
        return found;
    }
    // Returns the first row with exactly this title, so the caller must use the language the menu
    // was built in. A missing title records a failure and gives null.
    static QAction* find(const QMenu& menu, const std::string& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text().toStdString() == title) {
                return action;
            }
        }
        ADD_FAILURE() << "no row " << title;
        return nullptr;
    }
    // Opened, as a submenu takes its rows when it opens.
    static QMenu& submenu(const QMenu& menu, const std::string& title)
    {
        QAction* parent = find(menu, title);
        EXPECT_TRUE(parent && parent->menu());
        emit parent->menu()->aboutToShow();
        return *parent->menu();
    }
    static MenuState state(const QAction& action)
    {
        // The state comes from a property because a Qt action knows just checked and unchecked,
        // not mixed. Without the property the variant is invalid and toInt gives 0.
        return static_cast<MenuState>(action.property("menuState").toInt());
    }

    // Members are destroyed in reverse order, so the delegate goes first, then the quota rows and
    // their queues, the login items, the model and last the harness. Keep the delegate below what
    // is passed to it.
    MeterModelHarness harness;
    std::shared_ptr<MeterModel> model;
    FakeLoginItems loginItems;
    ManualSerialQueue quotaQueue {"orvane.quota"};
    ManualMainQueue quotaMain;
    std::shared_ptr<QuotaRows> quotas;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(AppDelegateMenuTest, TheCodexMenuHasEveryRowInOrder)
{
    harness.defaults.set("interfaceLanguage", "en");
    model->chooseLanguage(InterfaceLanguage::english);
    const auto shown = menu();
    // Positions count from 0 with separators included: the quota rows are 2 to 4, the panel switch
    // is 6 and the status line is 15. Checks by index here and in the language test shift if a row
    // is added above them.
    EXPECT_EQ(
        titles(*shown),
        (std::vector<std::string> {"orvane · Codex usage", "-", "Codex  5h left —  Weekly left —",
                                   "Claude Code  5h left —  Weekly left —", "Antigravity  5h left —  Weekly left —",
                                   "-", "Hide panel", "Follow window", "Foreground only", "Launch at login", "Project",
                                   "Opacity…", "Show today’s peak speed", "Language", "-",
                                   model->strings().diagnostic(*model->status), "-", "Quit orvane"}));
    const auto actions = shown->actions();
    // Title, quota rows and status line cannot be chosen; the quota rows carry their tags.
    EXPECT_FALSE(actions[0]->isEnabled());
    for (int index = 0; index < 3; ++index) {
        EXPECT_FALSE(actions[2 + index]->isEnabled());
        // Tags run from 300 in row order, so index 1 pairs tag 301 with row 3, Claude Code. A tag
        // still finds its row after the text has been rewritten.
        EXPECT_EQ(MenuBuilder::tagged(*shown, 300 + index), actions[2 + index]);
    }
    EXPECT_FALSE(actions[15]->isEnabled());
    EXPECT_TRUE(shown->toolTipsVisible());

    // Follow window is on by default; panel, opacity and quit rows carry no state.
    EXPECT_EQ(state(*find(*shown, "Follow window")), model->followsWindow.get() ? MenuState::on : MenuState::off);
    EXPECT_EQ(find(*shown, "Follow window")->isChecked(), *model->followsWindow);
    EXPECT_FALSE(find(*shown, "Hide panel")->isCheckable());
    EXPECT_EQ(find(*shown, "Quit orvane")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // This copy lives in a build folder: the switch explains how to get an installed one.
    EXPECT_EQ(find(*shown, "Launch at login")->toolTip().toStdString(),
              "Install orvane (for example with make install) before enabling launch at login");

    // No host window anywhere: no attach menu; Codex has no session menu.
    const auto rows = titles(*shown);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Attach to window"), 0);

    QMenu& languages = submenu(*shown, "Language");
    EXPECT_EQ(titles(languages), (std::vector<std::string> {"中文", "English", "Follow System"}));
    EXPECT_EQ(languages.actions()[1]->data(), QVariant(QStringLiteral("en")));
    EXPECT_TRUE(languages.actions()[1]->isChecked());
    EXPECT_FALSE(languages.actions()[0]->isChecked());
    EXPECT_TRUE(languages.toolTipsVisible());

    QMenu& projects = submenu(*shown, "Project");
    EXPECT_EQ(titles(projects)[0], "Follow viewed project");
    EXPECT_TRUE(projects.actions()[0]->isChecked());
    // The head row carries no data: an invalid variant stands for following the viewed project,
    // where a project row holds its key.
    EXPECT_FALSE(projects.actions()[0]->data().isValid());
    EXPECT_EQ(titles(projects)[1], "-");
}

TEST_F(AppDelegateMenuTest, ChoosingALanguageRewritesTheTexts)
{
    // Languages are picked by position, since row 0 is Chinese and row 1 English in either
    // language. The parent row has to be looked up in the current one: first through the model's
    // strings, then, after the switch, by its Chinese title.
    const auto shown = menu();
    QMenu& languages = submenu(*shown, model->strings().text(InterfaceText::language));
    languages.actions()[0]->trigger();
    EXPECT_EQ(*model->language, InterfaceLanguage::chinese);
    EXPECT_EQ(titles(*menu())[0], "orvane · Codex 用量");
    EXPECT_EQ(titles(*menu())[6], "隐藏小窗");
    submenu(*menu(), "语言").actions()[1]->trigger();
    EXPECT_EQ(titles(*menu())[6], "Hide panel");
}

TEST_F(AppDelegateMenuTest, ClaudeDesktopSessionsFollowTheHeadRow)
{
    model->chooseLanguage(InterfaceLanguage::english);
    attach({9, 5200, "com.anthropic.claudefordesktop", "Claude", "Claude"});
    const auto shown = menu();
    QMenu& sessions = submenu(*shown, "View session");
    const auto rows = titles(sessions);
    // Rows up to index 3 are read below: the head row, a separator and the two Claude sessions,
    // newest first, updated 600 and 1200 seconds before noon.
    ASSERT_GE(rows.size(), 4U);
    EXPECT_EQ(rows[0], "Follow current Claude session");
    EXPECT_TRUE(sessions.actions()[0]->isChecked()) << "no session is chosen";
    EXPECT_FALSE(sessions.actions()[0]->data().isValid());
    EXPECT_EQ(rows[1], "-");
    EXPECT_EQ(rows[2], "Fix parser");
    EXPECT_EQ(sessions.actions()[2]->data(), QVariant(QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001")));
    EXPECT_EQ(sessions.actions()[2]->toolTip(), QStringLiteral("/home/user/projects/alpha"));
    // Titled by its update time: a date, " · " and the first 12 characters of its id.
    EXPECT_TRUE(rows[3].ends_with(" · bbbbbbbb-000")) << rows[3];
    // The date in front must not be empty. Without it the row would be just the separator and the
    // id's first 12 characters, which the suffix check above would still accept.
    EXPECT_NE(rows[3], " · bbbbbbbb-000");
    EXPECT_TRUE(sessions.toolTipsVisible());

    // Choosing a session marks it and takes the head row's mark away.
    sessions.actions()[2]->trigger();
    harness.settle();
    const auto after = menu();
    QMenu& chosen = submenu(*after, "View session");
    EXPECT_FALSE(chosen.actions()[0]->isChecked());
    EXPECT_TRUE(chosen.actions()[2]->isChecked());
    EXPECT_EQ(submenu(*after, "Project").actions()[0]->text().toStdString(), "Selected session’s project");
}

TEST_F(AppDelegateMenuTest, ProjectRowsShowLabelsAndTheUnassignedTextInEnglish)
{
    model->chooseLanguage(InterfaceLanguage::english);
    attach({21, 6100, "com.google.antigravity", "Antigravity", "Orbit planning - Antigravity"});
    const auto first = menu();
    QMenu& antigravity = submenu(*first, "Project");
    ASSERT_EQ(titles(antigravity).size(), 3U);
    EXPECT_EQ(titles(antigravity)[2], "Orbit");
    EXPECT_EQ(antigravity.actions()[2]->toolTip().toStdString(), antigravityProject);
    EXPECT_EQ(antigravity.actions()[2]->data(), QVariant(QString::fromStdString(antigravityProject)));

    attach({31, 4100, "org.gnome.Terminal", "Terminal", "Fix parser — claude"});
    const auto shown = menu();
    QMenu& claude = submenu(*shown, "Project");
    const auto rows = titles(claude);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "alpha"), rows.end());
    // The third event was stored under the Chinese unassigned name; the row shows the English text
    // instead of that stored key.
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Unassigned"), rows.end());
    // Claude Code in a terminal has no head row in its session menu.
    EXPECT_EQ(titles(submenu(*shown, "View session"))[0], "Fix parser");

    find(claude, "alpha")->trigger();
    // The row shows the folder's last part, "alpha", but choosing it stores the whole path, so
    // folders that share a name can be told apart.
    EXPECT_EQ(*model->selectedProject, std::optional<std::string>("/home/user/projects/alpha"));
    EXPECT_TRUE(find(submenu(*menu(), "Project"), "alpha")->isChecked());
}

TEST_F(AppDelegateMenuTest, SessionMenusWithoutSessionsSayWhy)
{
    // A cache without any session.
    MeterModelHarness empty;
    empty.defaults.set("interfaceLanguage", "en");
    const auto bare = empty.make();
    bare->refresh();
    empty.settle();
    // A second delegate on the empty model. It shares the fixture's login items and quota rows,
    // which outlive it.
    AppDelegate shell(bare, {empty.defaults, loginItems, quotas, "/usr/bin/orvane", empty.home});
    struct Case
    {
        AgentHostIdentity host;
        std::string only;
    };
    const Case cases[] = {
        {{41, 7100, "ai.x.grok", "Grok", "Grok"}, "Token API unavailable"},
        // Antigravity without sessions has no head row either.
        {{51, 7200, "com.google.antigravity", "Antigravity", "Antigravity"}, "No session records"},
    };
    for (const auto& [host, only] : cases) {
        bare->attach(host);
        empty.settle();
        const std::unique_ptr<QMenu> shown(shell.makeMenu());
        QMenu& sessions = submenu(*shown, "View session");
        // Comparing the whole list shows that the reason stands alone: a head row or a separator
        // would make the list longer.
        EXPECT_EQ(titles(sessions), std::vector<std::string> {only}) << host.name;
        EXPECT_FALSE(sessions.actions()[0]->isEnabled());
    }
}

TEST_F(AppDelegateMenuTest, LaunchAtLoginShowsItsStatus)
{
    model->chooseLanguage(InterfaceLanguage::english);
    loginItems.current = LoginItemStatus::enabled;
    EXPECT_TRUE(find(*menu(), "Launch at login")->isChecked());
    // An action without a tool tip of its own reports its title, which the menu does not show.
    EXPECT_EQ(find(*menu(), "Launch at login")->toolTip(), QStringLiteral("Launch at login"));

    loginItems.current = LoginItemStatus::requiresApproval;
    const auto shown = menu();
    QAction* login = find(*shown, "Launch at login");
    EXPECT_EQ(state(*login), MenuState::mixed);
    EXPECT_FALSE(login->isChecked());
    EXPECT_FALSE(login->icon().isNull()) << "a partly checked mark";
    EXPECT_EQ(login->toolTip().toStdString(), "Waiting for system approval");
    const auto rows = titles(*shown);
    const auto at = std::find(rows.begin(), rows.end(), "Launch at login");
    ASSERT_NE(at + 1, rows.end());
    // The extra row sits directly below the switch while approval is pending; the full list in the
    // first test, without a pending approval, does not have it.
    EXPECT_EQ(*(at + 1), "Open the autostart folder");
    find(*shown, "Open the autostart folder")->trigger();
    EXPECT_EQ(loginItems.settingsOpened, 1);

    // Choosing the row while it waits unregisters.
    login->trigger();
    EXPECT_EQ(loginItems.current, LoginItemStatus::notRegistered);
}

TEST_F(AppDelegateMenuTest, PanelRowsAct)
{
    testing::FakeApplicationActivation activation;
    AppDelegate::Services services {harness.defaults, loginItems, quotas, "/tmp/build/orvane", harness.home};
    services.activation = &activation;
    // The new delegate is built before the assignment destroys the fixture's one, so for a moment
    // both hold the same model. The activation fake is set beforehand because the services are
    // moved into the constructor.
    delegate = std::make_unique<AppDelegate>(model, std::move(services));
    model->chooseLanguage(InterfaceLanguage::english);
    find(*menu(), "Hide panel")->trigger();
    EXPECT_FALSE(*model->showPanel);
    EXPECT_NE(find(*menu(), "Show panel"), nullptr);
    find(*menu(), "Opacity…")->trigger();
    EXPECT_TRUE(*model->showPanel);
    EXPECT_TRUE(*model->showingOpacity);
    EXPECT_EQ(activation.ownActivations, 1) << "the program comes to the front to show it";
    // The old value is taken first, so the check holds for either default. The switch must reach
    // both the model and the stored defaults.
    const bool peak = *model->showsTodayPeakSpeed;
    find(*menu(), "Show today’s peak speed")->trigger();
    EXPECT_EQ(*model->showsTodayPeakSpeed, !peak);
    EXPECT_EQ(harness.defaults.boolean("showTodayPeakSpeed"), !peak);
    const bool foreground = *model->onlyForeground;
    find(*menu(), "Foreground only")->trigger();
    EXPECT_EQ(*model->onlyForeground, !foreground);
}

// Two terminal windows to attach to, through a follower on fakes; the row of the window the model
// is attached to is the one checked.
TEST_F(AppDelegateMenuTest, TheAttachRowOfTheAttachedWindowIsChecked)
{
    // Both applications share an identifier and a name, so their windows differ by number, process
    // and title. Process 4200 owns window 7, "claude", and 4201 owns window 8, "shell"; the attach
    // calls below repeat these pairs.
    harness.workspace.applications
        = {{4200, "xterm", "XTerm", std::nullopt, {}}, {4201, "xterm", "XTerm", std::nullopt, {}}};
    harness.windowList.entries = {{7, 4200, 0, "claude", ScreenRect {100, 100, 600, 500}, true},
                                  {8, 4201, 0, "shell", ScreenRect {800, 100, 500, 400}, true}};
    testing::FakeScreens screens;
    screens.list = {{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 1}};
    testing::FakeApplicationActivation activation;
    AppDelegate::Services services {harness.defaults, loginItems, quotas, "/tmp/build/orvane", harness.home};
    // The follower comes from this function, so it is set before the services move into the
    // delegate. It captures the fakes by reference, and with a manual timer and an uptime fixed at
    // 1000 the follower does not depend on real time.
    services.makeFollower = [&](GlassPanel& panel, MeterModel& meter) {
        FollowerServices follow;
        follow.windowList = &harness.windowList;
        follow.workspace = &harness.workspace;
        follow.activation = &activation;
        follow.screens = &screens;
        follow.defaults = &harness.defaults;
        follow.mainQueue = &harness.mainQueue;
        follow.timer = std::make_unique<testing::ManualTimer>();
        follow.uptime = [] { return 1000.0; };
        return std::make_unique<WindowFollower>(panel, meter, std::move(follow));
    };
    delegate = std::make_unique<AppDelegate>(model, std::move(services));
    model->chooseLanguage(InterfaceLanguage::english);
    delegate->applicationDidFinishLaunching();

    // Each call builds a menu for the present attachment and holds it while the row is read, since
    // the action belongs to that menu. Both windows are asked about after each attach, so a mark
    // left on the earlier row would show.
    const auto checked = [&](const std::string& title) {
        const auto made = menu();
        return state(*find(submenu(*made, "Attach to window"), title)) == MenuState::on;
    };
    attach({8, 4201, "xterm", "XTerm", "shell"});
    EXPECT_TRUE(checked("XTerm — shell"));
    EXPECT_FALSE(checked("XTerm — claude"));
    attach({7, 4200, "xterm", "XTerm", "claude"});
    EXPECT_TRUE(checked("XTerm — claude"));
    EXPECT_FALSE(checked("XTerm — shell"));
}

// The level the panel starts on, before the follower sets its own; the view timer's first tick
// follows the viewed thread and reads the host's look again.
TEST_F(AppDelegateMenuTest, LaunchSetsTheFirstLevelAndTheViewTimerTicksAfterASecond)
{
    for (const bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "following" : "free");
        // The setting goes in before launch, as the panel's first level depends on it: following
        // starts at the normal level, free at the floating one.
        model->followsWindow = follows;
        delegate = std::make_unique<AppDelegate>(
            model, AppDelegate::Services {harness.defaults, loginItems, quotas, "/tmp/build/orvane", harness.home});
        delegate->applicationDidFinishLaunching();
        EXPECT_EQ(delegate->panel->level(), follows ? WindowLevel::normal : WindowLevel::floating);
        EXPECT_EQ(delegate->panel->alphaValue(), 0) << "faded in by the follower";
    }
    harness.settle();
    // Looks asked for during the launches are worked off first, so one pending later comes from a
    // timer tick. qWaitFor runs the event loop in real time, and 3000 ms leaves room for the 1000
    // ms view timer on a slow machine.
    ASSERT_TRUE(harness.appearance().pending.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !harness.appearance().pending.empty(); }, 3000))
        << "no look read by the view timer";
}

TEST_F(AppDelegateMenuTest, TheTrayMenuIsBuiltAsItOpensAndKeptCurrentWhileOpen)
{
    // The tray's own menu is used here and not menu(), because building another one would read the
    // login status and upset the counts below.
    model->chooseLanguage(InterfaceLanguage::english);
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(delegate->statusItem, nullptr);
    EXPECT_EQ(delegate->statusItem->toolTip().toStdString(), model->strings().text(InterfaceText::statusTooltip));
    EXPECT_EQ(delegate->usageTimer.interval(), 2000);
    EXPECT_EQ(delegate->viewTimer.interval(), 1000);
    EXPECT_TRUE(delegate->usageTimer.isActive() && delegate->viewTimer.isActive());

    // Closed, the menu has no rows and nothing it shows is read, whatever changes.
    QMenu* tray = delegate->statusItem->contextMenu();
    ASSERT_NE(tray, nullptr);
    model->toggleFollow();
    model->chooseLanguage(InterfaceLanguage::chinese);
    EXPECT_EQ(delegate->statusItem->toolTip().toStdString(), "orvane · Token 用量");
    EXPECT_TRUE(tray->actions().isEmpty());
    EXPECT_EQ(loginItems.statusReads, 0) << "the autostart entry is read only for an opening menu";

    // The launch started the first quota read; opening the menu within 45 s starts no other.
    EXPECT_EQ(quotaQueue.pending.size(), 1U);
    emit tray->aboutToShow();
    EXPECT_EQ(quotaQueue.pending.size(), 1U);
    EXPECT_EQ(loginItems.statusReads, 1);
    QAction* follow = find(*tray, "跟随窗口");
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->isChecked(), *model->followsWindow);

    // Open, it follows the model in place: the same rows, never another menu.
    model->toggleFollow();
    EXPECT_EQ(delegate->statusItem->contextMenu(), tray);
    EXPECT_EQ(find(*tray, "跟随窗口"), follow);
    EXPECT_EQ(follow->isChecked(), *model->followsWindow);
    model->chooseLanguage(InterfaceLanguage::english);
    EXPECT_EQ(follow->text().toStdString(), "Follow window");
    EXPECT_EQ(titles(submenu(*tray, "Language"))[1], "English");

    // A read that ends while the menu is open rewrites its rows, in the language spoken now.
    model->chooseLanguage(InterfaceLanguage::chinese);
    // The worker queue goes first: the read runs there and hands its result to the main queue,
    // which then rewrites the rows. Drained the other way round, the result would still be
    // waiting.
    quotaQueue.drain();
    quotaMain.drain();
    EXPECT_EQ(MenuBuilder::tagged(*tray, 300)->text().toStdString(), "Codex  5 小时剩余 —  每周剩余 —");

    emit tray->aboutToHide();
    const int reads = loginItems.statusReads;
    model->toggleFollow();
    EXPECT_EQ(loginItems.statusReads, reads) << "a closed menu is left until it opens again";
    emit tray->aboutToShow();
    EXPECT_EQ(find(*tray, "跟随窗口")->isChecked(), *model->followsWindow);
}

TEST_F(AppDelegateMenuTest, ClosingThePanelHidesItAndTheSurfaceFollowsTheModel)
{
    model->chooseLanguage(InterfaceLanguage::english);
    delegate->applicationDidFinishLaunching();
    ASSERT_NE(delegate->panel, nullptr);
    // Sized to the meter view it carries.
    ASSERT_NE(delegate->meterView, nullptr);
    EXPECT_EQ(delegate->panel->size(), QSize(280, *delegate->panel->fittingContentHeight()));
    EXPECT_EQ(delegate->panel->windowTitle(), QStringLiteral("orvane"));

    // Returning false refuses the close, so the panel is hidden and not closed. The model's
    // showPanel changes with it, which is why the tray offers "Show panel" afterwards.
    EXPECT_FALSE(delegate->windowShouldClose());
    EXPECT_FALSE(*model->showPanel);
    EXPECT_FALSE(delegate->panel->isVisible());
    QMenu* tray = delegate->statusItem->contextMenu();
    emit tray->aboutToShow();
    EXPECT_NE(find(*tray, "Show panel"), nullptr);
    emit tray->aboutToHide();

    // The two values sit on either side of the limit: at 0.01 the panel still casts no shadow, at
    // 0.011 it does.
    model->setBackgroundOpacity(0.01);
    EXPECT_FALSE(delegate->panel->property("hasShadow").toBool());
    model->setBackgroundOpacity(0.011);
    EXPECT_TRUE(delegate->panel->property("hasShadow").toBool());
    EXPECT_FALSE(delegate->panel->property("hostAppearance").isValid()) << "no host look: the system's";
}

TEST_F(AppDelegateMenuTest, ASavedOriginPlacesThePanel)
{
    harness.defaults.set("panelOrigin", "{320, 200}");
    delegate->applicationDidFinishLaunching();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Saved origins count from the bottom left, y up.
    EXPECT_EQ(delegate->panel->pos(), QPoint(320, screen->geometry().height() - 200 - 340))
        << "placed before it is sized to its content, which keeps the top edge";
}

TEST_F(AppDelegateMenuTest, TurningLaunchAtLoginOnFromABuildFolderExplainsWhatToDo)
{
    model->chooseLanguage(InterfaceLanguage::english);
    QString shownText;
    QString button;
    // The alert is modal: read it and dismiss it from inside its own loop.
    QTimer::singleShot(0, [&] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr);
        shownText = alert->text();
        button = alert->buttons().front()->text();
        alert->buttons().front()->click();
    });
    find(*menu(), "Launch at login")->trigger();
    EXPECT_EQ(shownText.toStdString(),
              "Install orvane (for example with make install) before enabling launch at login");
    EXPECT_EQ(button, QStringLiteral("OK"));
    EXPECT_EQ(loginItems.changes, 0);
}

} // namespace
} // namespace orvane
