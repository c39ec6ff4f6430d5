#pragma once

// The one symbol the modes module exports: it runs the program's snapshot and application modes,
// the ones that open the usage cache (and with it SQLite and ICU), for the executable, which runs
// the short modes itself. A C entry, like the desktop module's. Returns the process exit status;
// a failure has been written to standard error.
extern "C" int orvane_run_modes(int argc, char** argv);

namespace orvane {

using ModesEntry = decltype(&orvane_run_modes);

inline constexpr const char* modesEntryName = "orvane_run_modes";
inline constexpr const char* modesModuleName = "orvane_modes.so";

} // namespace orvane
