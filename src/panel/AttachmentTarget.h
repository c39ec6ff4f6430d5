#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// A host window the panel can be attached to, labelled for the user: what the follower offers and
// the menu lists.
struct AttachmentTarget
{
    std::uint32_t id = 0;
    std::string title;

    bool operator==(const AttachmentTarget&) const = default;
};

} // namespace orvane
