/*
 * Runs the font reader against a temporary folder laid out as an app bundle, a Codex configuration
 * and our own resources, and checks which faces each host gets. Tests put an archive, loose fonts
 * or a configuration on disk and then call read. Real fonts are stored under the file names the
 * reader looks for, so the family name in the result tells which file was used. One reader lasts
 * for a whole test, so what an earlier read cached is still there for a later one, while the next
 * test starts with an empty folder and cache.
 */
#include "host/HostFontReader.h"

#include "platform/AgentApplicationIds.h"
#include "platform/linux/FreeTypeFonts.h"
#include "support/AsarWriter.h"
#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using testing::AsarWriter;
using testing::readFile;

// The identifier decides where the reader looks: this one leads to the Codex configuration, the
// next one to the app's own font files.
constexpr const char* codex = "com.openai.codex";
constexpr const char* claude = "com.anthropic.claudefordesktop";

class HostFontReaderTest : public ::testing::Test
{
protected:
    // The family is pasted into the TOML as it stands, so callers bring their own quotes and can
    // also pass a value that is no TOML string. Only the dark theme's table is written, which is
    // why dark is the default; with no host appearance given, this flag alone decides the theme.
    HostTypography readCodex(const std::string& family, bool dark = true)
    {
        folder.write("codex/config.toml", "[desktop.appearanceDarkChromeTheme.fonts]\nui = " + family + "\n");
        return reader.read(codex, app(), folder / "codex", std::nullopt, dark);
    }

    HostTypography readClaude() { return reader.read(claude, app(), folder / "codex", std::nullopt, false); }

    std::filesystem::path app() const { return folder / "App"; }
    // Replaces the whole archive, so fonts packed by an earlier call are gone afterwards.
    void writeArchive(const AsarWriter& writer) const { folder.write("App/resources/app.asar", writer.archive()); }
    // Loose fonts add up over a test, unlike the archive: a file written in one stage still takes
    // part in the next.
    void writeFont(const std::string& name, const std::string& data) const
    {
        folder.write("App/resources/fonts/" + name, data);
    }

    // Keeps order and repeats, because a face's position is its weight slot: an installed family
    // shows up as the same name three times.
    static std::vector<std::string> families(const HostTypography& typography)
    {
        std::vector<std::string> names;
        for (const auto& face : typography.faces) {
            names.push_back(face.family);
        }
        return names;
    }

    static std::vector<std::optional<FontWeight>> weights(const HostTypography& typography)
    {
        std::vector<std::optional<FontWeight>> traits;
        for (const auto& face : typography.faces) {
            traits.push_back(face.weight);
        }
        return traits;
    }

    // Members are initialised in this order and destroyed in reverse. The reader is built from the
    // fonts and the folder, so both must stand before it.
    const FreeTypeFonts fonts;
    const testing::TemporaryFolder folder;
    // Our own resources folder stays empty until a test writes to it, so by default our font
    // cannot be found.
    HostFontReader reader {fonts, folder / "own-resources"};
    const std::string sans = readFile(testing::dejaVuSansFile);
    const std::string mono = readFile(testing::dejaVuMonoFile);
    const std::string serif = readFile(testing::dejaVuSerifFile);
    // This font has a weight axis, which the Claude test needs to see one face serve three
    // weights.
    const std::string inter = readFile(testing::interFile);
};

TEST_F(HostFontReaderTest, ResolvesTheCodexFamilyList)
{
    const struct
    {
        // TOML source with its quotes, not the parsed list. It doubles as the failure message.
        const char* family;
        bool archiveHasOpenAISans;
        // Expected families in slot order; an empty list stands for the system typography.
        std::vector<std::string> families;
    } cases[] = {
        {"'OpenAI Sans'", true, {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}},
        {"\"  openai sans , system-ui\"", true, {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}},
        // Without the app's faces OpenAI Sans is looked for among installed fonts, then the list goes on.
        {"\"'OpenAI Sans', system-ui\"", false, {}},
        {"\"'OpenAI Sans', 'DejaVu Serif'\"", false, {"DejaVu Serif", "DejaVu Serif", "DejaVu Serif"}},
        // A generic system name ends the search wherever it stands.
        {"\"sans-serif, 'OpenAI Sans'\"", true, {}},
        {"\"BlinkMacSystemFont, 'OpenAI Sans'\"", true, {}},
        {"'-apple-system'", true, {}},
        {"'ui-sans-serif'", true, {}},
        {"'DejaVu Sans'", false, {"DejaVu Sans", "DejaVu Sans", "DejaVu Sans"}},
        {"\"No Such Font, \\\"DejaVu Sans Mono\\\"\"",
         false,
         {"DejaVu Sans Mono", "DejaVu Sans Mono", "DejaVu Sans Mono"}},
        // Installed names keep their case.
        {"'dejavu sans'", false, {}},
        {"'No Such Font'", false, {}},
        {"'ui-monospace'", false, {"DejaVu Sans Mono", "DejaVu Sans Mono", "DejaVu Sans Mono"}},
        {"'Serif, DejaVu Sans'", false, {"DejaVu Serif", "DejaVu Serif", "DejaVu Serif"}},
        {"''", true, {}},
        {"unquoted", true, {}},
    };
    // Reader and cache last for the whole loop, so each case relies on its rewritten files giving
    // a new key.
    for (const auto& item : cases) {
        AsarWriter writer;
        writer.add("index.html", "<html></html>");
        if (item.archiveHasOpenAISans) {
            // Three different families stand behind the three weight files, so the expected list
            // also proves the order: regular, then medium, then semibold.
            writer.add("fonts/OpenAISans-Regular.woff2", sans)
                .add("fonts/OpenAISans-Medium.woff2", mono)
                .add("fonts/OpenAISans-Semibold.woff2", serif);
        }
        writeArchive(writer);
        const HostTypography typography = readCodex(item.family);
        EXPECT_EQ(families(typography), item.families) << item.family;
        // Checks both directions: no faces must mean the system typography itself, and a list with
        // faces must carry a key of its own.
        EXPECT_EQ(typography.identity == "system", item.families.empty()) << item.family;
    }
}

TEST_F(HostFontReaderTest, GivesInstalledFontsThreeWeightedFaces)
{
    const HostTypography typography = readCodex("'DejaVu Sans'");
    EXPECT_EQ(weights(typography),
              (std::vector<std::optional<FontWeight>> {FontWeight::regular, FontWeight::medium, FontWeight::semibold}));
    // Only the folder is compared, which leaves open which file of the family was picked.
    EXPECT_EQ(typography.faces.front().file.parent_path(), testing::dejaVuSansFile.parent_path());
}

// Each stage removes or spoils the source that won before, so the order of the writes matters.
TEST_F(HostFontReaderTest, TakesTheClaudeFaceFromTheArchiveOrTheFontsFolder)
{
    // The micro text face comes first, drawn with the app's own feature settings.
    writeArchive(AsarWriter()
                     .add("fonts/AnthropicSansMicro-Text-Variable.ttf", inter)
                     .add("fonts/AnthropicSans-Roman-Variable.ttf", serif));
    writeFont("AnthropicSans-Roman.ttf", sans);
    HostTypography typography = readClaude();
    // Stops the test here if the list is wrong, since front() on an empty vector is undefined.
    ASSERT_EQ(families(typography), (std::vector<std::string> {"Inter"}));
    // Zero switches a feature off and one switches it on, so dlig is off while both stylistic sets
    // are on.
    EXPECT_EQ(typography.faces.front().features,
              (std::vector<FontFace::Feature> {{"dlig", 0}, {"ss01", 1}, {"ss02", 1}}));

    // Then the first roman file of the fonts folder.
    writeArchive(AsarWriter().add("fonts/AnthropicSans-Roman-Variable.ttf", inter));
    typography = readClaude();
    EXPECT_EQ(families(typography), (std::vector<std::string> {"DejaVu Sans"}));
    EXPECT_TRUE(typography.faces.front().features.empty());

    // Only the first is tried: an italic that sorts before it and is no font sends the search on to
    // the archive's variable face, the same face for all three weights.
    writeFont("AnthropicSans-Roman-Italic.ttf", "not a font");
    typography = readClaude();
    EXPECT_EQ(families(typography), (std::vector<std::string> {"Inter", "Inter", "Inter"}));
    // With the same face in every slot, the weight can only come from the axis: semibold sets wght
    // to 600.
    EXPECT_EQ(typography.nsFont(12, FontWeight::semibold).variations,
              (std::vector<FontDescription::Variation> {{"wght", 600}}));

    // Nothing usable anywhere: no installed font is named Anthropic Sans either.
    writeArchive(AsarWriter().add("index.html", "<html></html>"));
    // The broken italic still sorts first, so the good roman file beside it is not reached.
    EXPECT_EQ(readClaude(), HostTypography::system());
}

TEST_F(HostFontReaderTest, TheFontsFolderTakesOnlyTrueTypeAndOpenTypeFiles)
{
    writeArchive(AsarWriter().add("index.html", "<html></html>"));
    // All three hold valid font data, so only the extension can rule them out: upper case, another
    // format, none at all.
    for (const char* name : {"AnthropicSans-Roman.TTF", "AnthropicSans-Roman.woff2", "AnthropicSans-Roman"}) {
        writeFont(name, sans);
    }
    EXPECT_EQ(readClaude(), HostTypography::system());
    // The earlier system result must not be served again: a new file in the fonts folder has to
    // change the key.
    writeFont("AnthropicSans-Roman.otf", mono);
    EXPECT_EQ(families(readClaude()), (std::vector<std::string> {"DejaVu Sans Mono"}));
}

TEST_F(HostFontReaderTest, KeysTheCacheOnFileStampsAndTheTheme)
{
    writeArchive(AsarWriter().add("index.html", "<html></html>"));
    folder.write("codex/config.toml",
                 "[desktop.appearanceDarkChromeTheme.fonts]\nui = 'DejaVu Sans'\n"
                 "[desktop.appearanceLightChromeTheme.fonts]\nui = 'DejaVu Serif'\n");
    // Unlike readCodex this leaves the configuration alone, so the two theme inputs can vary over
    // the same files.
    const auto read = [&](std::optional<HostAppearance> appearance, bool systemIsDark) {
        return reader.read(codex, app(), folder / "codex", appearance, systemIsDark);
    };
    const HostTypography dark = read(std::nullopt, true);

    std::vector<std::string> parts;
    std::string_view key = dark.identity;
    // Cuts the key at each bar; what follows the last one is added after the loop, so five bars
    // give six parts. This holds as long as the temporary folder's path has no bar in it.
    for (auto bar = key.find('|'); bar != std::string_view::npos; bar = key.find('|')) {
        parts.emplace_back(key.substr(0, bar));
        key.remove_prefix(bar + 1);
    }
    parts.emplace_back(key);
    ASSERT_EQ(parts.size(), 6U) << dark.identity;
    EXPECT_EQ(parts[0], app().string());
    const auto archiveSize = std::filesystem::file_size(app() / "resources/app.asar");
    // Only the end of the stamp is pinned, the file size after a colon.
    EXPECT_TRUE(parts[2].ends_with(":" + std::to_string(archiveSize))) << parts[2];
    // An absent source has a word of its own in the key, so its later arrival gives a different
    // key.
    EXPECT_EQ(parts[3], "missing");
    const auto configSize = std::filesystem::file_size(folder / "codex/config.toml");
    EXPECT_TRUE(parts[4].ends_with(":" + std::to_string(configSize))) << parts[4];
    EXPECT_EQ(parts[5], "dark");

    // The host's own theme wins over the system's; flipping it gives a second key.
    EXPECT_EQ(read(HostAppearance::dark, false).identity, dark.identity);
    const HostTypography light = read(HostAppearance::light, true);
    EXPECT_TRUE(light.identity.ends_with("|light")) << light.identity;
    EXPECT_EQ(families(light).front(), "DejaVu Serif");
    EXPECT_EQ(families(read(std::nullopt, true)).front(), "DejaVu Sans");
    // Four reads but two keys: dark three times, light once.
    EXPECT_EQ(reader.cachedCount(), 2U);

    // A changed configuration is a new key; nothing else invalidates the cache.
    folder.write("codex/config.toml", "[desktop.appearanceDarkChromeTheme.fonts]\nui = 'DejaVu Sans Mono'\n");
    const HostTypography changed = read(std::nullopt, true);
    EXPECT_NE(changed.identity, dark.identity);
    EXPECT_EQ(families(changed).front(), "DejaVu Sans Mono");
    // The entry made from the old configuration stays, so the count grows from two to three.
    EXPECT_EQ(reader.cachedCount(), 3U);

    // The Claude desktop app's key leaves the Codex configuration out.
    writeFont("AnthropicSans-Roman.ttf", sans);
    const HostTypography claudeLight = reader.read(claude, app(), folder / "codex", HostAppearance::light, true);
    // The empty part between the two bars is where a Codex key has the configuration's stamp.
    EXPECT_TRUE(claudeLight.identity.ends_with("||light")) << claudeLight.identity;
}

TEST_F(HostFontReaderTest, EmptiesTheCacheBeforeItHoldsFourteenTypographies)
{
    for (int index = 1; index <= 14; ++index) {
        // None of these app folders exist. The path alone makes each key new, and a result for an
        // app without any files is cached as well.
        reader.read(claude, folder / ("App" + std::to_string(index)), folder / "codex", std::nullopt, false);
        // The fourteenth read finds thirteen entries, drops them all and stores its own, so the
        // count falls to 1.
        EXPECT_EQ(reader.cachedCount(), index <= 13 ? static_cast<std::size_t>(index) : 1U) << index;
    }
}

TEST_F(HostFontReaderTest, OtherHostsGetTheSystemTypographyUncached)
{
    // A usable font is in place, so the system typography below cannot be put down to missing
    // files.
    writeArchive(AsarWriter().add("fonts/AnthropicSans-Roman-Variable.ttf", inter));
    EXPECT_EQ(reader.read("com.microsoft.VSCode", app(), folder / "codex", std::nullopt, false),
              HostTypography::system());
    EXPECT_EQ(reader.read(claude, std::nullopt, folder / "codex", std::nullopt, false), HostTypography::system());
    EXPECT_EQ(reader.cachedCount(), 0U);
}

TEST_F(HostFontReaderTest, AntigravityUsesOurOwnFontOnceRead)
{
    const std::string antigravity(AgentApplicationIds::antigravity);
    const auto font = folder / "own-resources/AntigravityFonts/GoogleSansFlex-UI.ttf";
    {
        // A separate reader takes the failed attempt. The fixture's reader would remember it and
        // fail the checks further down.
        HostFontReader withoutFont(fonts, folder / "own-resources");
        EXPECT_EQ(withoutFont.read(antigravity, app(), folder.path(), std::nullopt, true), HostTypography::system());
        // The failure is kept for the reader's life too.
        folder.write("own-resources/AntigravityFonts/GoogleSansFlex-UI.ttf", inter);
        EXPECT_EQ(withoutFont.read(antigravity, std::nullopt, folder.path(), std::nullopt, true),
                  HostTypography::system());
    }

    const HostTypography typography = reader.read(antigravity, std::nullopt, folder.path(), std::nullopt, true);
    // The identity is the bare host identifier, without the stamps that make up the other hosts'
    // keys.
    EXPECT_EQ(typography.identity, antigravity);
    EXPECT_EQ(families(typography), (std::vector<std::string> {"Inter"}));
    std::filesystem::remove(font);
    // The file is gone, so this answer must come from what the first read kept.
    EXPECT_EQ(families(reader.read(antigravity, std::nullopt, folder.path(), std::nullopt, true)),
              (std::vector<std::string> {"Inter"}));
    // Our own font is held apart from the counted cache, so emptying that cache does not touch it.
    EXPECT_EQ(reader.cachedCount(), 0U);

    std::string oversized = inter;
    // Zeros follow a real font up to one byte over 12 MiB (12,582,912 bytes), so it is the size
    // that gets it refused.
    oversized.resize(12 * 1024 * 1024 + 1, '\0');
    for (const std::string& data : {oversized, std::string("not a font")}) {
        folder.write("own-resources/AntigravityFonts/GoogleSansFlex-UI.ttf", data);
        // A new reader for each round, since the first outcome is kept for a reader's life.
        HostFontReader unusable(fonts, folder / "own-resources");
        EXPECT_EQ(unusable.read(antigravity, std::nullopt, folder.path(), std::nullopt, true),
                  HostTypography::system());
    }
}

} // namespace
} // namespace orvane
