#pragma once

#include "platform/AccessibilityElement.h"

#include <cstdint>

namespace orvane {

// Reading other applications' user interface through the desktop's accessibility service.
class Accessibility
{
public:
    virtual ~Accessibility() = default;

    // Whether the user lets this program read other applications' interfaces.
    virtual bool isProcessTrusted() const = 0;
    // The root element of a process's interface; never null, but every read of it fails when the
    // process has no accessible interface.
    virtual AccessibilityElementRef application(std::int32_t processID) const = 0;
};

} // namespace orvane
