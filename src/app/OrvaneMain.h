#pragma once

#include "app/Invocation.h"

#include <filesystem>

namespace orvane {

class UserDefaults;

// Picks one of the program's modes from the command line and runs it. The executable runs the short
// modes itself (ShortModes) and leaves the snapshot and the application to the modes module, which
// calls main.
class OrvaneMain
{
public:
    enum class Mode { captureClaudeQuota, captureAntigravityQuota, claudeHook, snapshot, application };

    // The exit status the chosen mode asks for. Throws whatever the mode throws; the process
    // entry reports it.
    static int main(const Invocation& invocation);

    // Capture first (Claude over Antigravity), then the hook, then snapshot, else the application.
    // Defined here so that the executable picks the mode without linking the modes it leaves to
    // the module.
    static Mode mode(const Invocation& invocation)
    {
        if (invocation.has("--capture-claude-quota")) {
            return Mode::captureClaudeQuota;
        }
        if (invocation.has("--capture-antigravity-quota")) {
            return Mode::captureAntigravityQuota;
        }
        if (invocation.has("--claude-hook")) {
            return Mode::claudeHook;
        }
        if (invocation.has("--snapshot")) {
            return Mode::snapshot;
        }
        return Mode::application;
    }
    // Copies the former product's settings once, never over a value already set.
    static void migratePreferences(UserDefaults& defaults);
    // "--root", else CODEX_HOME verbatim (even empty), else ".codex" in the home folder.
    static std::filesystem::path codexHome(const Invocation& invocation);
    // "--cache", else the default location (taking over the former cache when needed).
    static std::filesystem::path database(const Invocation& invocation);
};

} // namespace orvane
