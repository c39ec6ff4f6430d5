#pragma once

#include "base/Environment.h"
#include "platform/Accessibility.h"
#include "platform/dbus/SessionBus.h"

namespace orvane {

// Other applications' interfaces over AT-SPI 2. The library under it is not thread-safe and
// keeps process-wide state, so one instance serves the process and every call, and the release of
// every element it gives out, happens on one thread (the browsing queue), never the main thread.
class AtspiAccessibility final : public Accessibility
{
public:
    // The process environment.
    AtspiAccessibility();
    explicit AtspiAccessibility(Environment environment);

    // The desktop's accessibility bus runs and accessibility is turned on; only then do
    // applications publish their interfaces.
    bool isProcessTrusted() const override;
    AccessibilityElementRef application(std::int32_t processID) const override;

private:
    Environment environment;
    mutable BusConnection sessionBus;

    bool accessibilityEnabled() const;
    bool libraryStarted() const;
};

} // namespace orvane
