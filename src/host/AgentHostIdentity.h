#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// One host window as the window list names it. The same window with a new title is another identity.
struct AgentHostIdentity
{
    std::uint32_t windowID = 0;
    std::int32_t processID = 0;
    std::string bundleIdentifier;
    std::string name;
    std::string title;

    bool operator==(const AgentHostIdentity&) const = default;
};

} // namespace orvane
