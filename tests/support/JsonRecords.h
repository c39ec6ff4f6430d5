#pragma once

#include <simdjson.h>

#include <deque>
#include <span>
#include <string_view>
#include <vector>

namespace orvane::testing {

// The JSON objects of a JSON-lines text, each in a document of its own so that all of them stay
// readable together; lines that are empty, broken or not objects are left out.
class JsonRecords
{
public:
    explicit JsonRecords(std::string_view lines);

    JsonRecords(const JsonRecords&) = delete;
    JsonRecords& operator=(const JsonRecords&) = delete;

    std::span<const simdjson::dom::element> records() const { return elements; }

private:
    // A deque never moves its documents, and elements point at their document.
    std::deque<simdjson::dom::document> documents;
    std::vector<simdjson::dom::element> elements;
};

} // namespace orvane::testing
