#include "platform/linux/JsonUserDefaults.h"

#include "fakes/FakePaths.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::FakePaths;
using testing::TemporaryFolder;

TEST(JsonUserDefaultsTest, TypedValuesSurviveARestart)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    {
        JsonUserDefaults defaults(paths, "orvane");
        defaults.set("interfaceLanguage", "en");
        defaults.set("backgroundOpacity", 0.4);
        defaults.set("followsWindow", false);
        defaults.set("panelOrigin", nlohmann::json::array({12.5, 40}));
        defaults.set("gone", 1);
        defaults.remove("gone");
    }
    JsonUserDefaults defaults(paths, "orvane");
    EXPECT_EQ(defaults.string("interfaceLanguage"), "en");
    EXPECT_EQ(defaults.number("backgroundOpacity"), 0.4);
    EXPECT_EQ(defaults.boolean("followsWindow"), false);
    EXPECT_EQ(defaults.value("panelOrigin"), nlohmann::json::array({12.5, 40}));
    EXPECT_FALSE(defaults.has("gone"));
    // A value of another type is not what was asked for.
    EXPECT_FALSE(defaults.string("backgroundOpacity"));
    EXPECT_FALSE(defaults.number("interfaceLanguage"));
}

TEST(JsonUserDefaultsTest, MissingFileReadsEmptyAndWritesNothing)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    JsonUserDefaults defaults(paths, "orvane");
    EXPECT_FALSE(defaults.has("anything"));
    EXPECT_FALSE(std::filesystem::exists(paths.defaultsFile("orvane")));
}

TEST(JsonUserDefaultsTest, UnparsableFileIsKeptAsideBeforeTheFirstWrite)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    const auto file = home.write(".config/orvane/defaults.json", "{\"followsWindow\": tru");
    JsonUserDefaults defaults(paths, "orvane");
    EXPECT_FALSE(defaults.has("followsWindow"));
    EXPECT_EQ(testing::readFile(file), "{\"followsWindow\": tru");

    defaults.set("project", "/a");

    EXPECT_EQ(testing::readFile(home / ".config/orvane/defaults.json.corrupt"), "{\"followsWindow\": tru");
    EXPECT_EQ(nlohmann::json::parse(testing::readFile(file)), nlohmann::json({{"project", "/a"}}));
}

TEST(JsonUserDefaultsTest, ReadsAnotherDomainAsADictionary)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    home.write(".config/local.brenloft.Halvora/defaults.json", R"({"background":0,"project":"/p"})");
    home.write(".config/broken.domain/defaults.json", "[1,2]");
    JsonUserDefaults defaults(paths, "orvane");
    EXPECT_EQ(defaults.persistentDomain("local.brenloft.Halvora"),
              nlohmann::json::parse(R"({"background":0,"project":"/p"})"));
    EXPECT_FALSE(defaults.persistentDomain("missing.domain"));
    EXPECT_FALSE(defaults.persistentDomain("broken.domain"));
}

} // namespace
} // namespace orvane
