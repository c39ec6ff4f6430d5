#pragma once

#include "app/Invocation.h"

#include <filesystem>

namespace orvane {

class UserDefaults;

// Runs the mode the command line asks for (see chooseMode), whichever it is: the modes module
// calls this for the snapshot and the application, which the executable leaves to it.
class ModeRunner
{
public:
    // The exit status the chosen mode asks for. Throws whatever the mode throws; the process
    // invocation reports it.
    static int run(const Invocation& invocation);

    // Copies the former product's settings once, never over a value already set.
    static void migratePreferences(UserDefaults& defaults);
    // "--root", else CODEX_HOME verbatim (even empty), else ".codex" in the home folder.
    static std::filesystem::path codexHome(const Invocation& invocation);
    // "--cache", else the default location (taking over the former cache when needed).
    static std::filesystem::path database(const Invocation& invocation);
};

} // namespace orvane
