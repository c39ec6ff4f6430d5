/*
 * Cuts the text at newlines and parses each line into its own document, keeping the root if it is
 * an object.
 */
#include "support/JsonRecords.h"

namespace orvane::testing {

JsonRecords::JsonRecords(std::string_view lines)
{
    simdjson::dom::parser parser;
    while (!lines.empty()) {
        const auto end = lines.find('\n');
        const auto line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
        if (line.empty()) {
            continue;
        }
        // The document must be in its final place before parsing, as the element points at it; a
        // rejected line removes it again.
        auto& document = documents.emplace_back();
        simdjson::dom::element root;
        if (parser.parse_into_document(document, line.data(), line.size()).get(root) != simdjson::SUCCESS
            || !root.is_object()) {
            documents.pop_back();
            continue;
        }
        elements.push_back(root);
    }
}

} // namespace orvane::testing
