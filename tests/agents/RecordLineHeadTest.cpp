#include "agents/RecordLineHead.h"

#include "agents/RecordRules.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <simdjson.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct Case
{
    std::string line;
    bool ignorable;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> table {
        // What a transcript is mostly made of.
        {R"({"type":"file-history-snapshot","messageId":"m","snapshot":{"type":"user"}})", true},
        {R"({"parentUuid":"p","attachment":{"type":"user","content":["}{\"type\":\"user\""]},"type":"attachment"})",
         true},
        {R"(  {"a" : [1, {"type": "assistant"}], "type" :  "system", "b": "resource"})", true},
        // The records the transcript reader takes.
        {R"({"type":"user","message":{}})", false},
        {R"({"parentUuid":"p","attachment":{"type":"x"},"type":"assistant"})", false},
        {R"({"a":"type","type":"user"})", false},
        // The first "type" counts, as a parser's lookup finds it.
        {R"({"type":"system","type":"user"})", true},
        {R"({"type":"user","type":"system"})", false},
        // Escapes that may spell a key or the type.
        {R"({"typ\u0065":"user","type":"system"})", false},
        {R"({"type":"us\u0065r"})", false},
        {R"({"type":"system","resource\u004cogs":[]})", false},
        {R"({"type":"system","r\u0065sourceLogs":[]})", false},
        {R"({"type":"system","text":"a\nb \u001b[0m \\ \""})", true},
        // An OTLP export, also one with a type of its own.
        {R"({"type":"log","resourceLogs":[]})", false},
        {R"({"resourceLogs":[],"type":"log"})", false},
        {R"({"type":"log","nested":{"resourceLogs":[]}})", false},
        // Neither a text type nor an object: left to the parser.
        {R"({"type":7})", false},
        {R"({"kind":"system"})", false},
        {R"(["type","system"])", false},
        {R"("type")", false},
        {"", false},
        {R"({"type":"system)", false},
        // A type beyond the head is not looked for.
        {R"({"pad":")" + std::string(RecordLineHead::headSize, 'x') + R"(","type":"system"})", false},
    };
    return table;
}

TEST(RecordLineHeadTest, TellsTheRecordsNoReaderTakes)
{
    for (const auto& [line, ignorable] : cases()) {
        EXPECT_EQ(RecordLineHead::ignorable(line), ignorable) << line;
    }
}

// Whatever is passed over, a parser would have found nothing in it that a reader takes.
bool takenByAReader(simdjson::dom::parser& parser, const std::string& line)
{
    simdjson::dom::element record;
    if (parser.parse(line).get(record) != simdjson::SUCCESS || !record.is_object()) {
        return false;
    }
    const auto type = RecordRules::text(record["type"]);
    return type == "user" || type == "assistant" || !record["resourceLogs"].error();
}

TEST(RecordLineHeadTest, PassesOverNoLineThatAReaderTakes)
{
    std::vector<std::string> lines;
    for (const auto& [line, ignorable] : cases()) {
        lines.push_back(line);
    }
    const auto fixtures = std::filesystem::path(ORVANE_FIXTURES);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures)) {
        if (entry.path().extension() == ".jsonl") {
            std::istringstream text(testing::readFile(entry.path()));
            for (std::string line; std::getline(text, line);) {
                lines.push_back(line);
            }
        }
    }
    simdjson::dom::parser parser;
    std::size_t passedOver = 0;
    for (const auto& line : lines) {
        if (RecordLineHead::ignorable(line)) {
            ++passedOver;
            EXPECT_FALSE(takenByAReader(parser, line)) << line.substr(0, 200);
        }
    }
    EXPECT_GT(passedOver, lines.size() / 2);
}

} // namespace
} // namespace orvane
