#include "platform/atspi/AtspiElement.h"

#include "platform/dbus/GlibObject.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orvane {
namespace {

// The AT-SPI roles the readers of other applications tell apart, by the names those readers use;
// every other role is "AXUnknown". Rows of lists, trees and tables all count as rows, since a
// sidebar may be built from any of them.
struct RoleName
{
    AtspiRole role;
    std::string_view name;
    // Set for windows only.
    std::string_view subrole;
};

constexpr RoleName roleNames[] = {
    {ATSPI_ROLE_APPLICATION, "AXApplication", {}},
    {ATSPI_ROLE_FRAME, "AXWindow", "AXStandardWindow"},
    {ATSPI_ROLE_DIALOG, "AXWindow", "AXDialog"},
    {ATSPI_ROLE_FILE_CHOOSER, "AXWindow", "AXDialog"},
    {ATSPI_ROLE_ALERT, "AXWindow", "AXDialog"},
    {ATSPI_ROLE_WINDOW, "AXWindow", "AXFloatingWindow"},
    {ATSPI_ROLE_DOCUMENT_WEB, "AXWebArea", {}},
    {ATSPI_ROLE_LIST_ITEM, "AXRow", {}},
    {ATSPI_ROLE_TREE_ITEM, "AXRow", {}},
    {ATSPI_ROLE_TABLE_ROW, "AXRow", {}},
    {ATSPI_ROLE_RADIO_BUTTON, "AXRadioButton", {}},
    {ATSPI_ROLE_RADIO_MENU_ITEM, "AXRadioButton", {}},
    {ATSPI_ROLE_PUSH_BUTTON, "AXButton", {}},
    {ATSPI_ROLE_PUSH_BUTTON_MENU, "AXButton", {}},
    {ATSPI_ROLE_TOGGLE_BUTTON, "AXButton", {}},
    {ATSPI_ROLE_PAGE_TAB, "AXTab", {}},
    {ATSPI_ROLE_LINK, "AXLink", {}},
};

const RoleName* roleName(AtspiRole role)
{
    const auto found = std::find_if(std::begin(roleNames), std::end(roleNames),
                                    [role](const RoleName& entry) { return entry.role == role; });
    return found == std::end(roleNames) ? nullptr : found;
}

bool isWindow(AtspiRole role)
{
    const auto* entry = roleName(role);
    return entry != nullptr && !entry->subrole.empty();
}

// Takes over a string the library handed out.
std::optional<std::string> adopted(gchar* text)
{
    if (text == nullptr) {
        return std::nullopt;
    }
    std::string value(text);
    g_free(text);
    return value;
}

} // namespace

AtspiElement::AtspiElement(AtspiAccessible* accessible, std::shared_ptr<AtspiTimeout> timeout)
    : accessible(accessible)
    , timeout(std::move(timeout))
{
}

AtspiElement::~AtspiElement()
{
    if (accessible != nullptr) {
        g_object_unref(accessible);
    }
}

void AtspiElement::setMessagingTimeout(double seconds)
{
    timeout->seconds = seconds;
}

std::optional<AccessibilityValue> AtspiElement::attribute(AccessibilityAttribute name) const
{
    if (accessible == nullptr) {
        return std::nullopt;
    }
    // The library keeps one time-out for every message; this element's holds while it reads.
    const auto milliseconds = static_cast<gint>(std::lround(std::max(timeout->seconds, 0.001) * 1000));
    atspi_set_timeout(milliseconds, -1);
    const auto wrap = [](auto value) -> std::optional<AccessibilityValue> {
        return value ? std::optional<AccessibilityValue>(std::move(*value)) : std::nullopt;
    };
    switch (name) {
    case AccessibilityAttribute::windows:
        return wrap(children(true));
    case AccessibilityAttribute::subrole: {
        const auto known = role();
        const auto* entry = known ? roleName(*known) : nullptr;
        return entry != nullptr && !entry->subrole.empty()
            ? std::optional<AccessibilityValue>(std::string(entry->subrole))
            : std::nullopt;
    }
    case AccessibilityAttribute::title:
        return wrap(title());
    case AccessibilityAttribute::role: {
        const auto known = role();
        if (!known) {
            return std::nullopt;
        }
        const auto* entry = roleName(*known);
        return std::string(entry != nullptr ? entry->name : "AXUnknown");
    }
    case AccessibilityAttribute::children:
        return wrap(children(false));
    case AccessibilityAttribute::url:
        return wrap(address());
    case AccessibilityAttribute::selected:
        return wrap(selected());
    }
    return std::nullopt;
}

std::optional<AtspiRole> AtspiElement::role() const
{
    if (!knownRole) {
        GErrorHolder error;
        const auto value = atspi_accessible_get_role(accessible, error.out());
        if (!error && value != ATSPI_ROLE_INVALID) {
            knownRole = value;
        }
    }
    return knownRole;
}

bool AtspiElement::answers() const
{
    GErrorHolder error;
    atspi_accessible_get_role(accessible, error.out());
    return !error;
}

std::optional<std::vector<AccessibilityElementRef>> AtspiElement::children(bool windowsOnly) const
{
    GErrorHolder error;
    const gint count = atspi_accessible_get_child_count(accessible, error.out());
    if (error || count < 0) {
        return std::nullopt;
    }
    std::vector<AccessibilityElementRef> elements;
    for (gint index = 0; index < count; ++index) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, index, error.out());
        if (child == nullptr) {
            continue;
        }
        auto element = std::make_shared<AtspiElement>(child, timeout);
        if (windowsOnly) {
            const auto childRole = element->role();
            if (!childRole || !isWindow(*childRole)) {
                continue;
            }
        }
        elements.push_back(std::move(element));
    }
    return elements;
}

std::optional<std::string> AtspiElement::title() const
{
    GErrorHolder error;
    auto name = adopted(atspi_accessible_get_name(accessible, error.out()));
    // A read that fails or times out hands out an empty name without an error, so an empty name
    // counts only from an application that still answers.
    if (error || !name || (name->empty() && !answers())) {
        return std::nullopt;
    }
    return name;
}

// Web engines name a document's address differently: "DocURL" in some, "URI" in others.
std::optional<std::string> AtspiElement::address() const
{
    const GObjectPointer<AtspiDocument> document(atspi_accessible_get_document_iface(accessible));
    if (!document) {
        return std::nullopt;
    }
    for (const char* name : {"DocURL", "URI"}) {
        std::string attributeName(name);
        GErrorHolder error;
        auto value
            = adopted(atspi_document_get_document_attribute_value(document.get(), attributeName.data(), error.out()));
        if (error) {
            return std::nullopt;
        }
        if (value && !value->empty()) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<bool> AtspiElement::selected() const
{
    const GObjectPointer<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    // An object whose application no longer answers reports itself defunct.
    if (!states || atspi_state_set_contains(states.get(), ATSPI_STATE_DEFUNCT)) {
        return std::nullopt;
    }
    return atspi_state_set_contains(states.get(), ATSPI_STATE_SELECTED) != FALSE;
}

} // namespace orvane
