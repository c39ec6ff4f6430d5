#include "platform/x11/XSettings.h"

#include <algorithm>
#include <cctype>

namespace orvane {
namespace {

enum SettingType : std::uint8_t { integerType = 0, stringType = 1, colorType = 2 };

// Reads the property front to back in the byte order its header names. Every length is checked
// against what is left, so a short or lying property fails instead of reading past its end.
class Reader
{
public:
    explicit Reader(std::string_view data)
        : data(data)
    {
    }

    bool setByteOrder()
    {
        const auto order = byte();
        bigEndian = order == 1;
        return order && (*order == 0 || *order == 1);
    }

    std::optional<std::uint8_t> byte()
    {
        if (data.size() < 1) {
            return std::nullopt;
        }
        const auto value = static_cast<std::uint8_t>(data[0]);
        data.remove_prefix(1);
        return value;
    }

    std::optional<std::uint32_t> number(std::size_t width)
    {
        if (data.size() < width) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t index = 0; index < width; ++index) {
            const auto part = static_cast<std::uint8_t>(data[bigEndian ? index : width - 1 - index]);
            value = value << 8 | part;
        }
        data.remove_prefix(width);
        return value;
    }

    // A text of `length` bytes followed by padding to a multiple of four; the padding may be
    // missing at the very end.
    std::optional<std::string_view> text(std::size_t length)
    {
        if (length > data.size()) {
            return std::nullopt;
        }
        const auto value = data.substr(0, length);
        data.remove_prefix(std::min((length + 3) / 4 * 4, data.size()));
        return value;
    }

    bool skip(std::size_t count)
    {
        if (data.size() < count) {
            return false;
        }
        data.remove_prefix(count);
        return true;
    }

private:
    std::string_view data;
    bool bigEndian = false;
};

bool readSetting(Reader& reader, XSettings& settings)
{
    const auto type = reader.byte();
    if (!type || !reader.skip(1)) {
        return false;
    }
    const auto nameLength = reader.number(2);
    const auto name = nameLength ? reader.text(*nameLength) : std::nullopt;
    if (!name || !reader.number(4)) { // the serial of the setting's last change
        return false;
    }
    switch (*type) {
    case integerType: {
        const auto value = reader.number(4);
        if (!value) {
            return false;
        }
        settings.integers.insert_or_assign(std::string(*name), static_cast<std::int32_t>(*value));
        return true;
    }
    case stringType: {
        const auto length = reader.number(4);
        const auto value = length ? reader.text(*length) : std::nullopt;
        if (!value) {
            return false;
        }
        settings.strings.insert_or_assign(std::string(*name), std::string(*value));
        return true;
    }
    case colorType:
        return reader.skip(8);
    default:
        return false;
    }
}

} // namespace

std::optional<XSettings> XSettings::parse(std::string_view data)
{
    Reader reader(data);
    if (!reader.setByteOrder() || !reader.skip(3) || !reader.number(4)) {
        return std::nullopt;
    }
    const auto count = reader.number(4);
    if (!count) {
        return std::nullopt;
    }
    XSettings settings;
    // Each setting takes at least 12 bytes, so a count past the data fails within it.
    for (std::uint32_t index = 0; index < *count; ++index) {
        if (!readSetting(reader, settings)) {
            return std::nullopt;
        }
    }
    return settings;
}

std::optional<bool> XSettings::darkTheme() const
{
    const auto found = strings.find("Net/ThemeName");
    if (found == strings.end()) {
        return std::nullopt;
    }
    constexpr std::string_view dark = "dark";
    const auto& name = found->second;
    return name.size() >= dark.size()
        && std::equal(dark.begin(), dark.end(), name.end() - static_cast<std::ptrdiff_t>(dark.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::optional<bool> XSettings::animationsEnabled() const
{
    const auto found = integers.find("Gtk/EnableAnimations");
    if (found == integers.end()) {
        return std::nullopt;
    }
    return found->second != 0;
}

} // namespace orvane
