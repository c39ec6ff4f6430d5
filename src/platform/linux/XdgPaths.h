#pragma once

#include "base/Environment.h"
#include "platform/Paths.h"

namespace orvane {

// The XDG base directories, honouring HOME, XDG_DATA_HOME and XDG_CONFIG_HOME, and Claude Code's
// folder, honouring CLAUDE_CONFIG_DIR.
class XdgPaths final : public Paths
{
public:
    // Reads the process environment.
    XdgPaths();
    explicit XdgPaths(const Environment& environment);

    std::filesystem::path home() const override { return homeFolder; }
    std::filesystem::path applicationSupport() const override { return dataHome; }
    std::filesystem::path configHome() const override { return configFolder; }
    std::filesystem::path claudeConfig() const override { return claudeFolder; }

private:
    std::filesystem::path homeFolder;
    std::filesystem::path dataHome;
    std::filesystem::path configFolder;
    std::filesystem::path claudeFolder;
};

} // namespace orvane
