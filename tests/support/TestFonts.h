#pragma once

#include <filesystem>

namespace orvane::testing {

// Fonts of the Debian packages that the set-up script installs: DejaVu has fixed faces, Inter is
// variable along 'wght'.
inline const std::filesystem::path dejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::filesystem::path dejaVuMonoFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline const std::filesystem::path dejaVuSerifFile = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const std::filesystem::path interFile = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

} // namespace orvane::testing
