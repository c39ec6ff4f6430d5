#pragma once

#include <filesystem>

namespace orvane {

// The desktop application: status item, panel and timers.
class ApplicationMode
{
public:
    static void run(int argc, char** argv, const std::filesystem::path& codexHome,
                    const std::filesystem::path& database);
};

} // namespace orvane
