/*
 * Each typed read fetches the JSON through value() once and checks its kind before converting, so
 * a missing key and an unsuitable kind both give none.
 */
#include "platform/UserDefaults.h"

namespace orvane {

std::optional<std::string> UserDefaults::string(const std::string& key) const
{
    const auto stored = value(key);
    if (!stored || !stored->is_string()) {
        return std::nullopt;
    }
    return stored->get<std::string>();
}

std::optional<double> UserDefaults::number(const std::string& key) const
{
    const auto stored = value(key);
    if (!stored) {
        return std::nullopt;
    }
    if (stored->is_number()) {
        // Integers beyond 2^53 may lose their last digits here.
        return stored->get<double>();
    }
    if (stored->is_boolean()) {
        return stored->get<bool>() ? 1.0 : 0.0;
    }
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolean(const std::string& key) const
{
    const auto stored = value(key);
    if (!stored) {
        return std::nullopt;
    }
    if (stored->is_boolean()) {
        return stored->get<bool>();
    }
    if (stored->is_number()) {
        // Compared as a double, so 0.5 reads as true; get<bool>() would throw on a number.
        return stored->get<double>() != 0;
    }
    return std::nullopt;
}

} // namespace orvane
