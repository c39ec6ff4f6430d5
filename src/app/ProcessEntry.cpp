#include "app/ProcessEntry.h"

#include "app/ApplicationModule.h"
#include "platform/linux/JsonUserDefaults.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/XdgPaths.h"

#include <cstdlib>
#include <iostream>
#include <optional>

namespace orvane {

int processEntry(int argc, char** argv, const std::function<int(const Invocation&)>& body)
{
    try {
        const XdgPaths paths;
        std::optional<JsonUserDefaults> defaults;
        std::optional<LinuxWorkspace> workspace;
        const Invocation invocation {
            std::vector<std::string>(argv, argv + argc),
            paths,
            [&]() -> UserDefaults& {
                if (!defaults) {
                    defaults.emplace(paths, "orvane");
                }
                return *defaults;
            },
            [&]() -> const Workspace& {
                if (!workspace) {
                    workspace.emplace();
                }
                return *workspace;
            },
            processVariable,
            std::cin,
            std::cout,
            std::cerr,
            [argc, argv](const std::filesystem::path& codexHome, const std::filesystem::path& database) {
                return ApplicationModule::run(argc, argv, codexHome, database, std::cerr);
            },
        };
        const int status = body(invocation);
        std::cout.flush();
        if (status != EXIT_SUCCESS) {
            return status;
        }
        return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
}

} // namespace orvane
