#include "store/CodexLineHead.h"

#include <algorithm>

namespace orvane {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";
constexpr std::string_view escapedReplacement = "\\uFFFD";

// Length of the well-formed UTF-8 sequence at the front, or 0 with `invalid` set to the length of its
// maximal ill-formed part (the bytes one replacement character stands for).
std::size_t sequenceLength(std::string_view bytes, std::size_t& invalid)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        invalid = 1;
        return 0;
    }
    for (std::size_t index = 1; index < length; ++index) {
        // A sequence cut off by the end of the head counts as ill-formed.
        if (index >= bytes.size()) {
            invalid = index;
            return 0;
        }
        const auto byte = static_cast<unsigned char>(bytes[index]);
        if (byte < (index == 1 ? low : 0x80) || byte > (index == 1 ? high : 0xBF)) {
            invalid = index;
            return 0;
        }
    }
    return length;
}

// The value of the four hexadecimal digits at the front, or none.
std::optional<unsigned> hexUnit(std::string_view digits)
{
    if (digits.size() < 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char digit : digits.substr(0, 4)) {
        const auto lower = static_cast<char>(digit | 0x20);
        if (digit >= '0' && digit <= '9') {
            value = value * 16 + static_cast<unsigned>(digit - '0');
        } else if (lower >= 'a' && lower <= 'f') {
            value = value * 16 + static_cast<unsigned>(lower - 'a' + 10);
        } else {
            return std::nullopt;
        }
    }
    return value;
}

// The length of the "\u" escape at the front of `rest` (a surrogate pair as one), and whether it
// stands for text: a lone surrogate or bad hexadecimal digits do not.
std::size_t unicodeEscape(std::string_view rest, bool& text)
{
    const auto unit = hexUnit(rest.substr(2));
    if (!unit) {
        text = false;
        return 2;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF && rest.substr(6, 2) == "\\u") {
        const auto low = hexUnit(rest.substr(8));
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            text = true;
            return 12;
        }
    }
    text = *unit < 0xD800 || *unit > 0xDFFF;
    return 6;
}

bool simpleEscape(char escaped)
{
    return std::string_view("\"\\/bfnrt").find(escaped) != std::string_view::npos;
}

} // namespace

std::string_view CodexLineHead::read(std::string_view line)
{
    const std::string_view bytes = line.substr(0, size);
    char* const start = text.data();
    char* out = start;
    std::size_t index = 0;
    while (index < bytes.size()) {
        const char byte = bytes[index];
        if (static_cast<unsigned char>(byte) < 0x80) {
            *out++ = byte;
            index += byte == ':' && index + 1 < bytes.size() && bytes[index + 1] == ' ' ? 2 : 1;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length = sequenceLength(bytes.substr(index), invalid);
        if (length == 0) {
            out = std::copy_n(replacement.data(), replacement.size(), out);
            index += invalid;
        } else {
            out = std::copy_n(bytes.data() + index, length, out);
            index += length;
        }
    }
    return std::string_view(start, static_cast<std::size_t>(out - start));
}

std::string CodexLineHead::repaired(std::string_view line)
{
    std::string out;
    out.reserve(line.size() + 16);
    std::size_t index = 0;
    while (index < line.size()) {
        const char byte = line[index];
        if (byte == '\\' && index + 1 < line.size()) {
            bool text = simpleEscape(line[index + 1]);
            const std::size_t length = line[index + 1] == 'u' ? unicodeEscape(line.substr(index), text) : 2;
            out += text ? line.substr(index, length) : escapedReplacement;
            index += length;
            continue;
        }
        if (static_cast<unsigned char>(byte) < 0x80) {
            out += byte;
            ++index;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length = sequenceLength(line.substr(index), invalid);
        out += length == 0 ? replacement : line.substr(index, length);
        index += length == 0 ? invalid : length;
    }
    return out;
}

} // namespace orvane
