#pragma once

#include "agents/TokenUsage.h"
#include "base/FileTail.h"
#include "store/CodexLineHead.h"
#include "store/FileCursor.h"

#include <simdjson.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One usage row that a Codex log line gives, as the cache stores it.
struct CodexUsageRow
{
    std::string eventKey;
    double when = 0;
    std::string project;
    std::string model;
    TokenUsage usage;
    std::optional<double> speed;
    bool reset = false;
    std::string session;
};

// The reading half of the Codex ingest: what was appended to one log since its cursor, turned into
// usage rows and the cursor after them. Knows no database, so several readers can run at once, one
// per thread; each keeps its buffers and its JSON parser from file to file.
class CodexLogReader
{
public:
    // Lines longer than `lineLimit` are skipped whole.
    explicit CodexLogReader(std::size_t lineLimit);

    struct Result
    {
        // False when there was nothing to read past the cursor: nothing is to be stored.
        bool changed = false;
        // The cursor the file starts from (its identity taken), kept when storing fails.
        FileCursor starting;
        FileCursor cursor;
        std::vector<CodexUsageRow> rows;
    };

    // What was appended to `file` after `stored` (its cursor as last stored, absent to read from
    // the start). Throws std::system_error when the file cannot be opened or read; a failure while
    // reading names the starting cursor in `failedFrom`, so the caller can keep it.
    Result read(const std::filesystem::path& file, const FileCursor* stored,
                std::optional<FileCursor>* failedFrom = nullptr);

    static std::optional<std::string_view> field(std::string_view key, std::string_view text);

private:
    FileTail tail;
    CodexLineHead lineHead;
    simdjson::dom::parser parser;
    // A refused line with its bad texts replaced, for the parser.
    std::string repairedLine;
    // Where the file being read puts its rows.
    std::vector<CodexUsageRow>* rows = nullptr;

    void consume(std::string_view line, FileCursor& state);
    bool parseRepaired(std::string_view line, simdjson::dom::object& object);
    bool parse(std::string_view line, simdjson::dom::object& object);
    void responseItem(std::string_view head, const simdjson::dom::object* object, FileCursor& state) const;
    void event(const simdjson::dom::object& object, const simdjson::dom::object& payload, FileCursor& state);
    void tokenCount(const simdjson::dom::object& payload, std::string_view stamp, double when, FileCursor& state);
};

} // namespace orvane
