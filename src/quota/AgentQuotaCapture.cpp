/*
 * Turns the JSON payload an agent hands over into a quota and writes it to that agent's file.
 * `capture()` parses the payload, lets the Claude or the Antigravity reader pick out the two
 * windows, and writes the encoded result. Claude reports a used percentage and a numeric reset
 * time, Antigravity a remaining fraction and a date text, so both are brought to a remaining
 * fraction and epoch seconds before `Window::checked()` has the last word. Missing or ill-typed
 * members become absent values on the way, whereas invalid JSON throws before the file is touched.
 */
#include "base/AtomicFile.h"
#include "base/PrivateFolder.h"
#include "quota/AgentQuota.h"
#include "quota/JsonNumber.h"
#include "text/JsonError.h"

#include <simdjson.h>

#include <cctype>
#include <chrono>

namespace orvane {
namespace {

using simdjson::dom::element;
using simdjson::dom::object;

std::optional<double> numberMember(const object& entry, const char* key)
{
    element value;
    if (entry[key].get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return jsonNumber(value);
}

// A table of windows is only trusted when every entry is an object; otherwise it counts as empty.
std::optional<object> windowTable(const object& payload, const char* key)
{
    object table;
    if (payload[key].get(table) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    for (const auto field : table) {
        if (!field.value.is_object()) {
            return std::nullopt;
        }
    }
    return table;
}

// Accepts an absent table so that a table refused by `windowTable()` simply has no entries. A
// missing key and a value that is not an object give none as well.
std::optional<object> entry(const std::optional<object>& table, const std::string& key)
{
    object found;
    if (!table || (*table)[key].get(found) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return found;
}

std::optional<AgentQuota::Window> claudeWindow(const std::optional<object>& limits, const char* key)
{
    const auto limit = entry(limits, key);
    if (!limit) {
        return std::nullopt;
    }
    const auto used = numberMember(*limit, "used_percentage");
    // Converts used to remaining: 37.5 percent used becomes 0.625. A report of 130 becomes -0.3,
    // which `checked()` turns into no window.
    const auto fraction = used ? std::optional<double>((100 - *used) / 100) : std::nullopt;
    return AgentQuota::Window::checked(fraction, numberMember(*limit, "resets_at"));
}

// Reads `count` decimal digits starting at `at`. The caller must have made sure that the text
// reaches that far, since the length is not checked here. Signs and spaces fail.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        if (!std::isdigit(static_cast<unsigned char>(text[index]))) {
            return false;
        }
        value = value * 10 + (text[index] - '0');
    }
    return true;
}

// "2026-05-01T12:00:00Z" or with a "+hh:mm"/"-hh:mm" offset; fractional seconds are not accepted.
std::optional<double> internetDate(std::string_view text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test has to come first: the others index as far as position 18, and 20 characters
    // leave at least one for the zone.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':'
        || !digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day)
        || !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) || !digits(text, 17, 2, second)) {
        return std::nullopt;
    }
    int offset = 0;
    const auto zone = text.substr(19);
    if (zone != "Z") {
        int offsetHours = 0, offsetMinutes = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':' || !digits(zone, 1, 2, offsetHours)
            || !digits(zone, 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = (zone[0] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    }
    using namespace std::chrono;
    const year_month_day date {std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                               std::chrono::day(static_cast<unsigned>(day))};
    // Rejects dates that do not exist, such as 2026-02-30, before they are converted to days. A
    // leap second written as 60 is refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t days = sys_days(date).time_since_epoch().count();
    // Local time minus its offset gives UTC: "1970-01-02T01:00:00+02:00" is 86400 + 3600 - 7200 =
    // 82800.
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset);
}

std::optional<AgentQuota::Window> antigravityWindow(const std::optional<object>& quota, const std::string& key)
{
    const auto limit = entry(quota, key);
    bool disabled = false;
    // A missing `disabled`, or one that is not a boolean, leaves the limit enabled.
    if (!limit || ((*limit)["disabled"].get(disabled) == simdjson::SUCCESS && disabled)) {
        return std::nullopt;
    }
    std::string_view resetTime;
    // An unreadable reset time costs the window only that time; the fraction is still used.
    const auto resetsAt
        = (*limit)["reset_time"].get(resetTime) == simdjson::SUCCESS ? internetDate(resetTime) : std::nullopt;
    return AgentQuota::Window::checked(numberMember(*limit, "remaining_fraction"), resetsAt);
}

// Gives an empty text when the payload names no model, which then matches none of the family names
// searched for. The id is copied because the parsed document's text cannot be changed in place.
std::string lowercaseModel(const object& payload)
{
    std::string_view id;
    if (payload.at_pointer("/model/id").get(id) != simdjson::SUCCESS) {
        return {};
    }
    std::string model(id);
    for (auto& character : model) {
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    return model;
}

AgentQuota claudeQuota(const object& payload, double now)
{
    const auto limits = windowTable(payload, "rate_limits");
    // Without usable limits this is still a quota, with a time and no windows, and `capture()`
    // stores it over the previous one.
    return AgentQuota {now, claudeWindow(limits, "five_hour"), claudeWindow(limits, "seven_day"), std::nullopt};
}

std::optional<AgentQuota> antigravityQuota(const object& payload, double now)
{
    std::string_view product;
    if (payload["product"].get(product) != simdjson::SUCCESS || product != "antigravity") {
        return std::nullopt;
    }
    const auto quota = windowTable(payload, "quota");
    const auto model = lowercaseModel(payload);
    // The model in use decides which family's limits the payload speaks for; without one, the
    // presence of Gemini entries does.
    const bool thirdParty = model.find("claude") != std::string::npos || model.find("gpt") != std::string::npos;
    // A model id containing "gpt" selects "3p-5h" and "3p-weekly" even if the table has Gemini
    // entries. An id that names no known family is treated like a missing one, and with no Gemini
    // entry either the "3p" keys are used.
    const bool gemini = !thirdParty
        && (model.find("gemini") != std::string::npos || entry(quota, "gemini-5h") || entry(quota, "gemini-weekly"));
    const std::string prefix = gemini ? "gemini" : "3p";
    return AgentQuota {now, antigravityWindow(quota, prefix + "-5h"), antigravityWindow(quota, prefix + "-weekly"),
                       gemini ? "Gemini" : "Claude/GPT"};
}

} // namespace

void AgentQuota::capture(AgentSource source, std::string_view data, const std::filesystem::path& directory, double now)
{
    // The parser owns the memory behind `document`, `payload` and the string views taken from
    // them, so it must live until the quota is built.
    simdjson::dom::parser parser;
    element document;
    if (const auto error = parser.parse(simdjson::padded_string(data)).get(document)) {
        throw JsonError(std::string("the quota payload is not valid JSON: ") + simdjson::error_message(error));
    }
    object payload;
    // Valid JSON that is not an object leaves the stored quota as it was.
    if (document.get(payload) != simdjson::SUCCESS) {
        return;
    }
    const auto quota
        = source == AgentSource::claude ? std::optional(claudeQuota(payload, now)) : antigravityQuota(payload, now);
    if (!quota) {
        return;
    }
    // The folder has to exist before the file is written into it; mode 0600 lets the owner alone
    // read and write the file.
    PrivateFolder::create(directory);
    AtomicFile::write(file(source, directory), quota->encoded(), 0600);
}

} // namespace orvane
