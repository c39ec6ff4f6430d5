#pragma once

#include "app/Invocation.h"

#include <filesystem>

namespace orvane {

class UserDefaults;

// Picks one of the program's modes from the command line and runs it.
class OrvaneMain
{
public:
    enum class Mode { captureClaudeQuota, captureAntigravityQuota, claudeHook, snapshot, application };

    // The exit status the chosen mode asks for. Throws whatever the mode throws; the process
    // entry reports it.
    static int main(const Invocation& invocation);

    // Capture first (Claude over Antigravity), then the hook, then snapshot, else the application.
    static Mode mode(const Invocation& invocation);
    // Copies the former product's settings once, never over a value already set.
    static void migratePreferences(UserDefaults& defaults);
    // "--root", else CODEX_HOME verbatim (even empty), else ".codex" in the home folder.
    static std::filesystem::path codexHome(const Invocation& invocation);
    // "--cache", else the default location (taking over the former cache when needed).
    static std::filesystem::path database(const Invocation& invocation);
};

} // namespace orvane
