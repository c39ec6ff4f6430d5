#pragma once

#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <filesystem>
#include <string>

namespace orvane {

// One JSON file per domain ($XDG_CONFIG_HOME/<domain>/defaults.json), read once and rewritten
// atomically on every change. A file that cannot be parsed reads as empty and is moved aside to
// "defaults.json.corrupt" before the first write replaces it. A write that fails (a full disk, a
// folder that is not ours to write) keeps the values in memory and is tried again with the next.
class JsonUserDefaults final : public UserDefaults
{
public:
    JsonUserDefaults(const Paths& paths, std::string domain);

    std::optional<nlohmann::json> value(const std::string& key) const override;
    void set(const std::string& key, const nlohmann::json& value) override;
    void remove(const std::string& key) override;
    std::optional<nlohmann::json> persistentDomain(const std::string& domain) const override;
    std::optional<std::string> writeFailure() const override { return failure; }

private:
    const Paths& paths;
    std::filesystem::path file;
    nlohmann::json values;
    bool unreadable = false;
    std::optional<std::string> failure;

    void save();
    void write();
};

} // namespace orvane
