/*
 * Builds the Invocation of the running process, hands it to the body and turns the outcome into an
 * exit status. The callbacks in it refer to locals of this function, so the Invocation, and any
 * copy of it, must not be used after the body returns.
 */
#include "app/ProcessEntry.h"

#include "app/ApplicationModule.h"
#include "app/StandardStream.h"
#include "platform/linux/JsonUserDefaults.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/XdgPaths.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>

namespace orvane {
int processEntry(int argc, char** argv, const std::function<int(const Invocation&)>& body)
{
    // Declared outside the try block so that the handler below can still write to the error
    // stream.
    StandardStream output(stdout);
    StandardStream error(stderr);
    try {
        const XdgPaths paths;
        std::optional<JsonUserDefaults> defaults;
        std::optional<LinuxWorkspace> workspace;
        const Invocation invocation {
            std::vector<std::string>(argv, argv + argc),
            paths,
            [&]() -> UserDefaults& {
                // Built on the first call and kept, so each later call returns the same settings
                // object.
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
            InvocationInput(STDIN_FILENO),
            InvocationOutput([&]() -> std::ostream& { return output.get(); }),
            InvocationOutput([&]() -> std::ostream& { return error.get(); }),
            [&, argc, argv](const std::filesystem::path& codexHome, const std::filesystem::path& database) {
                return ApplicationModule::run(argc, argv, codexHome, database, error.get());
            },
        };
        const int status = body(invocation);
        // Flushed whatever status the body returned. A nonzero status wins over a failed write: 2
        // stays 2, while 0 with a failed write becomes EXIT_FAILURE.
        const bool written = output.flush();
        if (status != EXIT_SUCCESS) {
            return status;
        }
        return written ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& failure) {
        error.get() << failure.what() << '\n';
        return EXIT_FAILURE;
    }
}

} // namespace orvane
