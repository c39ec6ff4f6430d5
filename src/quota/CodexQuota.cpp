/*
 * Turns one JSON reply line into a quota of up to two windows, works out the share left in a
 * window, and finds the executable to ask. The decoding helpers throw Malformed from any depth and
 * decode catches it, so one bad member discards the whole reply instead of giving a partly filled
 * quota. The search builds an ordered list of paths first and then takes the first that passes the
 * file test.
 */
#include "quota/CodexQuota.h"

#include "platform/AgentApplicationIds.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "quota/JsonNumber.h"

#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

namespace orvane {
namespace {

using simdjson::dom::element;
using simdjson::dom::object;

// The reply's records are decoded strictly: a required member that is missing, or any member of
// the wrong kind, makes the whole reply unusable. Optional members may be missing or null.
class Malformed
{
};

// Leaves the value's kind unchecked: callers hand it to number, integer or objectOf, which throw
// when it is wrong.
std::optional<element> optionalMember(const object& parent, const char* key)
{
    element value;
    if (parent[key].get(value) != simdjson::SUCCESS || value.is_null()) {
        return std::nullopt;
    }
    return value;
}

double number(const element& value)
{
    const auto result = jsonNumber(value);
    if (!result) {
        throw Malformed();
    }
    return *result;
}

std::int64_t integer(const element& value)
{
    // A duration written 300.0 gives 300, while 300.5 or "300" throws.
    const auto result = jsonInteger(value);
    if (!result) {
        throw Malformed();
    }
    return *result;
}

object objectOf(const element& value)
{
    object result;
    if (value.get(result) != simdjson::SUCCESS) {
        throw Malformed();
    }
    return result;
}

std::optional<CodexQuota::Window> window(const object& limits, const char* key)
{
    const auto value = optionalMember(limits, key);
    if (!value) {
        return std::nullopt;
    }
    const auto fields = objectOf(*value);
    element usedPercent;
    // A null usedPercent is found here, but number then refuses it, so it spoils the reply just as
    // a missing one does.
    if (fields["usedPercent"].get(usedPercent) != simdjson::SUCCESS) {
        throw Malformed();
    }
    CodexQuota::Window result {number(usedPercent)};
    if (const auto minutes = optionalMember(fields, "windowDurationMins")) {
        result.windowDurationMins = integer(*minutes);
    }
    if (const auto resetsAt = optionalMember(fields, "resetsAt")) {
        result.resetsAt = number(*resetsAt);
    }
    return result;
}

std::optional<CodexQuota> quota(const std::optional<element>& value)
{
    if (!value) {
        return std::nullopt;
    }
    const auto limits = objectOf(*value);
    // An empty object gives a quota with neither window, which is not the same as no quota.
    return CodexQuota {window(limits, "primary"), window(limits, "secondary")};
}

bool isExecutableFile(const std::filesystem::path& file)
{
    struct stat info
    {
    };
    // A directory can pass the X_OK test too, so the regular-file check is needed; stat follows
    // symbolic links, so a link to a program counts.
    return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
}

} // namespace

std::optional<double> CodexQuota::Window::remaining(double at) const
{
    // NaN compares false with both bounds, so it needs its own test.
    if (std::isnan(usedPercent) || usedPercent < 0 || usedPercent > 100) {
        return std::nullopt;
    }
    if (resetsAt && *resetsAt <= at) {
        return std::nullopt;
    }
    // A share from 0 to 1: 25 percent used leaves 0.75.
    return (100 - usedPercent) / 100;
}

std::optional<double> CodexQuota::remaining(std::int64_t minutes, double at) const
{
    for (const auto* window : {&primary, &secondary}) {
        // An unreported duration equals no length. The first match decides, even when its own
        // answer is none.
        if (*window && (*window)->windowDurationMins == minutes) {
            return (*window)->remaining(at);
        }
    }
    return std::nullopt;
}

std::optional<CodexQuota> CodexQuota::decode(std::string_view line)
{
    simdjson::dom::parser parser;
    element reply;
    // The elements point into the parser, so it must outlive their use; the returned quota holds
    // only plain numbers.
    if (parser.parse(simdjson::padded_string(line)).get(reply) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    try {
        element resultValue;
        if (reply["result"].get(resultValue) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        const auto result = objectOf(resultValue);
        const auto rateLimits = quota(optionalMember(result, "rateLimits"));
        std::optional<CodexQuota> codex;
        if (const auto byLimit = optionalMember(result, "rateLimitsByLimitId")) {
            for (const auto field : objectOf(*byLimit)) {
                // Limits other than "codex" are decoded too, so a malformed one among them also
                // makes the reply unusable.
                auto limit = quota(field.value.is_null() ? std::nullopt : std::optional(field.value));
                if (field.key == "codex") {
                    codex = limit;
                }
            }
        }
        // A null or absent "codex" entry falls back to rateLimits, but an empty object there still
        // wins.
        return codex ? codex : rateLimits;
    } catch (const Malformed&) {
        return std::nullopt;
    }
}

std::vector<std::filesystem::path> CodexQuota::candidates(const Workspace& workspace, const Paths& paths,
                                                          const Environment& environment)
{
    std::vector<std::filesystem::path> result;
    if (const auto application = workspace.applicationLocation(std::string(AgentApplicationIds::codex))) {
        const auto resources = Paths::bundleResources(*application);
        for (const char* inside : {"codex-cli/CodexCLI.app/Contents/MacOS/codex", "codex-cli/bin/codex", "codex"}) {
            result.push_back(resources / inside);
        }
    }
    // Relative PATH entries would depend on our working folder, so only absolute ones count.
    std::string_view searchPath;
    const auto variable = environment("PATH");
    if (variable) {
        searchPath = *variable;
    }
    // With "/a:bin::/b" this adds /a/codex and /b/codex, and passes over the relative and the
    // empty entry.
    while (!searchPath.empty()) {
        const auto colon = searchPath.find(':');
        const auto entry = searchPath.substr(0, colon);
        if (!entry.empty() && entry.front() == '/') {
            result.push_back(std::filesystem::path(entry) / "codex");
        }
        // Without the npos case, colon + 1 would wrap to 0 and the last entry would be read
        // forever.
        searchPath = colon == std::string_view::npos ? std::string_view() : searchPath.substr(colon + 1);
    }
    result.push_back(paths.home() / ".local/bin/codex");
    result.push_back("/opt/homebrew/bin/codex");
    result.push_back("/usr/local/bin/codex");
    return result;
}

std::optional<std::filesystem::path> CodexQuota::executable(const Workspace& workspace, const Paths& paths,
                                                            const Environment& environment)
{
    for (const auto& candidate : candidates(workspace, paths, environment)) {
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace orvane
