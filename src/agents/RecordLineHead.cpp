#include "agents/RecordLineHead.h"

#include <algorithm>
#include <optional>

namespace orvane {
namespace {

constexpr auto npos = std::string_view::npos;

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

std::size_t skipBlanks(std::string_view line, std::size_t at)
{
    while (at < line.size() && isBlank(line[at])) {
        ++at;
    }
    return at;
}

// The position just past the string whose opening quote is at `open`, or npos when it is not
// closed: a quote ends the string unless an odd number of backslashes stands before it.
std::size_t stringEnd(std::string_view line, std::size_t open)
{
    for (std::size_t quote = line.find('"', open + 1); quote != npos; quote = line.find('"', quote + 1)) {
        std::size_t backslashes = 0;
        while (line[quote - 1 - backslashes] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            return quote + 1;
        }
    }
    return npos;
}

// The raw text of the top-level "type" when it is a string without escapes; none when the line
// is no object, has no such key within the head, or has an escaped key before it (which could
// read as "type").
std::optional<std::string_view> topLevelType(std::string_view line)
{
    std::size_t at = skipBlanks(line, 0);
    if (at >= line.size() || line[at] != '{') {
        return std::nullopt;
    }
    const std::size_t head = std::min(line.size(), RecordLineHead::headSize);
    std::size_t depth = 0;
    bool keyNext = true;
    for (; at < head; ++at) {
        const char byte = line[at];
        if (byte == '"') {
            const std::size_t end = stringEnd(line, at);
            if (end == npos) {
                return std::nullopt;
            }
            const std::string_view text = line.substr(at + 1, end - at - 2);
            if (depth == 1 && keyNext) {
                if (text.find('\\') != npos) {
                    return std::nullopt;
                }
                if (text == "type") {
                    const std::size_t colon = skipBlanks(line, end);
                    const std::size_t value = skipBlanks(line, colon + 1);
                    if (colon >= line.size() || line[colon] != ':' || value >= line.size() || line[value] != '"') {
                        return std::nullopt;
                    }
                    const std::size_t valueEnd = stringEnd(line, value);
                    if (valueEnd == npos) {
                        return std::nullopt;
                    }
                    const std::string_view type = line.substr(value + 1, valueEnd - value - 2);
                    return type.find('\\') == npos ? std::optional(type) : std::nullopt;
                }
                keyNext = false;
            }
            at = end - 1;
        } else if (byte == '{' || byte == '[') {
            ++depth;
        } else if (byte == '}' || byte == ']') {
            if (--depth == 0) {
                return std::nullopt;
            }
        } else if (byte == ',' && depth == 1) {
            keyNext = true;
        }
    }
    return std::nullopt;
}

// Whether a key "resourceLogs" may be anywhere in the line. A letter of a key is written as itself
// or escaped as \u0041 to \u007A, so a line without such an escape holds the key only spelled out.
bool mayNameResourceLogs(std::string_view line)
{
    constexpr std::string_view key = "resourceLogs";
    constexpr std::size_t capital = key.find('L');
    for (std::size_t at = line.find('L', capital); at != npos; at = line.find('L', at + 1)) {
        if (line.substr(at - capital, key.size()) == key) {
            return true;
        }
    }
    for (std::size_t at = line.find('\\'); at != npos; at = line.find('\\', at + 1)) {
        const std::string_view escape = line.substr(at, 5);
        if (escape.size() == 5 && escape.starts_with("\\u00") && escape[4] >= '4' && escape[4] <= '7') {
            return true;
        }
    }
    return false;
}

} // namespace

bool RecordLineHead::ignorable(std::string_view line)
{
    const auto type = topLevelType(line);
    return type && *type != "user" && *type != "assistant" && !mayNameResourceLogs(line);
}

} // namespace orvane
