/*
 * Sorts a parsed JSON document by its shape: one that is no object goes line by line through the
 * JSON-lines records, while an object is tried as a hook state, then as an OpenCode export, and
 * otherwise taken as OTLP. A hook state is kept in the adapters; the other readers' results end in
 * the batch.
 */
#include "agents/AgentAdapters.h"
#include "agents/AgentFormats.h"
#include "agents/ClaudeHookState.h"
#include "agents/JsonLinesRecords.h"
#include "agents/RecordRules.h"

#include <simdjson.h>

namespace orvane {
namespace {

using R = RecordRules;
using simdjson::dom::element;

bool isObjectArray(simdjson::dom::array array)
{
    for (const auto item : array) {
        if (!item.is_object()) {
            return false;
        }
    }
    return true;
}

// Calls `use` with every line, and whether the bytes after it are enough padding for simdjson to
// read the line in place, without a copy.
template<typename Use> void forEachLine(const std::string& content, Use use)
{
    std::string_view rest = content;
    while (!rest.empty()) {
        // For "a\nb" the first line leaves 2 bytes after it. The second has no line feed, so `end`
        // is clamped to 1 and the removal below to the 1 byte left, as removing more than the view
        // holds is undefined.
        const auto end = std::min(rest.find('\n'), rest.size());
        const auto line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const auto after = content.size() - static_cast<std::size_t>(line.data() + line.size() - content.data());
        use(line, after >= simdjson::SIMDJSON_PADDING);
    }
}

} // namespace

bool AgentAdapters::readJson(const std::filesystem::path& item, const std::string& content, AgentBatch& batch)
{
    element document;
    if (parser->parse(content).get(document) != simdjson::SUCCESS) {
        return false;
    }
    if (!document.is_object()) {
        // Parsing again with the same parser invalidates `document`, so nothing may use it after
        // this call.
        readJsonLines(content, batch, *parser);
        return true;
    }
    if (auto session = ClaudeHookState::read(document)) {
        keepClaudeState(std::move(*session), item);
        return true;
    }
    element info;
    const auto messages = R::array(document["messages"]);
    // An empty `messages` array passes too; a single item that is no object sends the whole
    // document to the fallback.
    if (document["info"].get(info) == simdjson::SUCCESS && info.is_object() && messages && isObjectArray(*messages)) {
        batch.append(AgentFormats::openCode(info, *messages));
    } else {
        batch.append(AgentFormats::otlp(document));
    }
    return true;
}

void AgentAdapters::readJsonLines(const std::string& content, AgentBatch& batch, simdjson::dom::parser& parser)
{
    JsonLinesRecords records(parser);
    forEachLine(content, [&](std::string_view line, bool padded) { records.read(line, padded); });
    batch.append(std::move(records).finish());
}

} // namespace orvane
