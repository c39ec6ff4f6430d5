/*
 * Runs the two quota capture modes as a real process and checks the exit status, the error text
 * and the JSON stored under Quotas in a temporary home. The input comes from a shell command:
 * feedFile prints a prepared payload, while other tests write the command by hand to control its
 * timing or cut the JSON short. Empty and oversized input end with status 0 and no stored file,
 * whereas invalid JSON fails the process.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvane {
namespace {

using testing::TemporaryFolder;

// Runs the real program on a temporary home with standard input fed by a shell command.
testing::ProgramOutcome capture(const TemporaryFolder& home, const std::string& feeder, const std::string& arguments)
{
    // runProgram takes the arguments before the feeder, the reverse of this function. Both are
    // strings, so a mix-up would still compile.
    return testing::runProgram(home, arguments, feeder);
}

std::string feedFile(const TemporaryFolder& home, const std::string& payload)
{
    return "cat '" + home.write("payload.json", payload).string() + "'";
}

std::filesystem::path quotaFile(const TemporaryFolder& home, const char* source)
{
    return home / ".local/share/orvane/Quotas" / (std::string(source) + ".json");
}

const std::string claudePayload = R"({"rate_limits":{"five_hour":{"used_percentage":25,"resets_at":1800001000}}})";

TEST(QuotaCaptureCommandTest, StoresThePayloadForTheChosenSource)
{
    const std::string antigravity = R"({"product":"antigravity","quota":{"3p-5h":{"remaining_fraction":0.5}}})";
    // With both captures named Claude wins, although it stands last here, and a capture wins over
    // the hook.
    const struct
    {
        std::string arguments;
        std::string payload;
        const char* stored;
    } cases[] = {
        {"--capture-claude-quota", claudePayload, "claude"},
        {"--capture-antigravity-quota", antigravity, "antigravity"},
        {"--capture-antigravity-quota --capture-claude-quota", claudePayload, "claude"},
        {"--claude-hook --capture-antigravity-quota", antigravity, "antigravity"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.arguments);
        TemporaryFolder home;
        const auto outcome = capture(home, feedFile(home, example.payload), example.arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.error, "");
        const auto stored = nlohmann::json::parse(testing::readFile(quotaFile(home, example.stored)));
        EXPECT_TRUE(stored.contains("fiveHours"));
        const auto folder = quotaFile(home, example.stored).parent_path();
        // The empty braces make the end iterator, so the distance is the number of entries; 2
        // would mean that both sources were stored.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "one source only";
    }
}

TEST(QuotaCaptureCommandTest, GathersInputArrivingInPieces)
{
    TemporaryFolder home;
    // The cuts fall inside the keys five_hour and used_percentage, so no piece is valid JSON
    // alone. A program that stopped after its first read would fail here.
    const auto outcome = capture(home,
                                 R"((printf '{"rate_limits":{"five_'; sleep 0.2; printf 'hour":{"used_'; sleep 0.2;)"
                                 R"( printf 'percentage":25}}}'))",
                                 "--capture-claude-quota");
    EXPECT_EQ(outcome.status, 0);
    const auto stored = nlohmann::json::parse(testing::readFile(quotaFile(home, "claude")));
    // The stored fraction is what remains: 25 percent used gives 1 - 0.25 = 0.75, which binary
    // floating point holds exactly.
    EXPECT_EQ(stored["fiveHours"]["fraction"], 0.75);
}

TEST(QuotaCaptureCommandTest, StoresUpToOneMebibyteAndDropsLargerInputSilently)
{
    // 1024 * 1024 = 1048576 bytes is the last size accepted. The padding is spaces, so the larger
    // input is still valid JSON and only its length can be the reason for dropping it.
    for (const std::size_t size : {std::size_t {1048576}, std::size_t {1048577}}) {
        SCOPED_TRACE(size);
        TemporaryFolder home;
        const auto payload = claudePayload + std::string(size - claudePayload.size(), ' ');
        const auto outcome = capture(home, feedFile(home, payload), "--capture-claude-quota");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(std::filesystem::exists(quotaFile(home, "claude")), size == 1048576);
    }
}

TEST(QuotaCaptureCommandTest, EmptyInputStoresNothing)
{
    TemporaryFolder home;
    // The command true prints nothing, so the program meets the end of input at once and must not
    // even make its data folder.
    const auto outcome = capture(home, "true", "--capture-claude-quota");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(std::filesystem::exists(home / ".local/share/orvane"));
}

TEST(QuotaCaptureCommandTest, InvalidJsonFailsTheProcessWithItsDescription)
{
    TemporaryFolder home;
    // The object breaks off after the colon, so the input is not empty but cannot be parsed.
    const auto outcome = capture(home, "printf '{\"rate_limits\":'", "--capture-claude-quota");
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.error.find("not valid JSON"), std::string::npos) << outcome.error;
    EXPECT_FALSE(std::filesystem::exists(quotaFile(home, "claude")));
}

} // namespace
} // namespace orvane
