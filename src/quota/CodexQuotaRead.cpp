/*
 * Holds a short conversation with a child process, one JSON message per line: initialize goes out
 * with id 0, its reply releases the rate-limit request with id 1, and the reply to that is
 * decoded. One steady-clock end time governs the waiting for both replies, so neither gets a fresh
 * allowance. The child is owned by a local pointer, so every return after the launch also ends it.
 */
#include "base/Cancellation.h"
#include "quota/ChildProcess.h"
#include "quota/CodexQuota.h"
#include "quota/JsonNumber.h"

#include <simdjson.h>
#include <unistd.h>

#include <limits>

extern char** environ;

namespace orvane {
namespace {

constexpr std::size_t bufferLimit = 1024 * 1024;
constexpr std::string_view initializeLine
    = R"({"id":0,"method":"initialize","params":{"clientInfo":{"name":"orvane","version":"1.2"}}})"
      "\n";
constexpr std::string_view requestLines = R"({"method":"initialized"})"
                                          "\n"
                                          R"({"id":1,"method":"account/rateLimits/read"})"
                                          "\n";

using Clock = std::chrono::steady_clock;

// Our own environment with CODEX_HOME pointing at the Codex home we read.
std::vector<std::string> childEnvironment(const std::filesystem::path& root)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // An inherited value is dropped so that the name occurs once; with two, which one the
        // child sees would be uncertain. The "=" keeps longer names that merely start alike.
        if (std::string_view(*entry).rfind("CODEX_HOME=", 0) != 0) {
            result.emplace_back(*entry);
        }
    }
    result.push_back("CODEX_HOME=" + root.string());
    return result;
}

struct Message
{
    std::int64_t id = 0;
    bool hasResult = false;
};

// Notifications, logs and anything else without an integer id are not replies.
std::optional<Message> reply(simdjson::dom::parser& parser, std::string_view line)
{
    simdjson::dom::object message;
    // Each parse invalidates the parser's previous document, so only copied values leave this
    // function.
    if (parser.parse(simdjson::padded_string(line)).get(message) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    simdjson::dom::element id;
    if (message["id"].get(id) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    const auto number = jsonInteger(id);
    if (!number) {
        return std::nullopt;
    }
    // A null result still counts as one here; an error reply without the member does not.
    return Message {*number, message["result"].error() == simdjson::SUCCESS};
}

int millisecondsUntil(Clock::time_point deadline)
{
    // Rounding up turns 0.4 ms left into a wait of 1, not 0, which the caller would take as time
    // over.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::min<std::int64_t>(left, std::numeric_limits<int>::max()));
}

} // namespace

std::optional<CodexQuota> CodexQuota::read(const std::filesystem::path& executable, const std::filesystem::path& root,
                                           const std::filesystem::path& home, std::chrono::milliseconds deadline,
                                           const Cancellation* cancellation)
{
    if (cancellation && cancellation->cancelled()) {
        return std::nullopt;
    }
    const auto child = ChildProcess::launch(executable, {"app-server"}, home, childEnvironment(root), cancellation);
    if (!child) {
        return std::nullopt;
    }
    // Launching is not counted against the deadline.
    const auto end = Clock::now() + deadline;
    if (!child->write(initializeLine)) {
        return std::nullopt;
    }
    simdjson::dom::parser parser;
    std::string buffer;
    bool initialised = false;
    while (Clock::now() < end) {
        // Checked before the search for a line feed, so a full buffer ends the read even if it
        // holds complete lines.
        if (buffer.size() >= bufferLimit) {
            return std::nullopt;
        }
        if (const auto lineEnd = buffer.find('\n'); lineEnd != std::string::npos) {
            const std::string line = buffer.substr(0, lineEnd);
            buffer.erase(0, lineEnd + 1);
            const auto message = reply(parser, line);
            if (message && message->id == 0 && !initialised) {
                if (!message->hasResult || !child->write(requestLines)) {
                    return std::nullopt;
                }
                initialised = true;
            } else if (message && message->id == 1 && initialised) {
                return decode(line);
            }
            // One read may bring several lines; they are used up before waiting again, or a reply
            // already buffered could sit unseen.
            continue;
        }
        const int wait = millisecondsUntil(end);
        if (wait <= 0) {
            break;
        }
        switch (child->read(buffer, wait)) {
        case ChildProcess::ReadStatus::data:
        // The next wait is computed from the same end, so interruptions do not extend the
        // deadline.
        case ChildProcess::ReadStatus::interrupted:
            break;
        case ChildProcess::ReadStatus::closed:
        case ChildProcess::ReadStatus::timedOut:
        case ChildProcess::ReadStatus::cancelled:
        case ChildProcess::ReadStatus::failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace orvane
