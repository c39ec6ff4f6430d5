#pragma once

// The C entries the two loadable modules export, one each (see their .map files). The modules are
// loaded with dlopen, so that the hook maps nothing of SQLite and ICU and no command-line mode
// loads Qt; a C entry keeps the boundary free of C++ types and of exceptions. Each returns the
// process exit status; a failure has been written to standard error.

// The snapshot and the application: the modes that open the usage cache.
extern "C" int orvane_run_modes(int argc, char** argv);
// The desktop application, opened by the modes module only when the meter starts.
extern "C" int orvane_run_application(int argc, char** argv, const char* codexHome, const char* database);

namespace orvane {

// A module that ModuleLoader finds and opens: its file, the name of its entry and what the
// messages call it.
template<typename Entry> struct LoadableModule
{
    const char* file;
    const char* entry;
    const char* what;
};

inline constexpr LoadableModule<decltype(&orvane_run_modes)> modesModule {"orvane_modes.so", "orvane_run_modes",
                                                                          "modes module"};
inline constexpr LoadableModule<decltype(&orvane_run_application)> desktopModule {
    "orvane_ui.so", "orvane_run_application", "desktop module"};

} // namespace orvane
