/*
 * Answers which faces a host's interface uses. The path runs from read(), which picks the source
 * and builds a key from file stamps, through resolve(), which walks a comma-separated family list
 * until one name settles it, to hostFamily() or weightedFaces(), which build the faces. The key
 * travels along and becomes the identity of the faces found, so a changed stamp also makes the new
 * typography compare unequal to the old one. Helpers report an unusable font or archive as an
 * empty optional or list, and the walk then moves on to the next source.
 */
#include "host/HostFontReader.h"

#include "base/BoundedFile.h"
#include "host/CodexFontSetting.h"
#include "host/HostFontArchive.h"
#include "host/UnicodeText.h"
#include "platform/AgentApplicationIds.h"
#include "platform/Paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace orvane {
namespace {

// Our own font and the fonts folder's are bounded like the archive's entries.
constexpr std::uintmax_t fontSizeLimit = HostFontArchive::fontSizeLimit;

// Modification time and size of a file or folder, or "missing": enough to notice an update without
// reading anything.
std::string stamp(const std::filesystem::path& item)
{
    struct stat info
    {
    };
    // Any failure of stat gives the same word, so an item that appears later changes the key and
    // is looked at again.
    if (stat(item.c_str(), &info) != 0) {
        return "missing";
    }
    // The longest text is 20 + 1 + 9 + 1 + 20 = 51 characters, so it fits with its terminator.
    // 1700000000 s, 5000 ns and 42 bytes give "1700000000.000005000:42".
    std::array<char, 64> text {};
    std::snprintf(text.data(), text.size(), "%lld.%09ld:%lld", static_cast<long long>(info.st_mtim.tv_sec),
                  static_cast<long>(info.st_mtim.tv_nsec), static_cast<long long>(info.st_size));
    return text.data();
}

// Strips whole runs of either quote at both ends without pairing them; quotes inside the name
// stay, and a name of nothing but quotes becomes empty. The result views the argument's
// characters.
std::string_view withoutQuotes(std::string_view name)
{
    const auto first = name.find_first_not_of("\"'");
    if (first == std::string_view::npos) {
        return {};
    }
    return name.substr(first, name.find_last_not_of("\"'") - first + 1);
}

// Splits at commas, even those inside quotes, and keeps empty pieces as empty names, so the list
// has at least one entry. `"Inter", sans-serif` gives Inter and sans-serif.
std::vector<std::string> familyNames(const std::string& family)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const auto comma = family.find(',', start);
        // For the last piece `comma` is npos; the count is then still at least what remains, and
        // substr cuts it to the end of the text.
        const std::string trimmed = UnicodeText::trimmed(std::string_view(family).substr(start, comma - start));
        names.emplace_back(withoutQuotes(trimmed));
        if (comma == std::string::npos) {
            return names;
        }
        start = comma + 1;
    }
}

// The comparison is exact, so resolve() passes names already in lower case.
bool isOneOf(std::string_view name, std::initializer_list<std::string_view> candidates)
{
    return std::find(candidates.begin(), candidates.end(), name) != candidates.end();
}

// The first roman Anthropic Sans file of the fonts folder by path; none when the folder has none.
std::optional<std::filesystem::path> firstRomanFile(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        files.push_back(entry->path());
    }
    // A listing that broke off is dropped whole, as the first path in order may be among the
    // entries not reached.
    if (error) {
        return std::nullopt;
    }
    // Directories are listed in no particular order; sorting makes the choice the same on each
    // run.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
    for (const auto& file : files) {
        const std::string extension = file.extension().string();
        if (file.filename().string().starts_with("AnthropicSans-Roman")
            && (extension == ".ttf" || extension == ".otf")) {
            return file;
        }
    }
    return std::nullopt;
}

// The caller gets the same empty list whether the archive failed or a prefix found no face, and
// goes on to its next source either way.
std::vector<FontFace> archiveFaces(const Fonts& fonts, const std::filesystem::path& archive,
                                   const std::vector<std::string>& prefixes)
{
    try {
        return HostFontArchive::faces(fonts, archive, prefixes);
    } catch (const std::exception&) {
        // A missing archive or an index that does not parse is only one place less to look.
        return {};
    }
}

} // namespace

// Only a reference to `fonts` is kept, so it must outlive the reader.
HostFontReader::HostFontReader(const Fonts& fonts, std::filesystem::path ownResources)
    : fonts(fonts)
    , ownResources(std::move(ownResources))
{
}

// Antigravity is answered before the location is checked, so it needs no appURL. For the other two
// hosts the stamps are taken on each call, even when the cache then answers.
HostTypography HostFontReader::read(const std::string& bundle, const std::optional<std::filesystem::path>& appURL,
                                    const std::filesystem::path& root, std::optional<HostAppearance> appearance,
                                    bool systemIsDark)
{
    if (bundle == AgentApplicationIds::antigravity) {
        return antigravityTypography();
    }
    const bool codex = bundle == AgentApplicationIds::codex;
    if (!appURL || (!codex && bundle != AgentApplicationIds::claudeDesktop)) {
        return HostTypography::system();
    }
    const std::filesystem::path resources = Paths::bundleResources(*appURL);
    const std::filesystem::path archive = resources / "app.asar";
    const std::filesystem::path config = root / "config.toml";
    const bool dark = appearance ? *appearance == HostAppearance::dark : systemIsDark;

    // The bundle location's own stamp stands for the app's version: an update replaces what it holds.
    const std::string key = appURL->string() + "|" + stamp(*appURL) + "|" + stamp(archive) + "|"
        + stamp(resources / "fonts") + "|" + (codex ? stamp(config) : "") + "|" + (dark ? "dark" : "light");
    if (const auto hit = cached.find(key); hit != cached.end()) {
        return hit->second;
    }
    // The Codex family depends on both the configuration and the theme, which is why the key holds
    // the two.
    const std::optional<std::string> family
        = codex ? CodexFontSetting::read(config, dark) : std::optional<std::string>("Anthropic Sans");
    HostTypography typography = resolve(family, resources, archive, key);
    // Stamps that change leave their old entry behind, and only this clearing removes it. With 13
    // entries held, the next miss empties the map and stores one.
    if (cached.size() >= cacheLimit) {
        cached.clear();
    }
    // A fall back to the system typography is stored too, so a failed search is not repeated until
    // the key changes.
    cached.emplace(key, typography);
    return typography;
}

// Loaded on first use and kept for the reader's lifetime, outside the keyed cache; no stamps are
// taken, so the bundle identifier serves as identity.
const HostTypography& HostFontReader::antigravityTypography()
{
    if (!antigravity) {
        // Set before the file is tried, so a failed load is remembered and not attempted again.
        antigravity = HostTypography::system();
        auto file = BoundedFile::read(ownResources / "AntigravityFonts" / "GoogleSansFlex-UI.ttf", fontSizeLimit);
        if (file.ok()) {
            if (auto face = fonts.face(std::move(file.data))) {
                antigravity = HostTypography {std::string(AgentApplicationIds::antigravity), {std::move(*face)}};
            }
        }
    }
    return *antigravity;
}

// The first name that yields faces wins, and a generic name ends the walk at once. For "OpenAI
// Sans, Inter, sans-serif" the archive is tried, then an installed OpenAI Sans, then an installed
// Inter, and last the system typography.
HostTypography HostFontReader::resolve(const std::optional<std::string>& family, const std::filesystem::path& resources,
                                       const std::filesystem::path& archive, const std::string& identity) const
{
    if (!family || family->empty()) {
        return HostTypography::system();
    }
    for (const std::string& name : familyNames(*family)) {
        const std::string lower = UnicodeText::lowercased(name);
        if (isOneOf(lower, {"-apple-system", "blinkmacsystemfont", "system-ui", "ui-sans-serif", "sans-serif"})) {
            return HostTypography::system();
        }
        // When the host's resources give nothing, the same name still falls through to the
        // installed fonts below.
        if (isOneOf(lower, {"openai sans", "anthropic sans", "anthropic-sans"})) {
            if (auto typography = hostFamily(lower, resources, archive, identity)) {
                return *typography;
            }
        }
        if (isOneOf(lower, {"serif", "ui-serif", "monospace", "ui-monospace"})) {
            if (lower.find("mono") != std::string::npos) {
                return weightedFaces(fonts.monospacedFace(), identity);
            }
            auto serif = fonts.serifFace();
            // Without a serif face the system face takes its place; if that is absent too,
            // weightedFaces() gives the system typography.
            return weightedFaces(serif ? serif : fonts.systemFace(), identity);
        }
        // The lookup gets the name as written, not its lower-case form.
        if (auto installed = fonts.installed(name)) {
            return weightedFaces(installed, identity);
        }
    }
    return HostTypography::system();
}

// The host's own family from its resources: for Anthropic Sans the micro text face of the archive,
// then the first roman file of the fonts folder, then the archive's variable roman face; for OpenAI
// Sans the archive's regular, medium and semibold faces.
std::optional<HostTypography> HostFontReader::hostFamily(const std::string& lowerName,
                                                         const std::filesystem::path& resources,
                                                         const std::filesystem::path& archive,
                                                         const std::string& identity) const
{
    // One test covers both the spaced and the hyphenated spelling that resolve() lets through.
    const bool anthropic = lowerName.find("anthropic") != std::string::npos;
    if (anthropic) {
        auto micro = archiveFaces(fonts, archive, {"AnthropicSansMicro-Text-Variable"});
        if (!micro.empty()) {
            // The app draws this face with discretionary ligatures off and its two stylistic sets on.
            return HostTypography {identity, {micro.front().withFeatures({{"dlig", 0}, {"ss01", 1}, {"ss02", 1}})}};
        }
        // Only the first match is tried, so an unusable file there is not skipped for a later one.
        if (const auto file = firstRomanFile(resources / "fonts")) {
            auto data = BoundedFile::read(*file, fontSizeLimit);
            if (data.ok()) {
                if (auto face = fonts.face(std::move(data.data))) {
                    return HostTypography {identity, {std::move(*face)}};
                }
            }
        }
    }
    // The archive returns one face per prefix, so repeating the variable font's prefix fills all
    // three weight slots from it.
    const std::vector<std::string> prefixes = anthropic
        ? std::vector<std::string>(3, "AnthropicSans-Roman-Variable")
        : std::vector<std::string> {"OpenAISans-Regular", "OpenAISans-Medium", "OpenAISans-Semibold"};
    auto faces = archiveFaces(fonts, archive, prefixes);
    // One missing OpenAI Sans weight leaves the list empty, so a partial set is never used.
    if (faces.empty()) {
        return std::nullopt;
    }
    return HostTypography {identity, std::move(faces)};
}

// The order regular, medium, semibold must stay, because HostTypography::nsFont() picks a face by
// its position.
HostTypography HostFontReader::weightedFaces(const std::optional<FontFace>& face, const std::string& identity) const
{
    if (!face) {
        return HostTypography::system();
    }
    return HostTypography {identity,
                           {face->weighted(FontWeight::regular), face->weighted(FontWeight::medium),
                            face->weighted(FontWeight::semibold)}};
}

} // namespace orvane
