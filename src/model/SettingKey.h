#pragma once

#include "platform/UserDefaults.h"

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvane {

// One stored setting: its name in the settings file, the kind of value it holds (bool, double, a
// window or process number, or text) and what it reads as when nothing usable is stored.
template<typename Value> struct SettingKey
{
    // Text keeps its fallback as a view, so that every key can be a constant.
    using Fallback = std::conditional_t<std::is_same_v<Value, std::string>, std::string_view, Value>;

    std::string_view name;
    Fallback fallback {};

    // None when nothing is stored, or a value of another kind: a Boolean is no number here, nor a
    // number a Boolean.
    std::optional<Value> stored(const UserDefaults& defaults) const
    {
        const auto found = defaults.value(std::string(name));
        if (!found) {
            return std::nullopt;
        }
        if constexpr (std::is_same_v<Value, bool>) {
            return found->is_boolean() ? std::optional(found->get<bool>()) : std::nullopt;
        } else if constexpr (std::is_same_v<Value, std::string>) {
            return found->is_string() ? std::optional(found->get<std::string>()) : std::nullopt;
        } else {
            // Window and process numbers are read through a double, as any other number.
            return found->is_number() ? std::optional(static_cast<Value>(found->get<double>())) : std::nullopt;
        }
    }

    // Anything stored, of any kind.
    bool has(const UserDefaults& defaults) const { return defaults.has(std::string(name)); }

    Value value(const UserDefaults& defaults) const { return stored(defaults).value_or(Value(fallback)); }

    void save(UserDefaults& defaults, const Value& value) const { defaults.set(std::string(name), value); }

    void remove(UserDefaults& defaults) const { defaults.remove(std::string(name)); }
};

} // namespace orvane
