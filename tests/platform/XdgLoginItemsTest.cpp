/*
 * Checks that starting at login is switched on and off through a desktop file in the user's
 * autostart folder. Registering writes the file, unregistering deletes it, and the status is read
 * from the file's contents, so edits made by others count. The command line is built separately by
 * entry(), which quotes the executable's path.
 */
#include "platform/linux/XdgLoginItems.h"

#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::FakePaths;
using testing::TemporaryFolder;

TEST(XdgLoginItemsTest, RegisteringWritesAnAutostartEntryForTheExecutable)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    XdgLoginItems items(paths, "/home/user/.local/bin/orvane");
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_EQ(items.entryFile(), home / ".config" / "autostart" / "orvane.desktop");

    items.registerApplication();
    EXPECT_EQ(items.status(), LoginItemStatus::enabled);
    const std::string written = testing::readFile(items.entryFile());
    EXPECT_NE(written.find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    // The line breaks at both ends make sure the quoted path is the whole Exec line.
    EXPECT_NE(written.find("\nExec=\"/home/user/.local/bin/orvane\"\n"), std::string::npos);

    items.unregisterApplication();
    EXPECT_EQ(items.status(), LoginItemStatus::notRegistered);
    EXPECT_FALSE(std::filesystem::exists(items.entryFile()));
    // Unregistering what is not there is not an error.
    EXPECT_NO_THROW(items.unregisterApplication());
}

TEST(XdgLoginItemsTest, AHiddenOrBrokenEntryIsOff)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    XdgLoginItems items(paths, "/usr/bin/orvane");
    struct Case
    {
        const char* contents;
        LoginItemStatus status;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/orvane\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nExec=/usr/bin/orvane\nHidden=true\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=/usr/bin/orvane\nHidden=false\n", LoginItemStatus::enabled},
        {"no group at all\n", LoginItemStatus::notRegistered},
    };
    for (const auto& [contents, status] : cases) {
        // Each row overwrites the same file under one XdgLoginItems, so the status has to be read
        // anew at every call.
        home.write(".config/autostart/orvane.desktop", contents);
        EXPECT_EQ(items.status(), status) << contents;
    }
}

// Because of the two rounds, a quote in the path ends up behind two backslashes in the file, and a
// single backslash becomes four.
TEST(XdgLoginItemsTest, ThePathIsOneQuotedArgumentWhateverItHolds)
{
    // Quotes, "$", "`" and "\" are escaped inside the quotes and "\" again as a desktop-file
    // string; "%" would otherwise start a field code.
    EXPECT_NE(XdgLoginItems::entry("/opt/my apps/or\"va$ne`%\\x")
                  .find("\nExec=\"/opt/my apps/or\\\\\"va\\\\$ne\\\\`%%\\\\\\\\x\"\n"),
              std::string::npos);
    // A line break would end the Exec line and start a second one, so such a path is refused with
    // an exception.
    EXPECT_THROW(XdgLoginItems::entry("/opt/orvane\nExec=/bin/evil"), std::invalid_argument);
}

} // namespace
} // namespace orvane
