#pragma once

#include "host/HostAppearance.h"
#include "host/HostTypography.h"
#include "platform/Fonts.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvane {

// Finds the interface faces of the host beside the panel: the Codex app's configured family and the
// Claude desktop app's own sans, from their packed resources, and for Antigravity a font from our
// own resources. Every other host and every failure gives the system typography. Typographies are
// cached under a key of file stamps, so a cache hit reads no font data. Not thread-safe: the model
// keeps one on its appearance queue.
class HostFontReader final
{
public:
    // The cache is emptied before it would hold more than this many typographies.
    static constexpr std::size_t cacheLimit = 13;

    // `ownResources`: our own installed resources folder, holding "AntigravityFonts".
    HostFontReader(const Fonts& fonts, std::filesystem::path ownResources);

    // `appURL`: the host's bundle location (the folder holding its executable); `root`: the Codex
    // home folder; `appearance`: the host's own theme, none to follow the system's.
    HostTypography read(const std::string& bundle, const std::optional<std::filesystem::path>& appURL,
                        const std::filesystem::path& root, std::optional<HostAppearance> appearance, bool systemIsDark);

    std::size_t cachedCount() const { return cached.size(); }

private:
    const HostTypography& antigravityTypography();
    HostTypography resolve(const std::optional<std::string>& family, const std::filesystem::path& resources,
                           const std::filesystem::path& archive, const std::string& identity) const;
    std::optional<HostTypography> hostFamily(const std::string& lowerName, const std::filesystem::path& resources,
                                             const std::filesystem::path& archive, const std::string& identity) const;
    HostTypography weightedFaces(const std::optional<FontFace>& face, const std::string& identity) const;

    const Fonts& fonts;
    std::filesystem::path ownResources;
    std::unordered_map<std::string, HostTypography> cached;
    std::optional<HostTypography> antigravity;
};

} // namespace orvane
