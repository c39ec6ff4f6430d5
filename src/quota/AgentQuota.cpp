/*
 * Keeps an agent's quota as a small JSON file and answers how much of a rate-limit window is left
 * at a given moment. `read()` takes the stored file and, for Claude, compares it with the desktop
 * app's sample; `remaining()` then decides whether the figures still hold. Decoding checks JSON
 * types but not the range of a fraction, which is why `remaining()` tests the range itself. Times
 * are in seconds, and the caller's `now` must come from the same clock as `observedAt`.
 */
#include "quota/AgentQuota.h"

#include "base/BoundedFile.h"
#include "platform/Paths.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace orvane {
namespace {

constexpr std::uintmax_t quotaFileLimit = 4096;
constexpr double freshness = 30 * 60;
constexpr int fiveHourMinutes = 300;

bool usable(double fraction)
{
    return !std::isnan(fraction) && fraction >= 0 && fraction <= 1;
}

nlohmann::ordered_json encodedWindow(const AgentQuota::Window& window)
{
    nlohmann::ordered_json object {{"fraction", window.fraction}};
    if (window.resetsAt) {
        object["resetsAt"] = *window.resetsAt;
    }
    return object;
}

// The decoding rules of our own file: required keys must be there with the right type, optional
// ones may be missing or null; anything else makes the whole file unreadable.
const nlohmann::json* optionalMember(const nlohmann::json& object, const char* key)
{
    // The returned pointer refers into `object` and is valid no longer than that document.
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

double number(const nlohmann::json& value)
{
    if (!value.is_number()) {
        throw std::invalid_argument("not a number");
    }
    return value.get<double>();
}

// An absent window gives none, while a malformed one throws. `decoded()` relies on the difference:
// the first leaves a usable quota, the second rejects the file.
std::optional<AgentQuota::Window> decodedWindow(const nlohmann::json& object, const char* key)
{
    const auto* value = optionalMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_object() || !value->contains("fraction")) {
        throw std::invalid_argument("not a window");
    }
    AgentQuota::Window window {number(value->at("fraction"))};
    if (const auto* resetsAt = optionalMember(*value, "resetsAt")) {
        window.resetsAt = number(*resetsAt);
    }
    return window;
}

} // namespace

std::optional<AgentQuota::Window> AgentQuota::Window::checked(std::optional<double> fraction,
                                                              std::optional<double> resetsAt)
{
    if (!fraction || !usable(*fraction)) {
        return std::nullopt;
    }
    return Window {*fraction, resetsAt};
}

std::filesystem::path AgentQuota::defaultDirectory(const Paths& paths)
{
    return paths.supportFolder() / "Quotas";
}

std::filesystem::path AgentQuota::file(AgentSource source, const std::filesystem::path& directory)
{
    return directory / (std::string(AgentSources::rawValue(source)) + ".json");
}

std::optional<AgentQuota> AgentQuota::read(AgentSource source, const Paths& paths)
{
    auto stored = readStored(file(source, defaultDirectory(paths)));
    if (source != AgentSource::claude) {
        return stored;
    }
    auto desktop = readClaudeDesktop(paths);
    // On equal times the stored quota wins.
    if (desktop && (!stored || desktop->observedAt > stored->observedAt)) {
        return desktop;
    }
    return stored;
}

std::optional<double> AgentQuota::remaining(int minutes, double now) const
{
    const double age = now - observedAt;
    // Stated as a negated range so that a NaN age fails too. A quota observed at 1000 counts at
    // 2799 (age 1799), but not at 2800 or at 999.
    if (!(age >= 0 && age < freshness)) {
        return std::nullopt;
    }
    const auto& window = minutes == fiveHourMinutes ? fiveHours : weekly;
    // A reset time equal to `now` has already passed. A window without a reset time is limited by
    // the quota's age alone.
    if (!window || (window->resetsAt && *window->resetsAt <= now) || !usable(window->fraction)) {
        return std::nullopt;
    }
    return window->fraction;
}

std::string AgentQuota::encoded() const
{
    nlohmann::ordered_json object {{"observedAt", observedAt}};
    if (fiveHours) {
        object["fiveHours"] = encodedWindow(*fiveHours);
    }
    if (weekly) {
        object["weekly"] = encodedWindow(*weekly);
    }
    if (group) {
        object["group"] = *group;
    }
    return object.dump();
}

std::optional<AgentQuota> AgentQuota::decoded(std::string_view text)
{
    // With exceptions turned off, invalid JSON comes back as a discarded value, which is not an
    // object and so fails the next test.
    const auto object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object() || !object.contains("observedAt")) {
        return std::nullopt;
    }
    try {
        AgentQuota quota {number(object.at("observedAt"))};
        quota.fiveHours = decodedWindow(object, "fiveHours");
        quota.weekly = decodedWindow(object, "weekly");
        if (const auto* group = optionalMember(object, "group")) {
            if (!group->is_string()) {
                return std::nullopt;
            }
            quota.group = group->get<std::string>();
        }
        return quota;
    } catch (const std::invalid_argument&) {
        // Thrown by `number()` and `decodedWindow()` on a wrong type; windows decoded before the
        // throw are dropped with the rest.
        return std::nullopt;
    }
}

std::optional<AgentQuota> AgentQuota::readStored(const std::filesystem::path& file)
{
    const auto contents = BoundedFile::read(file, quotaFileLimit);
    if (!contents.ok()) {
        return std::nullopt;
    }
    return decoded(contents.data);
}

} // namespace orvane
