#pragma once

#include "platform/Paths.h"

namespace orvane::testing {

// The XDG folders of a home folder with nothing set: home/.local/share and home/.config.
class FakePaths final : public Paths
{
public:
    explicit FakePaths(std::filesystem::path home)
        : homeFolder(std::move(home))
    {
    }

    std::filesystem::path home() const override { return homeFolder; }
    std::filesystem::path applicationSupport() const override { return homeFolder / ".local" / "share"; }
    std::filesystem::path configHome() const override { return homeFolder / ".config"; }

private:
    std::filesystem::path homeFolder;
};

} // namespace orvane::testing
