#pragma once

#include "platform/AccessibilityElement.h"

#include <atspi/atspi.h>

#include <memory>

namespace orvane {

// How long a message to an application may wait, shared by an application's element and every
// element reached from it.
struct AtspiTimeout
{
    double seconds;
};

// One AT-SPI object of another application. AT-SPI's roles and states are given in the
// vocabulary of `AccessibilityAttribute`. Like the library under it, it belongs to one thread: it
// must be read and released where it was made.
class AtspiElement final : public AccessibilityElement
{
public:
    // Takes over one reference to `accessible`, which may be null: an element without attributes.
    AtspiElement(AtspiAccessible* accessible, std::shared_ptr<AtspiTimeout> timeout);
    ~AtspiElement() override;

    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    std::optional<AccessibilityValue> attribute(AccessibilityAttribute name) const override;
    void setMessagingTimeout(double seconds) override;

    // What an application's messages may wait until a caller sets its own.
    static constexpr double defaultMessagingTimeout = 6.0;

private:
    AtspiAccessible* accessible;
    std::shared_ptr<AtspiTimeout> timeout;
    // An object's role does not change, and every attribute but the title depends on it.
    mutable std::optional<AtspiRole> knownRole;

    std::optional<AtspiRole> role() const;
    bool answers() const;
    std::optional<std::vector<AccessibilityElementRef>> children(bool windowsOnly) const;
    std::optional<std::string> title() const;
    std::optional<std::string> address() const;
    std::optional<bool> selected() const;
};

} // namespace orvane
