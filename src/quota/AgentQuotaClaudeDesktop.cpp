/*
 * Derives a Claude quota from the usage history that the desktop app keeps. The file is read up to
 * a size limit and parsed, the sample with the greatest time is chosen, and its used percentages
 * become remaining fractions. Failure at any step gives none, so that `AgentQuota::read()` falls
 * back on the stored quota.
 */
#include "base/BoundedFile.h"
#include "platform/Paths.h"
#include "quota/AgentQuota.h"
#include "quota/JsonNumber.h"

#include <simdjson.h>

namespace orvane {
namespace {

using simdjson::dom::element;

constexpr std::uintmax_t historyLimit = 256 * 1024;
constexpr std::int64_t historyVersion = 2;

// The history's records are read strictly: a missing required member or a member of the wrong
// kind anywhere makes the whole history unusable, as a half-understood file is not trusted.
struct Sample
{
    double t = 0;
    std::optional<double> fh;
    std::optional<double> sd;
};

// Missing or null is none; a value that is not a number fails the history.
bool optionalNumber(const simdjson::dom::object& usage, const char* key, std::optional<double>& result)
{
    element value;
    if (usage[key].get(value) != simdjson::SUCCESS || value.is_null()) {
        return true;
    }
    result = jsonNumber(value);
    return result.has_value();
}

// The type of `t` is tested before it is unwrapped below. A percentage out of range does not fail
// the sample; `usedWindow()` drops that one window later.
std::optional<Sample> sample(const element& value)
{
    simdjson::dom::object usage;
    element t;
    if (value["t"].get(t) != simdjson::SUCCESS || !jsonNumber(t) || value["u"].get(usage) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    Sample result {*jsonNumber(t)};
    if (!optionalNumber(usage, "fh", result.fh) || !optionalNumber(usage, "sd", result.sd)) {
        return std::nullopt;
    }
    return result;
}

std::optional<Sample> newestSample(const element& history)
{
    std::int64_t version = 0;
    simdjson::dom::array samples;
    if (history["version"].get(version) != simdjson::SUCCESS || history["samples"].get(samples) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    std::optional<Sample> newest;
    for (const auto value : samples) {
        const auto next = sample(value);
        // Older samples are checked as strictly as the newest, so one bad record discards the
        // history.
        if (!next) {
            return std::nullopt;
        }
        // Samples may come in any order; among equal times the first one stays. An empty list
        // leaves none.
        if (!newest || next->t > newest->t) {
            newest = next;
        }
    }
    if (version != historyVersion) {
        return std::nullopt;
    }
    return newest;
}

// 80 used becomes 0.2 remaining. No reset time is passed on, so such a window expires through the
// quota's age alone.
std::optional<AgentQuota::Window> usedWindow(std::optional<double> used)
{
    return used ? AgentQuota::Window::checked((100 - *used) / 100, std::nullopt) : std::nullopt;
}

} // namespace

std::optional<AgentQuota> AgentQuota::readClaudeDesktop(const Paths& paths)
{
    const auto contents = BoundedFile::read(paths.otherAppSupport("Claude") / "plan-usage-history.json", historyLimit);
    if (!contents.ok()) {
        return std::nullopt;
    }
    simdjson::dom::parser parser;
    element history;
    if (parser.parse(simdjson::padded_string(contents.data)).get(history) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    const auto newest = newestSample(history);
    if (!newest) {
        return std::nullopt;
    }
    // The history counts in milliseconds and `observedAt` in seconds: 1700000000000 becomes
    // 1700000000.
    return AgentQuota {newest->t / 1000, usedWindow(newest->fh), usedWindow(newest->sd), std::nullopt};
}

} // namespace orvane
