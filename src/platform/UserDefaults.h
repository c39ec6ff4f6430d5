#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace orvane {

// The standard settings domain, plus read-only access to other domains. Values are JSON values
// so that arrays and objects can be kept verbatim.
class UserDefaults
{
public:
    virtual ~UserDefaults() = default;

    virtual std::optional<nlohmann::json> value(const std::string& key) const = 0;
    // Neither throws: a value that cannot be stored is still held for this run, and writeFailure()
    // says why it was not stored.
    virtual void set(const std::string& key, const nlohmann::json& value) = 0;
    virtual void remove(const std::string& key) = 0;
    // Why the latest write did not reach the storage; none once a write has succeeded.
    virtual std::optional<std::string> writeFailure() const = 0;
    // Another domain's settings as one object; none when that domain has nothing stored.
    virtual std::optional<nlohmann::json> persistentDomain(const std::string& domain) const = 0;

    bool has(const std::string& key) const { return value(key).has_value(); }
    std::optional<std::string> string(const std::string& key) const;
    // Numbers and Booleans both read as numbers, Booleans as 0 or 1.
    std::optional<double> number(const std::string& key) const;
    // Booleans, and numbers as "not zero".
    std::optional<bool> boolean(const std::string& key) const;
};

} // namespace orvane
