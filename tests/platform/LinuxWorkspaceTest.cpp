/*
 * Checks how running applications are worked out from /proc and desktop files, mostly with a
 * made-up tree of both in a temporary folder. Parent, start time and executable come from /proc;
 * identifier and name come from a matching desktop entry, a built-in mapping or the executable's
 * own name. The environment tells where entries lie and whether there is a display. Tests prepare
 * files and variables on a FakeDesktop first and then call workspace(), which copies the
 * variables.
 */
#include "platform/linux/LinuxWorkspace.h"

#include "fakes/FakeDesktopSettings.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// Must equal the btime line that FakeDesktop writes to proc/stat, since launch dates count from
// it.
constexpr double bootSeconds = 1700000000;

// A /proc of made-up processes and XDG folders of made-up applications.
class FakeDesktop
{
public:
    FakeDesktop()
    {
        folder.write("proc/stat", "cpu  10 0 5 100\ncpu0 10 0 5 100\nbtime 1700000000\nprocesses 42\n");
        folder.write("proc/self/stat", "1 (self) S 0");
        // XDG_DATA_HOME is left out, so the user's entries are looked for in .local/share under
        // HOME.
        variables = {{"HOME", (folder / "home").native()},
                     {"XDG_DATA_DIRS", (folder / "system").native()},
                     {"PATH", (folder / "bin").native()},
                     {"DISPLAY", ":0"}};
    }

    void process(int processID, int parentID, const std::filesystem::path& executable, unsigned long startTicks,
                 const std::string& command = "app")
    {
        const auto base = std::filesystem::path("proc") / std::to_string(processID);
        // The order follows the stat format of /proc: the parent is field 4 and the start time in
        // clock ticks is field 22. The fields between them are filler that keeps the positions
        // right.
        folder.write(base / "stat",
                     std::to_string(processID) + " (" + command + ") S " + std::to_string(parentID)
                         + " 1 1 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 8 0 " + std::to_string(startTicks)
                         + " 1000000 300 18446744073709551615\n");
        // A link's target need not exist, so tests can name programs that are not installed.
        std::filesystem::create_symlink(executable, folder / base / "exe");
    }

    LinuxWorkspace workspace() const
    {
        // The variables are copied into the lookup, so later edits affect only workspaces made
        // afterwards. The proc folder is passed as a path, so this FakeDesktop must stay alive
        // while the workspace is used.
        return LinuxWorkspace(
            [variables = variables](const std::string& name) -> std::optional<std::string> {
                const auto found = variables.find(name);
                return found == variables.end() ? std::nullopt : std::optional(found->second);
            },
            folder / "proc");
    }

    TemporaryFolder folder;
    std::map<std::string, std::string> variables;
};

double launchedAfter(unsigned long ticks)
{
    // The tick rate is asked from the system. At 100 ticks a second, 250 ticks give 1700000002.5.
    return bootSeconds + static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(LinuxWorkspaceTest, NamesProcessesByTheirDesktopFiles)
{
    FakeDesktop desktop;
    const auto terminal = desktop.folder.write("bin/gnome-terminal", "#!/bin/sh\n");
    // The entry's Exec holds only the bare name gnome-terminal, which has to be found through
    // PATH, so the file is made executable.
    std::filesystem::permissions(terminal, std::filesystem::perms::owner_all);
    // The translated name and the action group's Exec are decoys: only the plain Name and the Exec
    // of the main group may count.
    desktop.folder.write("system/applications/antigravity.desktop",
                         "[Desktop Entry]\nName=Antigravity\nName[de]=Antischwerkraft\n"
                         "Exec=/usr/share/antigravity/antigravity %F\nType=Application\n"
                         "[Desktop Action new-window]\nExec=/usr/bin/other --new-window\n");
    // Exec leads through env, an assignment and a quoted name with a space, and does not name
    // tool-bin. The match has to come from StartupWMClass, ignoring case.
    desktop.folder.write("system/applications/org.example.Tool.desktop",
                         "[Desktop Entry]\nName = Example Tool\nExec=env GDK_BACKEND=x11 \"launch tool\" %U\n"
                         "StartupWMClass=Tool-Bin\n");
    // The subfolder becomes part of the identifier, so gnome/org.gnome.Terminal.desktop gives
    // gnome-org.gnome.Terminal.
    desktop.folder.write("home/.local/share/applications/gnome/org.gnome.Terminal.desktop",
                         "[Desktop Entry]\nName=Terminal\nExec=gnome-terminal --window\n");
    desktop.process(100, 1, "/opt/Codex/Codex", 250);
    // Processes 101 and 102 descend from 100 and share its executable, so the list shows only 100.
    desktop.process(101, 100, "/opt/Codex/Codex", 260, "Codex Helper (Renderer)");
    desktop.process(102, 101, "/opt/Codex/Codex", 270);
    desktop.process(200, 1, "/usr/share/antigravity/antigravity", 500);
    desktop.process(300, 1, "/opt/tool/tool-bin", 600);
    // The command name holds a closing parenthesis and a false state, so fields must be counted
    // from the last parenthesis. This process has a different executable from its parent 300 and
    // is listed on its own.
    desktop.process(400, 300, "/usr/bin/bash", 700, "bash) S (odd");
    desktop.process(500, 1, terminal, 800);
    std::filesystem::create_directories(desktop.folder / "proc/2"); // a kernel thread: no executable

    const std::vector<RunningApplication> expected = {
        {100, "com.openai.codex", "Codex", launchedAfter(250), "/opt/Codex"},
        {200, "com.google.antigravity", "Antigravity", launchedAfter(500), "/usr/share/antigravity"},
        {300, "org.example.Tool", "Example Tool", launchedAfter(600), "/opt/tool"},
        {400, "bash", "bash", launchedAfter(700), "/usr/bin"},
        {500, "gnome-org.gnome.Terminal", "Terminal", launchedAfter(800), terminal.parent_path()},
    };
    const auto workspace = desktop.workspace();
    EXPECT_EQ(workspace.runningApplications(), expected);
    EXPECT_EQ(workspace.firstRunning("com.openai.codex"), expected[0]);
    // A helper can still be looked up by its own ID, although the list leaves it out.
    EXPECT_EQ(workspace.runningApplication(101)->bundleIdentifier, "com.openai.codex");
    EXPECT_EQ(workspace.runningApplication(2), std::nullopt);
    EXPECT_EQ(workspace.frontmostApplication(), std::nullopt);
    EXPECT_EQ(workspace.applicationLocation("com.google.antigravity"), "/usr/share/antigravity");
    EXPECT_EQ(workspace.applicationLocation("com.openai.codex"), "/opt/Codex") << "from the running app";
    EXPECT_EQ(workspace.applicationLocation("org.example.Missing"), std::nullopt);
}

TEST(LinuxWorkspaceTest, TheUsersOwnEntryHidesTheSystemOne)
{
    FakeDesktop desktop;
    desktop.folder.write("system/applications/codex-desktop.desktop",
                         "[Desktop Entry]\nName=Codex\nExec=/opt/Codex/Codex\n");
    // For this user, Hidden=true removes the entry of the same file name, so the system's copy
    // must not be used instead.
    desktop.folder.write("home/.local/share/applications/codex-desktop.desktop", "[Desktop Entry]\nHidden=true\n");
    desktop.folder.write("system/applications/org.example.Viewer.desktop",
                         "[Desktop Entry]\nName=Viewer\nExec=/opt/viewer/viewer\n");
    desktop.folder.write("home/.local/share/applications/org.example.Viewer.desktop",
                         "[Desktop Entry]\nName=My Viewer\nExec=/opt/viewer/viewer\n");
    desktop.process(100, 1, "/opt/Codex/Codex", 1);
    desktop.process(200, 1, "/opt/viewer/viewer", 1);
    const auto applications = desktop.workspace().runningApplications();
    ASSERT_EQ(applications.size(), 2u);
    EXPECT_EQ(applications[0].bundleIdentifier, "com.openai.codex") << "the executable name still maps";
    EXPECT_EQ(applications[0].name, "Codex");
    EXPECT_EQ(applications[1].name, "My Viewer");
}

TEST(LinuxWorkspaceTest, WithoutADisplayNothingRuns)
{
    FakeDesktop desktop;
    desktop.process(100, 1, "/opt/Codex/Codex", 250);
    // Must come before workspace(), which copies the variables. With no display, both the list and
    // the lookup by ID come back empty.
    desktop.variables.erase("DISPLAY");
    EXPECT_TRUE(desktop.workspace().runningApplications().empty());
    EXPECT_EQ(desktop.workspace().runningApplication(100), std::nullopt);
    desktop.variables["WAYLAND_DISPLAY"] = "wayland-0";
    EXPECT_EQ(desktop.workspace().runningApplications().size(), 1u);
}

TEST(LinuxWorkspaceTest, TheGtkThemeTellsADarkDesktop)
{
    // Only the ":dark" suffix counts, so "Adwaita-dark", where dark is part of the theme's name,
    // reads as light.
    const std::vector<std::pair<std::optional<std::string>, bool>> themes
        = {{std::nullopt, false}, {"Adwaita:dark", true}, {"Adwaita", false}, {"Adwaita-dark", false}, {"", false}};
    for (const auto& [theme, dark] : themes) {
        FakeDesktop desktop;
        if (theme) {
            desktop.variables["GTK_THEME"] = *theme;
        }
        EXPECT_EQ(desktop.workspace().darkAppearance(), dark) << theme.value_or("(unset)");
    }
}

TEST(LinuxWorkspaceTest, TheDesktopSettingsGiveTheLookWhenHandedIn)
{
    FakeDesktop desktop;
    auto settings = std::make_shared<testing::FakeDesktopSettings>();
    // The environment asks for dark while the settings start out light, so the first result shows
    // which one is used.
    const LinuxWorkspace workspace(
        [](const std::string& name) -> std::optional<std::string> {
            return name == "GTK_THEME" ? std::optional<std::string>("Adwaita:dark") : std::nullopt;
        },
        desktop.folder / "proc", settings);
    EXPECT_FALSE(workspace.darkAppearance()) << "the settings, not the environment";
    settings->change(true, false);
    EXPECT_TRUE(workspace.darkAppearance()) << "asked again at every call";
}

TEST(LinuxWorkspaceTest, FindsTheTestProcessInTheRealProc)
{
    FakeDesktop desktop;
    desktop.variables["DISPLAY"] = ":0";
    // The variables still point into the temporary folder, so desktop entries installed on the
    // machine cannot rename the process.
    const LinuxWorkspace workspace(
        [&desktop](const std::string& name) -> std::optional<std::string> {
            const auto found = desktop.variables.find(name);
            return found == desktop.variables.end() ? std::nullopt : std::optional(found->second);
        },
        "/proc");
    const auto self = workspace.runningApplication(getpid());
    ASSERT_TRUE(self);
    // No entry matches, so the identifier is the executable's file name; the test binary has to be
    // called orvane_tests.
    EXPECT_EQ(self->bundleIdentifier, "orvane_tests");
    ASSERT_TRUE(self->launchDate);
    // The exact start is unknown, so it must lie within the last hour, with a second of slack for
    // rounding.
    EXPECT_LT(*self->launchDate, static_cast<double>(time(nullptr)) + 1);
    EXPECT_GT(*self->launchDate, static_cast<double>(time(nullptr)) - 3600);
}

} // namespace
} // namespace orvane
