#include "store/CodexLineHead.h"

#include <algorithm>

namespace orvane {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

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

void appendCodePoint(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes the "\u" escape at the front of `rest` (a surrogate pair as one), returning how many bytes
// it took; a lone surrogate gives U+FFFD. Zero when the escape is cut off.
std::size_t unicodeEscape(std::string_view rest, std::string& out)
{
    const auto unit = hexUnit(rest.substr(2));
    if (!unit) {
        if (rest.size() < 6) {
            return 0;
        }
        out += replacement;
        return 2;
    }
    if (*unit >= 0xD800 && *unit <= 0xDBFF && rest.substr(6, 2) == "\\u") {
        const auto low = hexUnit(rest.substr(8));
        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
            appendCodePoint(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
            return 12;
        }
    }
    if (*unit >= 0xD800 && *unit <= 0xDFFF) {
        out += replacement;
    } else {
        appendCodePoint(out, *unit);
    }
    return 6;
}

char simpleEscape(char escaped)
{
    switch (escaped) {
    case '"':
    case '\\':
    case '/':
        return escaped;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return 0;
    }
}

} // namespace

std::optional<std::string> CodexLineHead::jsonText(std::string_view quoted)
{
    if (!quoted.starts_with('"')) {
        return std::nullopt;
    }
    std::string out;
    std::size_t index = 1;
    while (index < quoted.size()) {
        const char byte = quoted[index];
        if (byte == '"') {
            return out;
        }
        if (byte == '\\') {
            if (index + 1 >= quoted.size()) {
                return std::nullopt;
            }
            if (quoted[index + 1] == 'u') {
                const std::size_t taken = unicodeEscape(quoted.substr(index), out);
                if (taken == 0) {
                    return std::nullopt;
                }
                index += taken;
            } else {
                const char decoded = simpleEscape(quoted[index + 1]);
                out += decoded != 0 ? std::string_view(&decoded, 1) : replacement;
                index += 2;
            }
            continue;
        }
        if (static_cast<unsigned char>(byte) < 0x80) {
            out += byte;
            ++index;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length = sequenceLength(quoted.substr(index), invalid);
        out += length == 0 ? replacement : quoted.substr(index, length);
        index += length == 0 ? invalid : length;
    }
    return std::nullopt;
}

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

} // namespace orvane
