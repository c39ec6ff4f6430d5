#pragma once

#include <string_view>

namespace orvane {

// Tells from the raw bytes of one JSON-lines record, without parsing it, that none of the readers
// of the agents' JSON-lines files takes anything from it: its top-level "type" is a text other
// than "user" and "assistant" (the Claude Code transcript reads those two only) and it has no
// top-level "resourceLogs" (an OTLP export). Most of a transcript's bytes are such records
// (attachments, request shapes, snapshots), so this spares their full parse.
//
// Exact for every line a JSON parser accepts; a line no parser accepts gives nothing either way.
// Whenever the bytes cannot tell for sure (an escaped key or type, a "type" far into the line),
// the record counts as needed.
class RecordLineHead
{
public:
    static bool ignorable(std::string_view line);

    // How far into the line the top-level "type" is looked for.
    static constexpr std::size_t headSize = 65536;
};

} // namespace orvane
