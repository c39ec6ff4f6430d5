#pragma once

#include "platform/Paths.h"

namespace orvane::testing {

// The folders of a home folder with nothing set: home/.local/share, home/.config and home/.claude,
// unless a data home or a Claude Code folder is given.
class FakePaths final : public Paths
{
public:
    explicit FakePaths(std::filesystem::path home, std::filesystem::path dataHome = {},
                       std::filesystem::path claudeFolder = {})
        : homeFolder(std::move(home))
        , dataHome(dataHome.empty() ? homeFolder / ".local" / "share" : std::move(dataHome))
        , claudeFolder(claudeFolder.empty() ? homeFolder / ".claude" : std::move(claudeFolder))
    {
    }

    std::filesystem::path home() const override { return homeFolder; }
    std::filesystem::path applicationSupport() const override { return dataHome; }
    std::filesystem::path configHome() const override { return homeFolder / ".config"; }
    std::filesystem::path claudeConfig() const override { return claudeFolder; }

private:
    std::filesystem::path homeFolder;
    std::filesystem::path dataHome;
    std::filesystem::path claudeFolder;
};

} // namespace orvane::testing
