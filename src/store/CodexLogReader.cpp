#include "store/CodexLogReader.h"

#include "agents/InternetDateTime.h"

#include <charconv>
#include <system_error>

namespace orvane {
namespace {

// Logs are read in blocks this large; a line that fits in one is parsed where it lies.
constexpr std::size_t blockSize = 262'144;
constexpr std::size_t padding = 64;
static_assert(padding >= simdjson::SIMDJSON_PADDING);
// Lines up to this size are parsed in full; longer ones are classified from their head.
constexpr std::size_t fullParseLimit = 65'536;
// A generation segment shorter than this gives no speed: too short to time reliably.
constexpr double shortestSegment = 0.15;
// Time stamps have millisecond resolution, but as doubles near 2e9 their difference is off by a
// few hundred nanoseconds; without this slack exactly 150 ms could measure as just under it.
constexpr double segmentSlack = 1e-6;

// The position just after the first `"key":` in the text, or npos.
std::size_t afterQuotedKey(std::string_view text, std::string_view key)
{
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        const std::size_t end = at + key.size();
        if (at > 0 && text[at - 1] == '"' && text.substr(end, 2) == "\":") {
            return end + 2;
        }
    }
    return std::string_view::npos;
}

bool textAt(const simdjson::dom::object& object, const char* key, std::string_view& value)
{
    return object[key].get_string().get(value) == simdjson::SUCCESS;
}

bool objectAt(const simdjson::dom::object& object, const char* key, simdjson::dom::object& value)
{
    return object[key].get_object().get(value) == simdjson::SUCCESS;
}

bool namesCountedEvent(std::string_view head)
{
    for (const std::string_view name :
         {"\"token_count\"", "\"task_started\"", "\"task_complete\"", "\"turn_aborted\""}) {
        if (head.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void appendNumber(std::string& target, std::int64_t number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    target.append(digits, end);
}

} // namespace

CodexLogReader::CodexLogReader(std::size_t lineLimit)
    : tail(lineLimit, blockSize, padding)
{
}

CodexLogReader::Result CodexLogReader::read(const std::filesystem::path& file, const FileCursor* stored,
                                            std::optional<FileCursor>* failedFrom)
{
    Result result;
    if (const auto error = tail.open(file)) {
        throw std::system_error(error);
    }
    if (stored != nullptr) {
        // A cursor from before identities were stored belongs to the file that has the path now.
        const auto identity = stored->identity.empty() ? tail.identity() : FileTail::Identity::parse(stored->identity);
        if (!tail.resume({identity, stored->offset})) {
            stored = nullptr;
        }
    }
    if (tail.offset() >= tail.size()) {
        tail.close();
        return result;
    }
    result.changed = true;
    result.cursor = stored != nullptr ? *stored : FileCursor();
    result.cursor.identity = tail.identity().text();
    result.starting = result.cursor;
    rows = &result.rows;
    const auto error = tail.read([&](std::string_view line) { consume(line, result.cursor); });
    rows = nullptr;
    if (error) {
        if (failedFrom != nullptr) {
            *failedFrom = result.starting;
        }
        throw std::system_error(error);
    }
    // An unfinished last line is left out: the offset stays before it until its line feed arrives.
    result.cursor.offset = tail.offset();
    result.cursor.threadUsageIndexed = true;
    return result;
}

void CodexLogReader::consume(std::string_view line, FileCursor& state)
{
    const std::string_view head = lineHead.read(line);
    simdjson::dom::object object;
    const bool parsed = line.size() <= fullParseLimit && parse(line, object);

    std::string_view type;
    if (!parsed || !textAt(object, "type", type)) {
        const auto found = field("type", head);
        if (!found) {
            return;
        }
        type = *found;
    }
    if (type == "response_item") {
        responseItem(head, parsed ? &object : nullptr, state);
        return;
    }
    if (type != "session_meta" && type != "turn_context" && type != "event_msg") {
        return;
    }
    if (!parsed) {
        // Long lines of the few kinds that matter are parsed whatever their length; a short line that
        // did not parse would not parse as it is either, but session and turn lines are tried once
        // more with their bad texts repaired.
        if (type == "event_msg" && !namesCountedEvent(head)) {
            return;
        }
        const bool whole = line.size() > fullParseLimit && parse(line, object);
        if (!whole && (type == "event_msg" || !parseRepaired(line, object))) {
            return;
        }
    }
    simdjson::dom::object payload;
    if (!objectAt(object, "payload", payload)) {
        return;
    }

    std::string_view value;
    if (type == "session_meta") {
        if (textAt(payload, "id", value)) {
            state.session = value;
        }
        if (textAt(payload, "cwd", value)) {
            state.project = value;
        }
    } else if (type == "turn_context") {
        if (textAt(payload, "cwd", value)) {
            state.project = value;
        }
        if (textAt(payload, "model", value)) {
            state.model = value;
        }
        if (textAt(payload, "turn_id", value)) {
            state.turn = value;
        }
    } else {
        event(object, payload, state);
    }
}

// One text the parser refused (ill-formed UTF-8, a lone surrogate escape) must not lose the session
// or the turn of a line that is JSON but for it: the line is parsed again with that text replaced.
// A line that is no JSON object for another reason (cut short, a stray byte after it) stays ignored.
bool CodexLogReader::parseRepaired(std::string_view line, simdjson::dom::object& object)
{
    repairedLine = CodexLineHead::repaired(line);
    return parser.parse(repairedLine).get_object().get(object) == simdjson::SUCCESS;
}

// Parses the line where it lies: the tail leaves the padding the parser reads past the end.
bool CodexLogReader::parse(std::string_view line, simdjson::dom::object& object)
{
    return parser.parse(line.data(), line.size(), false).get_object().get(object) == simdjson::SUCCESS;
}

void CodexLogReader::responseItem(std::string_view head, const simdjson::dom::object* object, FileCursor& state) const
{
    const std::size_t payloadAt = afterQuotedKey(head, "payload");
    if (payloadAt == std::string_view::npos) {
        return;
    }
    std::string_view stamp;
    if (object == nullptr || !textAt(*object, "timestamp", stamp)) {
        const auto found = field("timestamp", head);
        if (!found) {
            return;
        }
        stamp = *found;
    }
    const auto when = InternetDateTime::seconds(stamp);
    if (!when) {
        return;
    }
    const std::string_view rest = head.substr(payloadAt);
    simdjson::dom::object payload;
    const bool hasPayload = object != nullptr && objectAt(*object, "payload", payload);
    std::string_view itemType;
    if (!hasPayload || !textAt(payload, "type", itemType)) {
        itemType = field("type", rest).value_or(std::string_view());
    }

    if (itemType == "function_call_output" || itemType == "custom_tool_call_output") {
        // A tool result that arrives before the model's first output moves the segment's start.
        if (!state.generationEnd) {
            state.generationStart = when;
        }
    } else if (itemType == "function_call" || itemType == "custom_tool_call" || itemType == "reasoning") {
        state.generationEnd = when;
    } else if (itemType == "message") {
        std::string_view role;
        if (!hasPayload || !textAt(payload, "role", role)) {
            role = field("role", rest).value_or(std::string_view());
        }
        if (role == "assistant") {
            state.generationEnd = when;
        }
    }
}

void CodexLogReader::event(const simdjson::dom::object& object, const simdjson::dom::object& payload, FileCursor& state)
{
    std::string_view stamp;
    if (!textAt(object, "timestamp", stamp)) {
        return;
    }
    const auto when = InternetDateTime::seconds(stamp);
    if (!when) {
        return;
    }
    state.updatedAt = when;
    std::string_view type;
    if (!textAt(payload, "type", type)) {
        return;
    }
    if (type == "task_started") {
        std::string_view turn;
        state.turn = textAt(payload, "turn_id", turn) ? turn : std::string_view();
        state.generationStart = when;
        state.generationEnd.reset();
        state.running = true;
        state.turnStartedAt = when;
    } else if (type == "task_complete" || type == "turn_aborted") {
        state.running = false;
        // A turn that measured nothing keeps the speed of an earlier turn as the one to show.
        if (state.lastSpeed && state.lastSpeedAt && *state.lastSpeedAt >= state.turnStartedAt.value_or(0)) {
            state.historySpeed = state.lastSpeed;
            state.historySpeedAt = state.lastSpeedAt;
        }
        state.generationStart.reset();
        state.generationEnd.reset();
    } else if (type == "token_count") {
        tokenCount(payload, stamp, *when, state);
    }
}

void CodexLogReader::tokenCount(const simdjson::dom::object& payload, std::string_view stamp, double when,
                                FileCursor& state)
{
    simdjson::dom::object info;
    simdjson::dom::element totals;
    if (!objectAt(payload, "info", info) || info["total_token_usage"].get(totals) != simdjson::SUCCESS
        || !totals.is_object()) {
        return;
    }
    const TokenUsage total = TokenUsage::fromJson(totals);
    simdjson::dom::element lastCounts;
    const TokenUsage last = info["last_token_usage"].get(lastCounts) == simdjson::SUCCESS
        ? TokenUsage::fromJson(lastCounts)
        : TokenUsage {};

    // Running totals are turned into this response's usage; when they went back (a new process or a
    // compacted history), the count's own last usage is taken and the row marked as a reset.
    TokenUsage usage = last;
    bool reset = false;
    if (state.previous) {
        if (const auto delta = total.delta(*state.previous)) {
            usage = *delta;
        } else {
            reset = true;
        }
    }
    state.previous = total;
    // A repeated count (some Codex versions write each one twice) adds nothing and keeps the segment open.
    if (usage.input + usage.output < 1) {
        return;
    }

    std::optional<double> speed;
    if (state.generationStart && state.generationEnd && usage.output > 0) {
        const double seconds = *state.generationEnd - *state.generationStart;
        if (seconds >= shortestSegment - segmentSlack) {
            speed = static_cast<double>(usage.output) / seconds;
        }
    }

    CodexUsageRow& row = rows->emplace_back();
    row.eventKey.reserve(stamp.size() + state.turn.size() + 48);
    row.eventKey.assign(stamp);
    row.eventKey.push_back('|');
    row.eventKey.append(state.turn);
    for (const std::int64_t count : {total.input, total.output, total.cached, total.reasoning}) {
        row.eventKey.push_back('|');
        appendNumber(row.eventKey, count);
    }
    row.when = when;
    row.project = state.project;
    row.model = state.model;
    row.usage = usage;
    row.speed = speed;
    row.reset = reset;
    row.session = state.session;

    if (speed) {
        state.lastSpeed = speed;
        state.lastSpeedAt = when;
        if (state.running != true) {
            state.historySpeed = speed;
            state.historySpeedAt = when;
        }
    }
    state.generationStart = when;
    state.generationEnd.reset();
}

std::optional<std::string_view> CodexLogReader::field(std::string_view key, std::string_view text)
{
    const std::size_t valueAt = afterQuotedKey(text, key);
    if (valueAt == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t open = text.find('"', valueAt);
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return text.substr(open + 1, close - open - 1);
}

} // namespace orvane
