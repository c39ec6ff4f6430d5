/*
 * Reads a session export by checking its header first and then walking the records in order. Along
 * the way it keeps the session's title and time, the current model and the start of the current
 * step, which later assistant records draw on for their events. A header it cannot accept, or a
 * fork whose inherited part cannot be found, ends the reading with a warning and no events. The
 * finished session joins the batch last, while each event holds the session as it stood at its
 * record.
 */
#include "agents/AgentFormats.h"
#include "agents/RecordRules.h"
#include "text/InterfaceText.h"
#include "text/Placeholders.h"

#include <simdjson.h>

#include <algorithm>
#include <string>

namespace orvane {
namespace {

using R = RecordRules;
using simdjson::dom::element;

// Compared for equality, so a newer export is refused just like an older one.
constexpr double exportVersion = 4;

AgentBatch warning(InterfaceText text)
{
    AgentBatch batch;
    batch.warnings.emplace_back(InterfaceTexts::chinese(text));
    return batch;
}

// The last record that ends the history a forked session inherited from its seed.
std::optional<std::size_t> seedBoundary(AgentFormats::Records records)
{
    // Walks from the end so that the last matching record wins. The index is tested before it is
    // lowered, so the unsigned value ends the loop at zero without being used after wrapping.
    for (std::size_t index = records.size(); index-- > 0;) {
        bool inherited = false;
        if (R::text(records[index]["type"]) == "session/end-seed"
            && records[index]["data"]["inherited"].get(inherited) == simdjson::SUCCESS && inherited) {
            return index;
        }
    }
    return std::nullopt;
}

// The usage of an assistant record: its own, else the last usage chunk of its stream.
std::optional<simdjson::dom::object> usageOf(element data)
{
    if (const auto usage = R::object(data["usage"])) {
        return usage;
    }
    // Later usage chunks replace earlier ones; they are not added up.
    std::optional<simdjson::dom::object> last;
    if (const auto stream = R::array(data["stream"])) {
        for (const auto item : *stream) {
            const auto chunk = item["chunk"];
            if (R::text(chunk["type"]) == "usage") {
                if (const auto usage = R::object(chunk["usage"])) {
                    last = usage;
                }
            }
        }
    }
    return last;
}

// What assistant records need from the records before them.
struct Progress
{
    std::string model;
    std::optional<double> stepStart;
};

// Applies what a record says about the session or the current step. It must run before
// readAssistant, which takes the model and the step start from here.
void follow(std::string_view type, element data, double time, AgentSession& session, Progress& progress)
{
    // Records may be out of time order; the session's time never moves back.
    session.updated = std::max(session.updated, time);
    if (type == "session/title") {
        if (const auto title = R::text(data["title"])) {
            session.title = std::string(*title);
        }
    } else if (type == "request/context") {
        if (const auto model = R::text(data["model"])) {
            progress.model = std::string(*model);
        }
    } else if (type == "request/header") {
        if (const auto model = R::text(data["header"]["config"]["model"])) {
            progress.model = std::string(*model);
        }
    } else if (type == "step/start") {
        progress.stepStart = time;
    }
}

void readAssistant(element record, element data, double time, const AgentSession& session, const Progress& progress,
                   AgentBatch& batch)
{
    element sequence;
    // The sequence is part of the event id, so a record without one gives no event.
    if (record["seq"].get(sequence) != simdjson::SUCCESS) {
        return;
    }
    const auto usage = usageOf(data);
    if (!usage) {
        return;
    }
    const auto input = R::count((*usage)["inputTokens"]);
    const auto read = R::count((*usage)["cacheReadTokens"]);
    const auto written = R::count((*usage)["cacheWriteTokens"]);
    const auto output = R::count((*usage)["outputTokens"]);
    const auto reasoning = R::count((*usage)["reasoningTokens"]);
    // The input total includes both cache counts: 100 input, 40 read and 10 written give 150, of
    // which 40 are cache reads. The duration runs from the latest step start, so several attempts
    // within one step are all measured from the same moment.
    batch.events.push_back({session, session.id + "/" + R::plainText(sequence), time, progress.model,
                            TokenUsage::clamped(input + read + written, read, output, reasoning),
                            progress.stepStart ? std::optional<double>(time - *progress.stepStart) : std::nullopt});
}

} // namespace

AgentBatch AgentFormats::deepSeek(Records records)
{
    if (records.empty()) {
        return warning(InterfaceText::deepSeekVersion);
    }
    const auto header = records.front();
    const auto id = R::text(header["id"]);
    if (R::text(header["type"]) != "session" || !id || R::number(header["version"]) != exportVersion) {
        return warning(InterfaceText::deepSeekVersion);
    }
    AgentSession session;
    session.source = AgentSource::deepseek;
    session.id = std::string(*id);
    session.project = std::string(R::text(header["cwd"]).value_or(""));
    // The id serves as title until a title record arrives.
    session.title = session.id;
    session.updated = R::stamp(header["createdAt"]).value_or(0);

    // A missing or non-boolean flag means the session was not seeded.
    bool seeded = false;
    if (header["isSeeded"].get(seeded) != simdjson::SUCCESS) {
        seeded = false;
    }
    const auto boundary = seedBoundary(records);
    // Without the boundary, inherited usage cannot be told from the session's own, so the whole
    // export is refused.
    if (seeded && !boundary) {
        return warning(InterfaceText::deepSeekForkBoundary);
    }

    AgentBatch batch;
    Progress progress {std::string(unrecordedModel), std::nullopt};
    // Record 0 is the header read above.
    for (std::size_t index = 1; index < records.size(); ++index) {
        const auto record = records[index];
        const auto type = R::text(record["type"]);
        const auto time = R::stamp(record["time"]);
        element data;
        if (!type || !time || record["data"].get(data) != simdjson::SUCCESS || !data.is_object()) {
            continue;
        }
        // Runs for inherited records too, so the model and step start they set still hold after
        // the boundary.
        follow(*type, data, *time, session, progress);
        // The history inherited from the seed names the session but its usage belongs to the seed.
        if (seeded && index <= *boundary) {
            continue;
        }
        if (*type == "assistant/message" || *type == "assistant/attempt") {
            readAssistant(record, data, *time, session, progress, batch);
        }
    }
    batch.sessions.push_back(std::move(session));
    return batch;
}

} // namespace orvane
