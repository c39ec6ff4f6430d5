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

} // namespace orvane
