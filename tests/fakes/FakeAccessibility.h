#pragma once

#include "platform/Accessibility.h"

#include <algorithm>
#include <initializer_list>
#include <map>

namespace orvane::testing {

class FakeAccessibility;

// A node of a fake application's interface. Every read is a message that costs time on the fake's
// clock: the node's answer delay, or the messaging time-out when the answer takes longer, in which
// case the read fails.
class FakeAccessibilityElement final : public AccessibilityElement
{
public:
    explicit FakeAccessibilityElement(FakeAccessibility* service)
        : service(service)
    {
    }

    std::optional<AccessibilityValue> attribute(AccessibilityAttribute name) const override;
    void setMessagingTimeout(double seconds) override;

    FakeAccessibilityElement& set(AccessibilityAttribute name, AccessibilityValue value)
    {
        attributes[name] = std::move(value);
        return *this;
    }
    FakeAccessibilityElement& children(std::initializer_list<std::shared_ptr<FakeAccessibilityElement>> nodes)
    {
        return set(AccessibilityAttribute::children, std::vector<AccessibilityElementRef>(nodes.begin(), nodes.end()));
    }

    std::map<AccessibilityAttribute, AccessibilityValue> attributes;
    // How long the application takes to answer a message about this node.
    double answerDelay = 0.001;
    mutable int reads = 0;

private:
    FakeAccessibility* service;
};

// An accessibility service over fake trees, one per process id, with its own uptime clock.
class FakeAccessibility final : public Accessibility
{
public:
    FakeAccessibility() = default;
    // Its nodes point back at it.
    FakeAccessibility(const FakeAccessibility&) = delete;
    FakeAccessibility& operator=(const FakeAccessibility&) = delete;

    bool isProcessTrusted() const override
    {
        ++calls;
        return trusted;
    }

    AccessibilityElementRef application(std::int32_t processID) const override
    {
        ++calls;
        const auto found = applications.find(processID);
        if (found != applications.end()) {
            return found->second;
        }
        return absent;
    }

    std::shared_ptr<FakeAccessibilityElement> element() { return std::make_shared<FakeAccessibilityElement>(this); }
    // A node with a role and, optionally, a title.
    std::shared_ptr<FakeAccessibilityElement> element(std::string role, std::optional<std::string> title = {})
    {
        auto node = element();
        node->set(AccessibilityAttribute::role, std::move(role));
        if (title) {
            node->set(AccessibilityAttribute::title, std::move(*title));
        }
        return node;
    }

    double uptime() const { return now; }

    bool trusted = true;
    std::map<std::int32_t, std::shared_ptr<FakeAccessibilityElement>> applications;
    double now = 1000;
    // What the desktop uses until a caller sets its own.
    double messagingTimeout = 6.0;
    // Every call into the service, trust checks included.
    mutable int calls = 0;
    // Attribute reads only.
    mutable int messages = 0;

private:
    // The root of a process without an accessible interface: it has no attributes.
    std::shared_ptr<FakeAccessibilityElement> absent = std::make_shared<FakeAccessibilityElement>(this);
};

inline std::optional<AccessibilityValue> FakeAccessibilityElement::attribute(AccessibilityAttribute name) const
{
    ++reads;
    ++service->calls;
    ++service->messages;
    service->now += std::min(answerDelay, service->messagingTimeout);
    if (answerDelay > service->messagingTimeout) {
        return std::nullopt;
    }
    const auto found = attributes.find(name);
    return found == attributes.end() ? std::nullopt : std::optional<AccessibilityValue>(found->second);
}

inline void FakeAccessibilityElement::setMessagingTimeout(double seconds)
{
    ++service->calls;
    service->messagingTimeout = seconds;
}

} // namespace orvane::testing
