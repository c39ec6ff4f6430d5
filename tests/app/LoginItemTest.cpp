/*
 * Checks two decisions of LoginItem: whether an executable's path counts as installed, and what a
 * toggle does to the registration and reports back. The first works on real folders and links,
 * because links are resolved on the file system. The second works on FakeLoginItems, which carries
 * the status, can be told to fail and counts the changes. toggle receives the installed flag
 * directly, so the two tables do not depend on each other.
 */
#include "app/LoginItem.h"

#include "fakes/FakeLoginItems.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::FakeLoginItems;
using testing::TemporaryFolder;

TEST(LoginItemTest, InstalledMeansUnderASystemOrUserPrefixAfterLinks)
{
    TemporaryFolder folder;
    const auto home = folder / "home";
    std::filesystem::create_directories(home / ".local" / "bin");
    std::filesystem::create_directories(home / ".localbin");
    std::filesystem::create_directory_symlink("/usr/local", folder / "local");
    std::filesystem::create_directory_symlink(home / ".local", folder / "mine");
    // The folder build is never created, so this link dangles; the check must still answer false
    // for a path through it.
    std::filesystem::create_directory_symlink(folder / "build", folder / "outside");
    struct Case
    {
        std::filesystem::path executable;
        bool installed;
    };
    // The last path begins with /usr/ as text but means /home/orvane once its ".." is resolved, so
    // comparing the raw text would accept it.
    const Case cases[] = {
        {"/usr/bin/orvane", true},
        {"/usr/local/bin/orvane", true},
        {"/opt/orvane/bin/orvane", true},
        {home / ".local" / "bin" / "orvane", true},
        // Links are resolved first: into /usr/local/ counts, a link out of nowhere does not.
        {folder / "local" / "bin" / "orvane", true},
        {folder / "mine" / "bin" / "orvane", true},
        {folder / "outside" / "orvane", false},
        // Look-alike prefixes lack the trailing "/".
        {"/usrx/bin/orvane", false},
        {"/optional/orvane", false},
        {home / ".localbin" / "orvane", false},
        {folder / "build" / "orvane", false},
        {"/usr/../home/orvane", false},
    };
    for (const auto& [executable, installed] : cases) {
        EXPECT_EQ(LoginItem::isInstalled(executable, home), installed) << executable;
    }
}

TEST(LoginItemTest, ToggleTurnsOnOnlyWhenInstalledAndAlwaysTriesToTurnOff)
{
    struct Case
    {
        LoginItemStatus before;
        bool installed;
        bool fails;
        // Handed to the fake for a failing change; where it is empty, the status ends as it began.
        std::optional<LoginItemStatus> statusAfterFailure;
        LoginItemStatus after;
        std::optional<InterfaceText> alert;
        // Changes that reached the login items, failed ones included; 0 means that toggle refused
        // before trying.
        int changes;
    };
    using S = LoginItemStatus;
    // The installed flag matters only for turning on: an enabled item is removed without it, while
    // an unregistered one gets the install hint and no attempt.
    const Case cases[] = {
        {S::notRegistered, true, false, {}, S::enabled, {}, 1},
        {S::enabled, true, false, {}, S::notRegistered, {}, 1},
        {S::enabled, false, false, {}, S::notRegistered, {}, 1},
        // Waiting for approval counts as on, so choosing it unregisters.
        {S::requiresApproval, false, false, {}, S::notRegistered, {}, 1},
        {S::notFound, false, false, {}, S::notFound, InterfaceText::loginInstallRequired, 0},
        {S::notRegistered, false, false, {}, S::notRegistered, InterfaceText::loginInstallRequired, 0},
        {S::notRegistered, true, true, {}, S::notRegistered, InterfaceText::loginChangeFailed, 1},
        {S::enabled, true, true, {}, S::enabled, InterfaceText::loginChangeFailed, 1},
        // A registration that is now waiting for approval is what the menu shows; no alert.
        {S::notRegistered, true, true, S::requiresApproval, S::requiresApproval, {}, 1},
    };
    for (const auto& test : cases) {
        FakeLoginItems items;
        items.current = test.before;
        items.fails = test.fails;
        items.statusAfterFailure = test.statusAfterFailure;
        const auto alert = LoginItem::toggle(items, test.installed);
        // Packs the case into one number: a status of value 2, installed and failing, reads 211.
        SCOPED_TRACE(static_cast<int>(test.before) * 100 + test.installed * 10 + test.fails);
        EXPECT_EQ(items.current, test.after);
        EXPECT_EQ(items.changes, test.changes);
        // ASSERT and not EXPECT, because the lines below dereference the expected alert whenever
        // an actual one came back.
        ASSERT_EQ(alert.has_value(), test.alert.has_value());
        if (alert) {
            EXPECT_EQ(alert->message, *test.alert);
            // The failure's own description is the detail; the install hint has none.
            EXPECT_EQ(alert->detail.empty(), *test.alert == InterfaceText::loginInstallRequired);
        }
    }
}

} // namespace
} // namespace orvane
