#pragma once

#include "app/Invocation.h"

#include <optional>

namespace orvane {

// The hook and the quota captures: the modes that open neither the usage cache nor the desktop.
// The executable runs them itself, so that the hook, which starts on every tool use of an agent,
// maps and relocates nothing of SQLite and ICU.
class ShortModes
{
public:
    // The exit status of the short mode the command line asks for; none for the other modes.
    static std::optional<int> run(const Invocation& invocation);
};

} // namespace orvane
