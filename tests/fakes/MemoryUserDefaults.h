#pragma once

#include "platform/UserDefaults.h"

#include <map>

namespace orvane::testing {

// Settings held in memory; other domains are whatever the test puts into `domains`.
class MemoryUserDefaults final : public UserDefaults
{
public:
    std::optional<nlohmann::json> value(const std::string& key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<nlohmann::json>(found->second);
    }
    void set(const std::string& key, const nlohmann::json& value) override { values[key] = value; }
    void remove(const std::string& key) override { values.erase(key); }
    std::optional<nlohmann::json> persistentDomain(const std::string& domain) const override
    {
        const auto found = domains.find(domain);
        return found == domains.end() ? std::nullopt : std::optional<nlohmann::json>(found->second);
    }

    std::optional<std::string> writeFailure() const override { return failure; }

    std::map<std::string, nlohmann::json> values;
    std::map<std::string, nlohmann::json> domains;
    // Reported as the failure of every write while set.
    std::optional<std::string> failure;
};

} // namespace orvane::testing
