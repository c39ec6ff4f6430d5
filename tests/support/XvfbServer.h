#pragma once

#include "support/SpawnedProgram.h"

#include <string>

namespace orvane::testing {

// A virtual X server of the test's own on a free display number, stopped in the destructor.
class XvfbServer
{
public:
    XvfbServer();

    // The DISPLAY value, such as ":3".
    const std::string& display() const { return name; }

private:
    SpawnedProgram server;
    std::string name;
};

} // namespace orvane::testing
