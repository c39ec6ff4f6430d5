/*
 * Turns the text of one conversation into a batch in a single pass over its lines. Each line may
 * update the conversation's title and folder and may yield a response, which waits in a list.
 * After the last line the newest response time and the catalog entry settle the session, and each
 * response then becomes an event carrying a copy of it. The order matters: a title near the end
 * still reaches the events of the first lines.
 */
#include "agents/AgentFormats.h"
#include "agents/CharacterPrefix.h"
#include "agents/RecordRules.h"
#include "text/Placeholders.h"

#include <simdjson.h>

#include <cmath>

namespace orvane {
namespace {

using R = RecordRules;

// In bytes; a longer line is skipped before it is parsed.
constexpr std::size_t maximumLine = 8 * 1024 * 1024;
constexpr std::size_t titleLength = 160;
constexpr std::size_t modelLength = 120;
// A line's own duration counts from this value up to, but not including, the longest one; anything
// outside gives way to the step timing.
constexpr double shortestDuration = 0.15;
constexpr double longestDuration = 3600;
// A step's recorded start belongs to the response when the two lie this close together.
constexpr double timingTolerance = 1.1;
// Bounds the step index from above, before the double is cast to an integer.
constexpr double largestStep = 2'147'483'647;

// An event waits for its session, which is only known after the last line.
struct Response
{
    std::string id;
    double time = 0;
    std::string model;
    TokenUsage usage;
    std::optional<double> duration;
};

struct Conversation
{
    std::string title;
    std::string cwd;
    std::vector<Response> responses;
};

// The line's own name comes first, then the one recorded for the step, then the placeholder for an
// unrecorded model. Just the line's name is shortened; a recorded one is returned as it stands.
std::string model(simdjson::dom::element line, std::int64_t step, const std::map<std::int64_t, std::string>& models)
{
    auto named = R::text(line["model_name"]);
    if (!named) {
        named = R::text(line["model"]);
    }
    if (named && !named->empty()) {
        return characterPrefix(*named, modelLength);
    }
    if (const auto found = models.find(step); found != models.end()) {
        return found->second;
    }
    return std::string(unrecordedModel);
}

std::optional<double> duration(simdjson::dom::element line, std::int64_t step, double created,
                               const std::map<std::int64_t, AntigravityStepTiming>& timings)
{
    if (const auto seconds = R::number(line["duration_seconds"]);
        seconds && *seconds >= shortestDuration && *seconds < longestDuration) {
        return seconds;
    }
    if (const auto found = timings.find(step);
        found != timings.end() && std::abs(found->second.started - created) < timingTolerance) {
        return found->second.duration;
    }
    return std::nullopt;
}

std::optional<Response> response(simdjson::dom::element line, std::string_view conversationID,
                                 const std::map<std::int64_t, AntigravityStepTiming>& timings,
                                 const std::map<std::int64_t, std::string>& models)
{
    // A missing field compares unequal to the text, so a line lacking one of the three is dropped
    // as well.
    if (R::text(line["source"]) != "MODEL" || R::text(line["type"]) != "PLANNER_RESPONSE"
        || R::text(line["status"]) != "DONE") {
        return std::nullopt;
    }
    const auto created = R::stamp(line["created_at"]);
    if (!created) {
        return std::nullopt;
    }
    // A missing index counts as step 0; a fractional one such as 2.5 is rejected, because it could
    // not name a step.
    const double index = R::number(line["step_index"]).value_or(0);
    if (index > largestStep || index != std::floor(index)) {
        return std::nullopt;
    }
    const auto step = static_cast<std::int64_t>(index);
    const auto input = R::count(line["input_tokens"]);
    const auto output = R::count(line["output_tokens"]);
    // Cache or thinking tokens alone do not make a response.
    if (input == 0 && output == 0) {
        return std::nullopt;
    }
    // The id is built from conversation, step and time alone, so reading the same line again gives
    // the same id.
    return Response {
        std::string(conversationID) + "/" + std::to_string(step) + "/" + R::decimal(*created), *created,
        model(line, step, models),
        TokenUsage::clamped(input, R::count(line["cache_read_tokens"]), output, R::count(line["thinking_tokens"])),
        duration(line, step, *created, timings)};
}

AgentSession sessionOf(const Conversation& conversation, std::string_view conversationID,
                       const std::optional<AgentSession>& catalog, double latest)
{
    if (catalog) {
        AgentSession session = *catalog;
        // The catalog may know of later activity than the transcript, so the newer of the two
        // times stands.
        session.updated = std::max(latest, catalog->updated);
        // A catalog entry without a title of its own carries its id as title.
        if (catalog->title == catalog->id) {
            session.title = conversation.title;
        }
        return session;
    }
    AgentSession session;
    session.source = AgentSource::antigravity;
    session.id = std::string(conversationID);
    session.project = conversation.cwd;
    session.title = conversation.title;
    session.updated = latest;
    return session;
}

} // namespace

AgentBatch AgentFormats::antigravityTranscript(std::string_view content, std::string_view conversationID,
                                               const std::optional<AgentSession>& catalog,
                                               const std::map<std::int64_t, AntigravityStepTiming>& timings,
                                               const std::map<std::int64_t, std::string>& models)
{
    // The title starts as the conversation id and keeps it until a line brings a title.
    Conversation conversation {std::string(conversationID), {}, {}};
    // One parser serves all lines, and each parse invalidates the previous document; whatever
    // outlives an iteration must therefore be copied into strings.
    simdjson::dom::parser parser;
    while (!content.empty()) {
        // The last line may lack a newline; the search then gives npos, which is cut down to the
        // remaining length. For "a\nb" the first round drops two characters and the second drops
        // one.
        const auto end = std::min(content.find('\n'), content.size());
        const auto text = content.substr(0, end);
        content.remove_prefix(std::min(end + 1, content.size()));
        simdjson::dom::element line;
        if (text.empty() || text.size() > maximumLine
            || parser.parse(text.data(), text.size()).get(line) != simdjson::SUCCESS || !line.is_object()) {
            continue;
        }
        // A later title replaces an earlier one.
        if (const auto title = R::text(line["conversation_title"]); title && !title->empty()) {
            conversation.title = characterPrefix(*title, titleLength);
        }
        // Relative paths are ignored, so the last absolute folder remains.
        if (const auto cwd = R::text(line["cwd"]); cwd && cwd->starts_with('/')) {
            conversation.cwd = std::string(*cwd);
        }
        if (auto found = response(line, conversationID, timings, models)) {
            conversation.responses.push_back(std::move(*found));
        }
    }
    if (conversation.responses.empty()) {
        return {};
    }
    double latest = conversation.responses.front().time;
    for (const auto& item : conversation.responses) {
        latest = std::max(latest, item.time);
    }
    AgentBatch batch;
    batch.sessions.push_back(sessionOf(conversation, conversationID, catalog, latest));
    // This reference stays valid because no session is added during the loop.
    const AgentSession& session = batch.sessions.front();
    for (auto& item : conversation.responses) {
        batch.events.push_back(
            {session, std::move(item.id), item.time, std::move(item.model), item.usage, item.duration});
    }
    return batch;
}

} // namespace orvane
