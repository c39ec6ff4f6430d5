/*
 * Sets up the process's surroundings for one call of the body, then maps its status, a failed
 * write or an exception to the exit status. Settings and workspace start empty and are filled by
 * the callbacks that hand them out. Those callbacks capture locals by reference, so the Invocation
 * is valid only while the body runs.
 */
#include "app/ProcessInvocation.h"

#include "app/ModuleLoader.h"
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

int runWithProcessInvocation(int argc, char** argv, const std::function<int(const Invocation&)>& body)
{
    // Both streams outlive the try block, because the handler reports the exception through one of
    // them.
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
                // The reference handed out stays good for the whole run, since the object is made
                // once and never replaced.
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
            // Only the application loads the desktop module, so no other mode loads Qt or talks to a
            // display.
            [&, argc, argv](const std::filesystem::path& codexHome, const std::filesystem::path& database) {
                const auto runApplication = ModuleLoader::entry(desktopModule, error.get());
                // On a null entry the loader has already written the reason, so only the status is
                // left to give. The character pointers belong to the two path arguments and are
                // valid only until this call returns.
                return runApplication == nullptr ? 1 : runApplication(argc, argv, codexHome.c_str(), database.c_str());
            },
        };
        const int status = body(invocation);
        // The flush comes before the status is judged, so it happens for a failing body too. Its
        // own failure counts only when the body returned 0.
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
