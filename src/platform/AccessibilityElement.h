#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane {

// The attributes we read from another application's accessibility tree.
enum class AccessibilityAttribute {
    windows, // the application's windows: elements
    subrole, // text; "AXStandardWindow" for an ordinary document window
    title, // text
    role, // text: "AXWebArea", "AXRow", "AXRadioButton", "AXButton", "AXTab", "AXLink", ...
    children, // elements
    url, // text: the address a web area shows
    selected, // boolean
};

class AccessibilityElement;
using AccessibilityElementRef = std::shared_ptr<AccessibilityElement>;
using AccessibilityValue = std::variant<bool, std::string, std::vector<AccessibilityElementRef>>;

// One element of another application's accessibility tree. Every read is a message to that
// application and waits for its answer, at most for the messaging time-out. Roles and subroles are
// given in the vocabulary above whatever the desktop's own names for them are.
class AccessibilityElement
{
public:
    virtual ~AccessibilityElement() = default;

    // None when the read fails, times out, or the element has no such attribute.
    virtual std::optional<AccessibilityValue> attribute(AccessibilityAttribute attribute) const = 0;
    // How long a message to this element's application may wait for an answer before it counts as
    // failed; also used for the elements reached from this one.
    virtual void setMessagingTimeout(double seconds) = 0;

    std::optional<std::string> text(AccessibilityAttribute name) const { return as<std::string>(name); }
    std::optional<bool> boolean(AccessibilityAttribute name) const { return as<bool>(name); }
    std::optional<std::vector<AccessibilityElementRef>> elements(AccessibilityAttribute name) const
    {
        return as<std::vector<AccessibilityElementRef>>(name);
    }

private:
    // A value of another kind counts as missing.
    template<typename Value> std::optional<Value> as(AccessibilityAttribute name) const
    {
        auto value = attribute(name);
        if (!value || !std::holds_alternative<Value>(*value)) {
            return std::nullopt;
        }
        return std::get<Value>(std::move(*value));
    }
};

} // namespace orvane
