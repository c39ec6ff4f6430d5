/*
 * Checks within the test process how a command line becomes a mode, a codex home, a cache path and
 * migrated settings. Surroundings builds an Invocation from fakes and memory streams; a test sets
 * variables, input or defaults first, asks for the invocation and then reads the effects from the
 * same object. Settings and workspace are passed as functions, so a run that never needs them can
 * be told from one that does. The migration tests skip the Invocation and work on settings in
 * memory.
 */
#include "app/ModeRunner.h"

#include "app/ProgramMode.h"
#include "fakes/FakePaths.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/MemoryUserDefaults.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace orvane {
namespace {

using testing::FakePaths;
using testing::MemoryUserDefaults;

// The lambdas of an invocation capture this, so the object has to outlive its invocations and stay
// where it is.
struct Surroundings
{
    FakePaths paths {"/home/ada"};
    MemoryUserDefaults defaults;
    testing::FakeWorkspace workspace;
    // A name that is missing here is unset for the run, while one with an empty value is set; the
    // codex home depends on the difference.
    std::map<std::string, std::string> variables;
    std::istringstream input;
    std::ostringstream output;
    std::ostringstream error;
    // The services the run asked for, in order.
    std::vector<std::string> made;

    Invocation invocation(std::vector<std::string> words)
    {
        // The program's own name comes first, as in argv, so tests pass only the arguments.
        words.insert(words.begin(), "/usr/bin/orvane");
        return Invocation {words,
                           paths,
                           [this]() -> UserDefaults& {
                               made.push_back("defaults");
                               return defaults;
                           },
                           [this]() -> const Workspace& {
                               made.push_back("workspace");
                               return workspace;
                           },
                           [this](const std::string& name) -> std::optional<std::string> {
                               // find and not the index operator, which would add an empty entry
                               // and turn an unset variable into a set one.
                               const auto found = variables.find(name);
                               return found == variables.end() ? std::nullopt
                                                               : std::optional<std::string>(found->second);
                           },
                           input,
                           output,
                           error,
                           [](const std::filesystem::path&, const std::filesystem::path&) { return 0; }};
    }
};

TEST(ModeRunnerTest, ModeOrder)
{
    using Mode = ProgramMode;
    struct Case
    {
        std::vector<std::string> words;
        Mode expected;
    };
    // Rank decides and not position: Claude capture, Antigravity capture, hook, snapshot, then the
    // application. A mode word counts even where it stands as the value of --root, as in the
    // fourth case. Words must match exactly, so other capitals, a single dash or an added "=1"
    // fall through to the application.
    const Case cases[] = {
        {{"--capture-antigravity-quota", "--capture-claude-quota"}, Mode::captureClaudeQuota},
        {{"--capture-antigravity-quota", "--claude-hook", "--snapshot"}, Mode::captureAntigravityQuota},
        {{"--snapshot", "--claude-hook"}, Mode::claudeHook},
        {{"--root", "--snapshot"}, Mode::snapshot},
        {{"--viewed", "--project", "/p"}, Mode::application},
        {{"--SNAPSHOT", "-snapshot", "--snapshot=1"}, Mode::application},
        {{}, Mode::application},
    };
    for (const auto& item : cases) {
        Surroundings surroundings;
        EXPECT_EQ(chooseMode(surroundings.invocation(item.words)), item.expected);
    }
}

TEST(ModeRunnerTest, OptionTakesTheValueAfterTheFirstOccurrence)
{
    Surroundings surroundings;
    EXPECT_EQ(surroundings.invocation({"--root", "/a", "--root", "/b"}).option("--root"), "/a");
    // The next word is taken as it is, even when it looks like an option itself.
    EXPECT_EQ(surroundings.invocation({"--root", "--snapshot"}).option("--root"), "--snapshot");
    // --root is the last word here, so there is no value to take.
    EXPECT_FALSE(surroundings.invocation({"--cache", "/c", "--root"}).option("--root"));
    EXPECT_FALSE(surroundings.invocation({"--root=/a"}).option("--root"));
}

TEST(ModeRunnerTest, CodexHomePreference)
{
    Surroundings surroundings;
    // Three sources in falling order: the value of --root, then CODEX_HOME, then .codex in the
    // home folder.
    EXPECT_EQ(ModeRunner::codexHome(surroundings.invocation({})), "/home/ada/.codex");
    surroundings.variables["CODEX_HOME"] = "";
    // An empty variable is still an answer and does not fall back to the home folder. The --root
    // without a value counts as not given.
    EXPECT_EQ(ModeRunner::codexHome(surroundings.invocation({"--root"})), "");
    surroundings.variables["CODEX_HOME"] = "/env/codex";
    EXPECT_EQ(ModeRunner::codexHome(surroundings.invocation({"--snapshot", "--root"})), "/env/codex");
    EXPECT_EQ(ModeRunner::codexHome(surroundings.invocation({"--root", "/arg", "--root", "/b"})), "/arg");
    EXPECT_EQ(ModeRunner::codexHome(surroundings.invocation({"--root", "--snapshot"})), "--snapshot");
}

TEST(ModeRunnerTest, CacheOptionSkipsTheDefaultLocation)
{
    Surroundings surroundings;
    // The given path comes back unchanged, with nothing of the home folder in it.
    EXPECT_EQ(ModeRunner::database(surroundings.invocation({"--cache", "/tmp/x.sqlite"})), "/tmp/x.sqlite");
    EXPECT_EQ(ModeRunner::database(surroundings.invocation({})), "/home/ada/.local/share/orvane/usage-v2.sqlite");
}

TEST(ModeRunnerTest, MigrationCopiesMissingKeysOnce)
{
    MemoryUserDefaults defaults;
    defaults.values["project"] = "/mine";
    // One key for each rule: followsWindow and panelOrigin are missing and get copied, project is
    // already set and stays, background 0 turns into a surface, and other is not carried over.
    defaults.domains["local.brenloft.Halvora"]
        = {{"followsWindow", false}, {"project", "/theirs"}, {"panelOrigin", {1, 2}}, {"background", 0}, {"other", 1}};

    ModeRunner::migratePreferences(defaults);

    EXPECT_EQ(defaults.values.at("followsWindow"), false);
    EXPECT_EQ(defaults.values.at("project"), "/mine");
    EXPECT_EQ(defaults.values.at("panelOrigin"), nlohmann::json({1, 2}));
    EXPECT_EQ(defaults.values.at("surface"), "transparent");
    EXPECT_FALSE(defaults.has("onlyWithCodex"));
    EXPECT_FALSE(defaults.has("other"));
    EXPECT_EQ(defaults.values.at("migratedFromHalvora"), true);

    // Added after the first migration, so a second copy would bring it in. The migratedFromHalvora
    // mark has to keep the later call from doing so.
    defaults.domains["local.brenloft.Halvora"]["onlyWithCodex"] = true;
    ModeRunner::migratePreferences(defaults);
    EXPECT_FALSE(defaults.has("onlyWithCodex"));
}

TEST(ModeRunnerTest, MigrationOfBackgroundNeedsZeroAndNoSurface)
{
    struct Case
    {
        nlohmann::json background;
        std::optional<std::string> surface;
        std::optional<std::string> expected;
    };
    // Zero counts as an integer or a fraction but not as the text "0", and a surface already
    // chosen stays. Null stands for a former program without any settings.
    const Case cases[] = {
        {0, std::nullopt, "transparent"},  {0.0, std::nullopt, "transparent"}, {0, "glass", "glass"},
        {0.5, std::nullopt, std::nullopt}, {"0", std::nullopt, std::nullopt},  {nullptr, std::nullopt, std::nullopt},
    };
    for (const auto& item : cases) {
        MemoryUserDefaults defaults;
        if (item.surface) {
            defaults.values["surface"] = *item.surface;
        }
        if (!item.background.is_null()) {
            defaults.domains["local.brenloft.Halvora"] = {{"background", item.background}};
        }
        ModeRunner::migratePreferences(defaults);
        EXPECT_EQ(defaults.string("surface"), item.expected) << item.background.dump();
        // The mark is set even when there was nothing to take over.
        EXPECT_EQ(defaults.boolean("migratedFromHalvora"), true);
    }
}

TEST(ModeRunnerTest, HookModeRunsNoMigration)
{
    Surroundings surroundings;
    surroundings.defaults.domains["local.brenloft.Halvora"] = {{"project", "/theirs"}};
    try {
        // The hook outranks --snapshot here. The run may throw, since its input is empty and its
        // home made up; only the untouched settings matter.
        ModeRunner::run(surroundings.invocation({"--claude-hook", "--snapshot"}));
    } catch (const std::exception&) {
    }
    // The former settings hold a project, so a migration would have left both keys behind.
    EXPECT_FALSE(surroundings.defaults.has("migratedFromHalvora"));
    EXPECT_FALSE(surroundings.defaults.has("project"));
}

TEST(ModeRunnerTest, ShortModesMakeNoSettingsAndNoWorkspace)
{
    const std::vector<std::string> modes[]
        = {{"--claude-hook"}, {"--capture-claude-quota"}, {"--capture-antigravity-quota"}};
    for (const auto& words : modes) {
        const testing::TemporaryFolder home;
        Surroundings surroundings;
        // A home that can be written, so that the hook succeeds and needs no message.
        surroundings.paths = FakePaths(home.path());
        surroundings.input.str(R"({"session_id":"abc","hook_event_name":"Stop"})");
        try {
            ModeRunner::run(surroundings.invocation(words));
        } catch (const std::exception&) {
            // A capture without a running agent fails; what it asked for still counts.
        }
        // The functions of the invocation note their name when called, so an empty list means that
        // neither was asked for.
        EXPECT_EQ(surroundings.made, std::vector<std::string>()) << words.front();
    }
}

} // namespace
} // namespace orvane
