#include "app/qt/ApplicationMode.h"
#include "app/OrvaneMain.h"
#include "platform/linux/JsonUserDefaults.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/XdgPaths.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace orvane;
    try {
        const XdgPaths paths;
        JsonUserDefaults defaults(paths, "orvane");
        const LinuxWorkspace workspace;
        const Invocation invocation {
            std::vector<std::string>(argv, argv + argc),
            paths,
            defaults,
            workspace,
            processVariable,
            std::cin,
            std::cout,
            std::cerr,
            [argc, argv](const std::filesystem::path& codexHome, const std::filesystem::path& database) {
                ApplicationMode::run(argc, argv, codexHome, database);
            },
        };
        OrvaneMain::main(invocation);
        std::cout.flush();
        return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
