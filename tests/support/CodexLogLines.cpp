/*
 * Joins strings into JSON lines: event() and item() wrap a type and further members in a
 * time-stamped envelope, and started() and tokenCount() build on event(). Nothing is escaped, so
 * ids, paths and model names must be fit to stand in a JSON string as they are.
 */
#include "support/CodexLogLines.h"

#include <cstdio>

namespace orvane::testing {

std::string at(double seconds)
{
    char text[40];
    // 75.5 seconds become minute 01 and second 15.500. The hour is fixed, so seconds must stay
    // from 0 to below 3600.
    const int minutes = static_cast<int>(seconds / 60);
    std::snprintf(text, sizeof text, "2025-01-31T08:%02d:%06.3fZ", minutes, seconds - minutes * 60);
    return text;
}

std::string counts(const TokenUsage& usage)
{
    return R"({"input_tokens":)" + std::to_string(usage.input) + R"(,"cached_input_tokens":)"
        + std::to_string(usage.cached) + R"(,"output_tokens":)" + std::to_string(usage.output)
        + R"(,"reasoning_output_tokens":)" + std::to_string(usage.reasoning) + "}";
}

std::string sessionMeta(const std::string& id, const std::string& cwd)
{
    return R"({"timestamp":")" + at(0) + R"(","type":"session_meta","payload":{"id":")" + id + R"(","cwd":")" + cwd
        + R"("}})" + "\n";
}

std::string turnContext(const std::string& turn, const std::string& model)
{
    return R"({"timestamp":")" + at(0) + R"(","type":"turn_context","payload":{"turn_id":")" + turn
        + R"(","cwd":"/work/app","model":")" + model + R"("}})" + "\n";
}

// The rest is pasted straight after the type's value, so it must be empty or start with a comma.
std::string event(double seconds, const std::string& type, const std::string& rest)
{
    return R"({"timestamp":")" + at(seconds) + R"(","type":"event_msg","payload":{"type":")" + type + "\"" + rest
        + "}}\n";
}

std::string started(double seconds, const std::string& turn)
{
    return event(seconds, "task_started", R"(,"turn_id":")" + turn + "\"");
}

std::string tokenCount(double seconds, const TokenUsage& total, const TokenUsage& last, const std::string& tail)
{
    // The brace after the last counts closes "info", so the tail adds members beside it and needs
    // its own leading comma.
    return event(seconds, "token_count",
                 R"(,"info":{"total_token_usage":)" + counts(total) + R"(,"last_token_usage":)" + counts(last) + "}"
                     + tail);
}

std::string item(double seconds, const std::string& type, const std::string& rest)
{
    return R"({"timestamp":")" + at(seconds) + R"(","type":"response_item","payload":{"type":")" + type + "\"" + rest
        + "}}\n";
}

} // namespace orvane::testing
