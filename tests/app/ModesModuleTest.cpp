#include "app/ModesEntry.h"
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// A copy of the program in home/bin, alone unless the test puts a module beside it.
std::filesystem::path programCopy(const TemporaryFolder& home)
{
    const auto executable = home / "bin" / "orvane";
    std::filesystem::create_directories(executable.parent_path());
    std::filesystem::copy_file(ORVANE_EXECUTABLE, executable);
    return executable;
}

// The hook and the captures are run by the executable itself: a copy without any module does them
// all, in any language of the failure text.
TEST(ModesModuleTest, TheShortModesNeedNoModule)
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

// The snapshot and the application come from the modes module, found like the desktop module.
TEST(ModesModuleTest, AMissingOrWrongModesModuleIsAClearFailure)
{
    struct Case
    {
        const char* place;
        const char* arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {nullptr, "--snapshot",
         "modes module is missing: neither {home}/bin/orvane_modes.so nor {home}/lib/orvane/orvane_modes.so"},
        {nullptr, "", "modes module is missing: neither {home}/bin/orvane_modes.so"},
        {"bin/orvane_modes.so", "--snapshot",
         "the modes module {home}/bin/orvane_modes.so has no entry orvane_run_modes"},
        {"lib/orvane/orvane_modes.so", "",
         "the modes module {home}/lib/orvane/orvane_modes.so has no entry orvane_run_modes"},
    };
    for (const auto& item : cases) {
        TemporaryFolder home;
        const auto executable = programCopy(home);
        if (item.place) {
            std::filesystem::create_directories((home / item.place).parent_path());
            std::filesystem::copy_file(ORVANE_ENTRYLESS_MODULE, home / item.place);
        }
        const auto outcome = testing::runProgramAt(executable, home, item.arguments);
        const auto expected = std::regex_replace(item.error, std::regex("\\{home\\}"), home.path().string());
        EXPECT_EQ(outcome.status, 1) << expected;
        EXPECT_NE(outcome.error.find(expected), std::string::npos) << outcome.error;
    }
}

// Anything else exported could be bound to the executable's own copy of the same code.
TEST(ModesModuleTest, TheModuleExportsOnlyItsEntry)
{
    const auto symbols = testing::runCommand("nm -D --defined-only --format=just-symbols '" ORVANE_MODES_MODULE "'");
    EXPECT_EQ(symbols.status, 0);
    EXPECT_EQ(symbols.output, std::string(modesEntryName) + "\n");
}

} // namespace
} // namespace orvane
