#pragma once

#include "app/Invocation.h"

#include <filesystem>

namespace orvane {

// "--snapshot": brings the cache up to date and prints one usage snapshot as JSON.
class SnapshotCommand
{
public:
    static void run(const Invocation& invocation, const std::filesystem::path& codexHome,
                    const std::filesystem::path& database);
};

} // namespace orvane
