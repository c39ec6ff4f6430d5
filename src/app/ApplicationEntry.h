#pragma once

// The one symbol the desktop module exports. The module is loaded with dlopen so that the
// command-line modes never load Qt; a C entry keeps the boundary free of C++ types and of
// exceptions. Returns the process exit status; a failure has been written to standard error.
extern "C" int orvane_run_application(int argc, char** argv, const char* codexHome, const char* database);

namespace orvane {

using ApplicationEntry = decltype(&orvane_run_application);

inline constexpr const char* applicationEntryName = "orvane_run_application";
inline constexpr const char* applicationModuleName = "orvane_ui.so";

} // namespace orvane
