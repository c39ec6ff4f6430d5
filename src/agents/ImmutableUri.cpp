#include "agents/ImmutableUri.h"

namespace orvane {

std::string immutableUri(const std::filesystem::path& file)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char character : file.native()) {
        const auto byte = static_cast<unsigned char>(character);
        // Spelled out rather than isalnum, whose answer for bytes above 127 depends on the locale.
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri += character;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
    return uri + "?immutable=1";
}

} // namespace orvane
