#include "app/ApplicationEntry.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>

namespace orvane {
namespace {

using testing::TemporaryFolder;

void copyInto(const std::filesystem::path& file, const std::filesystem::path& target)
{
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(file, target);
}

// The application mode of a copy of the program in home/bin (with its modes module in
// home/lib/orvane), with the desktop module (or a file that is no module) at `place` below home.
TEST(ApplicationModuleTest, AMissingOrWrongModuleIsAClearFailure)
{
    struct Case
    {
        const char* place;
        std::string module;
        std::string error;
    };
    const std::vector<Case> cases = {
        {nullptr, "", "desktop module is missing: neither {home}/bin/orvane_ui.so nor {home}/lib/orvane/orvane_ui.so"},
        {"bin/orvane_ui.so", ORVANE_ENTRYLESS_MODULE,
         "the desktop module {home}/bin/orvane_ui.so has no entry orvane_run_application"},
        {"lib/orvane/orvane_ui.so", ORVANE_ENTRYLESS_MODULE,
         "the desktop module {home}/lib/orvane/orvane_ui.so has no entry orvane_run_application"},
        {"bin/orvane_ui.so", "", "cannot load the desktop module: {home}/bin/orvane_ui.so"},
    };
    for (const auto& item : cases) {
        TemporaryFolder home;
        const auto executable = home / "bin" / "orvane";
        copyInto(ORVANE_EXECUTABLE, executable);
        copyInto(ORVANE_MODES_MODULE, home / "lib" / "orvane" / "orvane_modes.so");
        if (item.place && !item.module.empty()) {
            copyInto(item.module, home / item.place);
        } else if (item.place) {
            home.write(item.place, "not a shared object");
        }
        const auto outcome = testing::runProgramAt(executable, home, "");
        const auto expected = std::regex_replace(item.error, std::regex("\\{home\\}"), home.path().string());
        EXPECT_EQ(outcome.status, 1) << expected;
        EXPECT_NE(outcome.error.find(expected), std::string::npos) << outcome.error;
    }
}

// Anything else exported could be bound to the executable's own copy of the same code.
TEST(ApplicationModuleTest, TheModuleExportsOnlyItsEntry)
{
    const auto symbols = testing::runCommand("nm -D --defined-only --format=just-symbols '" ORVANE_UI_MODULE "'");
    EXPECT_EQ(symbols.status, 0);
    EXPECT_EQ(symbols.output, std::string(applicationEntryName) + "\n");
}

} // namespace
} // namespace orvane
