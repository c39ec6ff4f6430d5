#pragma once

#include <filesystem>
#include <string>

namespace orvane {

// Where things live on this desktop. Implementations give the base folders; the rest follows from
// them the same way everywhere.
class Paths
{
public:
    virtual ~Paths() = default;

    virtual std::filesystem::path home() const = 0;
    // $XDG_DATA_HOME: holds our support folder and the former product's.
    virtual std::filesystem::path applicationSupport() const = 0;
    // $XDG_CONFIG_HOME: other desktop apps keep their support folders and logs here; settings too.
    virtual std::filesystem::path configHome() const = 0;
    // Claude Code's own folder, which holds its transcripts in "projects": $CLAUDE_CONFIG_DIR when
    // set, as Claude Code itself reads it, else ".claude" in the home folder.
    virtual std::filesystem::path claudeConfig() const = 0;

    // Our own support folder: the cache, quotas, hook state and imports.
    std::filesystem::path supportFolder() const { return applicationSupport() / "orvane"; }
    std::filesystem::path otherAppSupport(const std::string& name) const { return configHome() / name; }
    std::filesystem::path otherAppLogs(const std::string& name) const { return configHome() / name / "logs"; }
    // The settings file of a defaults domain; ours is "orvane".
    std::filesystem::path defaultsFile(const std::string& domain) const
    {
        return configHome() / domain / "defaults.json";
    }
    // An installed application's bundled resources: the "resources" folder in the folder that holds
    // its executable (the application's bundle location).
    static std::filesystem::path bundleResources(const std::filesystem::path& bundleLocation)
    {
        return bundleLocation / "resources";
    }
};

} // namespace orvane
