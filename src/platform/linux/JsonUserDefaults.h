#pragma once

#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <filesystem>
#include <string>

namespace orvane {

// One JSON file per domain ($XDG_CONFIG_HOME/<domain>/defaults.json), read once and rewritten
// atomically on every change. A file that cannot be parsed reads as empty and is moved aside to
// "defaults.json.corrupt" before the first write replaces it.
class JsonUserDefaults final : public UserDefaults
{
public:
    JsonUserDefaults(const Paths& paths, std::string domain);

    std::optional<nlohmann::json> value(const std::string& key) const override;
    void set(const std::string& key, const nlohmann::json& value) override;
    void remove(const std::string& key) override;
    std::optional<nlohmann::json> persistentDomain(const std::string& domain) const override;

private:
    const Paths& paths;
    std::filesystem::path file;
    nlohmann::json values;
    bool unreadable = false;

    void save();
};

} // namespace orvane
