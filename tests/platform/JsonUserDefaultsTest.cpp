/*
 * Checks a store of user settings kept as JSON, both by what it returns and by what it leaves on
 * disk in a temporary home. Each set or remove is written to the domain's defaults.json, and a
 * later instance for the same domain reads it back. When a write fails, the change stays in memory
 * and a failure is reported until a later write succeeds and brings the file up to date.
 */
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
        // The inner scope destroys this instance, so the second one can only know the values from
        // the file.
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
    // Neither construction nor a lookup may create the file; only a change does.
    EXPECT_FALSE(std::filesystem::exists(paths.defaultsFile("orvane")));
}

TEST(JsonUserDefaultsTest, UnparsableFileIsKeptAsideBeforeTheFirstWrite)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    const auto file = home.write(".config/orvane/defaults.json", "{\"followsWindow\": tru");
    JsonUserDefaults defaults(paths, "orvane");
    EXPECT_FALSE(defaults.has("followsWindow"));
    // Loading leaves the broken file as it was, byte for byte. It is moved aside only when a write
    // would replace it.
    EXPECT_EQ(testing::readFile(file), "{\"followsWindow\": tru");

    defaults.set("project", "/a");

    EXPECT_EQ(testing::readFile(home / ".config/orvane/defaults.json.corrupt"), "{\"followsWindow\": tru");
    EXPECT_EQ(nlohmann::json::parse(testing::readFile(file)), nlohmann::json({{"project", "/a"}}));
}

// What stops the write is in the way of the file or of its folder; root is stopped by both.
TEST(JsonUserDefaultsTest, AFailedWriteKeepsTheValueAndIsToldUntilAWriteSucceeds)
{
    const struct
    {
        const char* name;
        std::filesystem::path obstacle;
        bool folder;
    } cases[] = {
        {"a folder in place of the file", ".config/orvane/defaults.json", true},
        {"a file in place of the folder", ".config/orvane", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TemporaryFolder home;
        FakePaths paths(home.path());
        // The store is created before the obstacle, so it starts out empty with a missing file
        // rather than with a failed read.
        JsonUserDefaults defaults(paths, "orvane");
        if (row.folder) {
            std::filesystem::create_directories(home / row.obstacle);
        } else {
            home.write(row.obstacle, "");
        }

        EXPECT_NO_THROW(defaults.set("followsWindow", false));
        // This write fails too, yet the key must be gone from memory: the file checked at the end
        // has no followsWindow.
        EXPECT_NO_THROW(defaults.remove("followsWindow"));
        EXPECT_NO_THROW(defaults.set("dockEdge", "left"));
        EXPECT_EQ(defaults.string("dockEdge"), "left");
        EXPECT_TRUE(defaults.writeFailure());

        // This call deletes a file or an empty folder, so it clears either obstacle.
        std::filesystem::remove(home / row.obstacle);
        // A write saves the whole store, so dockEdge, set while writing failed, reaches the disk
        // together with this value.
        defaults.set("dockAlignment", 0.5);
        EXPECT_FALSE(defaults.writeFailure());
        EXPECT_EQ(nlohmann::json::parse(testing::readFile(paths.defaultsFile("orvane"))),
                  nlohmann::json({{"dockEdge", "left"}, {"dockAlignment", 0.5}}));
    }
}

TEST(JsonUserDefaultsTest, ReadsAnotherDomainAsADictionary)
{
    TemporaryFolder home;
    FakePaths paths(home.path());
    home.write(".config/local.brenloft.Halvora/defaults.json", R"({"background":0,"project":"/p"})");
    // This is valid JSON but an array, so it gives no dictionary, just like a domain without a
    // file.
    home.write(".config/broken.domain/defaults.json", "[1,2]");
    JsonUserDefaults defaults(paths, "orvane");
    EXPECT_EQ(defaults.persistentDomain("local.brenloft.Halvora"),
              nlohmann::json::parse(R"({"background":0,"project":"/p"})"));
    EXPECT_FALSE(defaults.persistentDomain("missing.domain"));
    EXPECT_FALSE(defaults.persistentDomain("broken.domain"));
}

} // namespace
} // namespace orvane
