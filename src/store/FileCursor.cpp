/*
 * Writes a log cursor as one JSON object and reads it back, refusing text whose members have the
 * wrong type. Both directions spell the member names out separately, so a new or renamed field has
 * to change in encoded() and decoded() together. Six members must be present; the others may be
 * missing, and members with unknown names are ignored.
 */
#include "store/FileCursor.h"

#include "text/JsonError.h"

#include <nlohmann/json.hpp>

namespace orvane {
namespace {

template<typename T> void putOptional(nlohmann::ordered_json& json, const char* key, const std::optional<T>& value)
{
    if (value) {
        json[key] = *value;
    }
}

// Returns a reference into `json`, valid only while that object lives. A null member counts as
// found here, so the caller's own type check has to refuse it.
const nlohmann::json& required(const nlohmann::json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end()) {
        throw JsonError(std::string("file cursor lacks \"") + key + "\"");
    }
    return *found;
}

std::string requiredText(const nlohmann::json& json, const char* key)
{
    const auto& value = required(json, key);
    if (!value.is_string()) {
        throw JsonError(std::string("file cursor's \"") + key + "\" is not text");
    }
    return value.get<std::string>();
}

// Missing and null both mean no value, but a member of another type throws rather than being
// dropped. Integers are accepted and converted to double.
std::optional<double> optionalNumber(const nlohmann::json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_number()) {
        throw JsonError(std::string("file cursor's \"") + key + "\" is not a number");
    }
    return found->get<double>();
}

std::optional<bool> optionalBoolean(const nlohmann::json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) {
        return std::nullopt;
    }
    if (!found->is_boolean()) {
        throw JsonError(std::string("file cursor's \"") + key + "\" is not a Boolean");
    }
    return found->get<bool>();
}

} // namespace

std::string FileCursor::encoded() const
{
    nlohmann::ordered_json json;
    json["offset"] = offset;
    json["identity"] = identity;
    json["project"] = project;
    json["model"] = model;
    json["session"] = session;
    json["turn"] = turn;
    // An absent value leaves the member out, so decoded() can tell no earlier usage from a usage
    // of zero.
    if (previous) {
        json["previous"] = previous->stored();
    }
    putOptional(json, "generationStart", generationStart);
    putOptional(json, "generationEnd", generationEnd);
    putOptional(json, "running", running);
    putOptional(json, "turnStartedAt", turnStartedAt);
    putOptional(json, "updatedAt", updatedAt);
    putOptional(json, "lastSpeed", lastSpeed);
    putOptional(json, "lastSpeedAt", lastSpeedAt);
    putOptional(json, "historySpeed", historySpeed);
    putOptional(json, "historySpeedAt", historySpeedAt);
    putOptional(json, "threadUsageIndexed", threadUsageIndexed);
    // The strings must be valid UTF-8, or dump() throws the library's own exception. A number that
    // is not finite is written as null, which optionalNumber() reads back as absent.
    return json.dump();
}

FileCursor FileCursor::decoded(std::string_view text)
{
    // With exceptions turned off, malformed text gives a discarded value, so it ends in the same
    // JsonError as JSON that is not an object.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw JsonError("file cursor is not a JSON object");
    }
    FileCursor cursor;
    const auto& offset = required(json, "offset");
    // The parser stores 12 as unsigned and -1 as signed; the second test admits a signed value
    // only from zero up. 12.0 is a floating-point number and is refused, as is an integer too
    // large for 64 bits.
    if (!offset.is_number_unsigned() && !(offset.is_number_integer() && offset.get<std::int64_t>() >= 0)) {
        throw JsonError("file cursor's \"offset\" is not an unsigned integer");
    }
    cursor.offset = offset.get<std::uint64_t>();
    cursor.identity = requiredText(json, "identity");
    cursor.project = requiredText(json, "project");
    cursor.model = requiredText(json, "model");
    cursor.session = requiredText(json, "session");
    cursor.turn = requiredText(json, "turn");
    if (const auto found = json.find("previous"); found != json.end() && !found->is_null()) {
        cursor.previous = TokenUsage::fromStored(*found);
    }
    cursor.generationStart = optionalNumber(json, "generationStart");
    cursor.generationEnd = optionalNumber(json, "generationEnd");
    cursor.running = optionalBoolean(json, "running");
    cursor.turnStartedAt = optionalNumber(json, "turnStartedAt");
    cursor.updatedAt = optionalNumber(json, "updatedAt");
    cursor.lastSpeed = optionalNumber(json, "lastSpeed");
    cursor.lastSpeedAt = optionalNumber(json, "lastSpeedAt");
    cursor.historySpeed = optionalNumber(json, "historySpeed");
    cursor.historySpeedAt = optionalNumber(json, "historySpeedAt");
    cursor.threadUsageIndexed = optionalBoolean(json, "threadUsageIndexed");
    return cursor;
}

} // namespace orvane
