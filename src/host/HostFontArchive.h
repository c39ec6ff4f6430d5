#pragma once

#include "platform/FontFace.h"
#include "platform/Fonts.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::HostFontArchive {

// The bounds of what is read from another application's archive.
inline constexpr std::uint64_t headSize = 16;
inline constexpr std::uint64_t indexSizeLimit = 24 * 1024 * 1024;
inline constexpr std::uint64_t fontSizeLimit = 12 * 1024 * 1024;
// Folders are searched down to this depth; the root is 0.
inline constexpr int deepestFolder = 31;

// One face per prefix, in the prefixes' order, from the font files packed in an application's
// resource archive ("app.asar"); empty unless every prefix finds a usable face. Nothing is unpacked:
// only the head, the index and the chosen entries are read. Throws only the file system's errors and
// simdjson's for an index that does not parse.
std::vector<FontFace> faces(const Fonts& fonts, const std::filesystem::path& archive,
                            const std::vector<std::string>& prefixes);

} // namespace orvane::HostFontArchive
