/*
 * Holds one domain's settings in memory as a JSON object and writes the whole object out after a
 * change. The constructor loads it through readDomain; set and remove alter memory first and then
 * call save, which turns an exception from write into a stored failure text. The unreadable flag
 * carries a failed load over to the first write.
 */
#include "platform/linux/JsonUserDefaults.h"

#include "base/AtomicFile.h"
#include "base/PrivateFolder.h"

#include <fstream>
#include <sstream>

namespace orvane {
namespace {

constexpr std::uintmax_t maximumSettingsSize = 16 * 1024 * 1024;

struct DomainFile
{
    nlohmann::json values = nlohmann::json::object();
    bool exists = false;
    bool unreadable = false;
};

DomainFile readDomain(const std::filesystem::path& file)
{
    DomainFile domain;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return domain;
    }
    domain.exists = true;
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    // Inserting an empty stream buffer sets the failure bit, so an empty file lands here too; the
    // size test keeps it from counting as unreadable.
    if (size > maximumSettingsSize || !(text << stream.rdbuf())) {
        domain.unreadable = size > 0;
        return domain;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        domain.unreadable = true;
        return domain;
    }
    domain.values = std::move(parsed);
    return domain;
}

} // namespace

JsonUserDefaults::JsonUserDefaults(const Paths& paths, std::string domain)
    : paths(paths)
    , file(paths.defaultsFile(domain))
{
    auto read = readDomain(file);
    values = std::move(read.values);
    unreadable = read.unreadable;
}

std::optional<nlohmann::json> JsonUserDefaults::value(const std::string& key) const
{
    const auto found = values.find(key);
    if (found == values.end()) {
        return std::nullopt;
    }
    return *found;
}

void JsonUserDefaults::set(const std::string& key, const nlohmann::json& value)
{
    values[key] = value;
    save();
}

void JsonUserDefaults::remove(const std::string& key)
{
    // Removing a key that is not there leaves the file untouched.
    if (values.erase(key) > 0) {
        save();
    }
}

std::optional<nlohmann::json> JsonUserDefaults::persistentDomain(const std::string& domain) const
{
    // Read from disk on each call, so values that could not be saved do not show here.
    auto read = readDomain(paths.defaultsFile(domain));
    if (!read.exists || read.unreadable) {
        return std::nullopt;
    }
    return std::move(read.values);
}

void JsonUserDefaults::save()
{
    // Settings are written from event handlers all over the interface: a failure must end there.
    try {
        write();
        failure.reset();
    } catch (const std::exception& error) {
        failure = error.what();
    }
}

void JsonUserDefaults::write()
{
    PrivateFolder::create(file.parent_path());
    if (unreadable) {
        // Keep what the user had before our first write replaces it.
        std::filesystem::path aside = file;
        aside += ".corrupt";
        std::filesystem::rename(file, aside);
        // Cleared only once the rename succeeded; if it throws, the next save tries again before
        // replacing anything.
        unreadable = false;
    }
    // Project folders and choices are nobody else's business.
    AtomicFile::write(file, values.dump(2) + "\n", 0600);
}

} // namespace orvane
