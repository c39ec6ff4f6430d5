#include "app/LoadableModule.h"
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

// A copy of the program in home/bin, alone unless the test puts modules beside it.
std::filesystem::path programCopy(const TemporaryFolder& home)
{
    const auto executable = home / "bin" / "orvane";
    copyInto(ORVANE_EXECUTABLE, executable);
    return executable;
}

// The executable loads the modes module for the snapshot and the application, and the modes
// module loads the desktop module for the application; each from beside the executable, else from
// lib/orvane.
TEST(ModuleLoaderTest, AMissingOrWrongModuleIsAClearFailure)
{
    struct Case
    {
        const char* arguments;
        // Files put below home: where, and the module copied there (none: a file that is no module).
        std::vector<std::pair<std::string, std::string>> files;
        std::string error;
    };
    const std::string modes = "lib/orvane/orvane_modes.so";
    const std::vector<Case> cases = {
        {"",
         {{modes, ORVANE_MODES_MODULE}},
         "desktop module is missing: neither {home}/bin/orvane_ui.so nor {home}/lib/orvane/orvane_ui.so"},
        {"",
         {{modes, ORVANE_MODES_MODULE}, {"bin/orvane_ui.so", ORVANE_ENTRYLESS_MODULE}},
         "the desktop module {home}/bin/orvane_ui.so has no entry orvane_run_application"},
        {"",
         {{modes, ORVANE_MODES_MODULE}, {"lib/orvane/orvane_ui.so", ORVANE_ENTRYLESS_MODULE}},
         "the desktop module {home}/lib/orvane/orvane_ui.so has no entry orvane_run_application"},
        {"",
         {{modes, ORVANE_MODES_MODULE}, {"bin/orvane_ui.so", ""}},
         "cannot load the desktop module: {home}/bin/orvane_ui.so"},
        {"--snapshot",
         {},
         "modes module is missing: neither {home}/bin/orvane_modes.so nor {home}/lib/orvane/orvane_modes.so"},
        {"", {}, "modes module is missing: neither {home}/bin/orvane_modes.so"},
        {"--snapshot",
         {{"bin/orvane_modes.so", ORVANE_ENTRYLESS_MODULE}},
         "the modes module {home}/bin/orvane_modes.so has no entry orvane_run_modes"},
        {"",
         {{modes, ORVANE_ENTRYLESS_MODULE}},
         "the modes module {home}/lib/orvane/orvane_modes.so has no entry orvane_run_modes"},
        {"--snapshot", {{modes, ""}}, "cannot load the modes module: {home}/lib/orvane/orvane_modes.so"},
    };
    for (const auto& item : cases) {
        TemporaryFolder home;
        const auto executable = programCopy(home);
        for (const auto& [place, module] : item.files) {
            if (module.empty()) {
                home.write(place, "not a shared object");
            } else {
                copyInto(module, home / place);
            }
        }
        const auto outcome = testing::runProgramAt(executable, home, item.arguments);
        const auto expected = std::regex_replace(item.error, std::regex("\\{home\\}"), home.path().string());
        EXPECT_EQ(outcome.status, 1) << expected;
        EXPECT_NE(outcome.error.find(expected), std::string::npos) << outcome.error;
    }
}

// The hook and the captures are run by the executable itself: a copy without any module does them
// all, the hook's failure text in the interface language included.
TEST(ModuleLoaderTest, TheShortModesNeedNoModule)
{
    TemporaryFolder home;
    const auto executable = programCopy(home);
    const auto event = home.write("event.json", R"({"session_id":"abc","hook_event_name":"UserPromptSubmit"})");
    const auto hook = testing::runProgramAt(executable, home, "--claude-hook", "cat '" + event.string() + "'");
    EXPECT_EQ(hook.status, 0);
    EXPECT_EQ(hook.error, "");
    // SHA-256 of "abc".
    EXPECT_TRUE(std::filesystem::exists(
        home
        / ".local/share/orvane/Runtime/claude/ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.json"));

    const auto broken = testing::runProgramAt(executable, home, "--claude-hook", "printf '{'", "LANG=zh_CN.UTF-8");
    EXPECT_EQ(broken.status, 0);
    EXPECT_EQ(broken.error, "orvane 状态保存失败\n");

    const auto payload
        = home.write("quota.json", R"({"rate_limits":{"five_hour":{"used_percentage":25,"resets_at":1800001000}}})");
    const auto capture
        = testing::runProgramAt(executable, home, "--capture-claude-quota", "cat '" + payload.string() + "'");
    EXPECT_EQ(capture.status, 0);
    EXPECT_EQ(capture.error, "");
    EXPECT_TRUE(std::filesystem::exists(home / ".local/share/orvane/Quotas/claude.json"));
}

// Anything else exported could be bound to another copy of the same code.
TEST(ModuleLoaderTest, EachModuleExportsOnlyItsEntry)
{
    const std::vector<std::pair<std::string, std::string>> modules = {
        {ORVANE_MODES_MODULE, modesModule.entry},
        {ORVANE_UI_MODULE, desktopModule.entry},
    };
    for (const auto& [module, entry] : modules) {
        const auto symbols = testing::runCommand("nm -D --defined-only --format=just-symbols '" + module + "'");
        EXPECT_EQ(symbols.status, 0);
        EXPECT_EQ(symbols.output, entry + "\n") << module;
    }
}

} // namespace
} // namespace orvane
