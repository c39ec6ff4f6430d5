/*
 * Archives are built in memory, written to app.asar in a temporary folder and searched for fonts
 * whose file names start with given prefixes. The tests go from the choice among files, through
 * folder depth and the offsets and sizes of entries, to the head and the JSON index. If a prefix
 * has no usable file, or the head does not fit the file, the list is empty rather than partial. A
 * missing archive or an index that does not parse throws instead.
 */
#include "host/HostFontArchive.h"

#include "platform/linux/FreeTypeFonts.h"
#include "support/AsarWriter.h"
#include "support/TemporaryFolder.h"
#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <simdjson.h>

namespace orvane {
namespace {

using nlohmann::ordered_json;
using testing::AsarWriter;
using testing::readFile;

// The order counts: faces are expected in the order of this list, whatever their order in the
// archive.
const std::vector<std::string> openAISans {"OpenAISans-Regular", "OpenAISans-Medium", "OpenAISans-Semibold"};

class HostFontArchiveTest : public ::testing::Test
{
protected:
    std::vector<FontFace> faces(const std::string& archive, const std::vector<std::string>& prefixes)
    {
        return HostFontArchive::faces(fonts, folder.write("app.asar", archive), prefixes);
    }

    // The families of the faces found, in order.
    std::vector<std::string> families(const std::string& archive, const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> names;
        for (const auto& face : faces(archive, prefixes)) {
            names.push_back(face.family);
        }
        return names;
    }

    const FreeTypeFonts fonts;
    const testing::TemporaryFolder folder;
    // Three fonts with different family names, stored under OpenAISans file names, so that the
    // family found tells which entry was picked.
    const std::string sans = readFile(testing::dejaVuSansFile);
    const std::string mono = readFile(testing::dejaVuMonoFile);
    const std::string serif = readFile(testing::dejaVuSerifFile);
};

TEST_F(HostFontArchiveTest, GivesOneFacePerPrefixInTheirOrder)
{
    AsarWriter writer;
    // The files go in as Semibold, Regular, Medium, so the expected Sans, Mono, Serif can only
    // come from the order of the prefixes.
    writer.add("index.html", "<html></html>")
        .add("assets/fonts/OpenAISans-Semibold.woff2", serif)
        .add("assets/fonts/OpenAISans-Regular.ttf", sans)
        .add("assets/fonts/OpenAISans-Medium.otf", mono);
    EXPECT_EQ(families(writer.archive(), openAISans),
              (std::vector<std::string> {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}));
    EXPECT_EQ(families(writer.archive(), {"OpenAISans-Medium", "OpenAISans-Medium"}),
              (std::vector<std::string> {"DejaVu Sans Mono", "DejaVu Sans Mono"}));

    const auto found = faces(writer.archive(), {"OpenAISans-Regular"});
    ASSERT_EQ(found.size(), 1U);
    // The face holds exactly the bytes of its own entry, with nothing from the neighbouring files.
    EXPECT_EQ(*found.front().data, sans);
}

TEST_F(HostFontArchiveTest, EveryPrefixMustFindAUsableFile)
{
    // Regular and Medium are usable in each case and only Semibold fails, yet nothing is returned:
    // one prefix without a face cancels the others.
    const struct
    {
        const char* what;
        std::string archive;
    } cases[] = {
        {"no semibold",
         AsarWriter().add("fonts/OpenAISans-Regular.ttf", sans).add("fonts/OpenAISans-Medium.ttf", mono).archive()},
        {"semibold unpacked",
         AsarWriter()
             .add("fonts/OpenAISans-Regular.ttf", sans)
             .add("fonts/OpenAISans-Medium.ttf", mono)
             .add("fonts/OpenAISans-Semibold.ttf", serif, {{"unpacked", true}})
             .archive()},
        {"semibold a link",
         AsarWriter()
             .add("fonts/OpenAISans-Regular.ttf", sans)
             .add("fonts/OpenAISans-Medium.ttf", mono)
             .add("fonts/OpenAISans-Semibold.ttf", serif, {{"link", "fonts/OpenAISans-Regular.ttf"}})
             .archive()},
        {"extensions are case-sensitive",
         AsarWriter()
             .add("fonts/OpenAISans-Regular.ttf", sans)
             .add("fonts/OpenAISans-Medium.ttf", mono)
             .add("fonts/OpenAISans-Semibold.TTF", serif)
             .add("fonts/OpenAISans-Semibold.woff", serif)
             .add("fonts/OpenAISans-Semibold", serif)
             .archive()},
        {"semibold is no font",
         AsarWriter()
             .add("fonts/OpenAISans-Regular.ttf", sans)
             .add("fonts/OpenAISans-Medium.ttf", mono)
             .add("fonts/OpenAISans-Semibold.ttf", "<svg/>")
             .archive()},
    };
    for (const auto& item : cases) {
        EXPECT_TRUE(faces(item.archive, openAISans).empty()) << item.what;
    }
}

TEST_F(HostFontArchiveTest, TheSmallestPathWinsAndUnusableFilesGiveWay)
{
    AsarWriter writer;
    // Paths compare as text. "a/OpenAISans-Regular-Old.ttf" comes before
    // "a/OpenAISans-Regular.ttf" because a hyphen sorts before a dot, so Regular gets the mono
    // font, and the file below z loses although it was added first. For Medium, the unpacked file
    // below 0 and the link below 1 are passed over, and the one below 2 is taken.
    writer.add("z/OpenAISans-Regular.ttf", serif)
        .add("a/OpenAISans-Regular-Old.ttf", mono)
        .add("a/OpenAISans-Regular.ttf", sans)
        .add("0/OpenAISans-Medium.ttf", sans, {{"unpacked", true}})
        .add("1/OpenAISans-Medium.ttf", sans, {{"link", "elsewhere"}})
        .add("2/OpenAISans-Medium.ttf", mono)
        // "unpacked" must be the value true to count.
        .add("OpenAISans-Semibold.ttf", serif, {{"unpacked", "true"}});
    EXPECT_EQ(families(writer.archive(), openAISans),
              (std::vector<std::string> {"DejaVu Sans Mono", "DejaVu Sans Mono", "DejaVu Serif"}));
}

// A font file below `folders` nested folders.
std::string nested(int folders, const std::string& font)
{
    // Two folders, for example, give the path d1/d2/OpenAISans-Regular.ttf.
    std::string path;
    for (int level = 1; level <= folders; ++level) {
        path += "d" + std::to_string(level) + "/";
    }
    return AsarWriter().add(path + "OpenAISans-Regular.ttf", font).archive();
}

TEST_F(HostFontArchiveTest, SearchesFoldersDownToDepthThirtyOne)
{
    EXPECT_EQ(faces(nested(31, sans), {"OpenAISans-Regular"}).size(), 1U);
    // A file below the 32nd folder counts as absent: the prefix finds nothing and the list is
    // empty, without an exception.
    EXPECT_TRUE(faces(nested(32, sans), {"OpenAISans-Regular"}).empty());
    EXPECT_TRUE(faces(nested(40, sans), {"OpenAISans-Regular"}).empty());
}

TEST_F(HostFontArchiveTest, EntriesMustLieWhollyInsideTheData)
{
    // With the sixteen bytes of app.js in front, the data is length + 16 bytes long. A font of
    // length bytes may therefore start at 16 at the latest; from 17 it would end at length + 17,
    // one byte too far.
    const auto length = static_cast<std::int64_t>(sans.size());
    const auto limit = static_cast<std::int64_t>(HostFontArchive::fontSizeLimit);
    const struct
    {
        // Offsets must be decimal text and sizes whole numbers; the swapped forms are refused.
        // 18446744073709551615 is the largest unsigned 64-bit value: adding length to it would
        // wrap round to length - 1, which looks like a place inside the data, so a check on the
        // plain sum would let it through.
        const char* what;
        ordered_json entry;
        bool found;
    } cases[] = {
        {"as written", {}, true},
        {"ends at the end", {{"offset", "16"}, {"size", length}}, true},
        {"a whole size written as a real", {{"size", static_cast<double>(length)}}, true},
        {"one byte past the end", {{"offset", "17"}, {"size", length}}, false},
        {"offset past the end", {{"offset", std::to_string(length + 17)}, {"size", 1}}, false},
        {"offset far past the end", {{"offset", "18446744073709551615"}, {"size", length}}, false},
        {"size past the end", {{"size", length + 17}}, false},
        {"size zero", {{"size", 0}}, false},
        {"size negative", {{"size", -1}}, false},
        {"size over the font bound", {{"size", limit + 1}}, false},
        {"size as text", {{"size", std::to_string(length)}}, false},
        {"size not whole", {{"size", 1.5}}, false},
        {"offset as a number", {{"offset", 16}}, false},
        {"offset with a sign", {{"offset", "+16"}}, false},
        {"offset negative", {{"offset", "-16"}}, false},
        {"offset not decimal", {{"offset", "0x10"}}, false},
        {"offset empty", {{"offset", ""}}, false},
        {"offset beyond 64 bits", {{"offset", "99999999999999999999"}}, false},
    };
    for (const auto& item : cases) {
        // Sixteen bytes of other data come first.
        AsarWriter writer;
        writer.add("app.js", std::string(16, ';')).add("OpenAISans-Regular.ttf", sans, item.entry);
        EXPECT_EQ(faces(writer.archive(), {"OpenAISans-Regular"}).size(), item.found ? 1U : 0U) << item.what;
    }
}

TEST_F(HostFontArchiveTest, ReadsFontsUpToTwelveMebibytes)
{
    // FreeType ignores what follows a font's tables, so padding makes a font of any size.
    std::string large = sans;
    large.resize(HostFontArchive::fontSizeLimit, '\0');
    EXPECT_EQ(faces(AsarWriter().add("OpenAISans-Regular.ttf", large).archive(), {"OpenAISans-Regular"}).size(), 1U);
    // One byte more is refused for its size alone, since the same font with the same kind of
    // padding has just loaded.
    large.push_back('\0');
    EXPECT_TRUE(faces(AsarWriter().add("OpenAISans-Regular.ttf", large).archive(), {"OpenAISans-Regular"}).empty());
}

TEST_F(HostFontArchiveTest, RejectsHeadsThatDoNotHoldTheIndex)
{
    const std::string index = AsarWriter().add("OpenAISans-Regular.ttf", sans).index();
    // Heads are built from this length to contradict the index. The header has to cover the index
    // and eight bytes more, so a header of length + 7 is one byte short, and one of length + 8 +
    // 1000000 puts the start of the data beyond the end of the file.
    const auto length = static_cast<std::uint32_t>(index.size());
    const std::string good = AsarWriter().add("OpenAISans-Regular.ttf", sans).archive();
    const struct
    {
        const char* what;
        std::string archive;
    } cases[] = {
        {"empty", ""},
        {"a head of 15 bytes", good.substr(0, 15)},
        {"only the head", good.substr(0, 16)},
        {"index length zero", AsarWriter::head(length + 8, 0) + index},
        {"index length over 24 MiB", AsarWriter::head(24 * 1024 * 1024 + 9, 24 * 1024 * 1024 + 1) + index},
        {"index longer than the header", AsarWriter::head(length + 7, length) + index + sans},
        {"index cut short", good.substr(0, 16 + length - 1)},
        {"data start past the end", AsarWriter::head(length + 8 + 1000000, length) + index},
        {"index is no object", AsarWriter::pack("[{\"files\": {}}]", "")},
        {"root without files", AsarWriter::pack("{\"file\": {}}", "")},
        {"files holding a non-object",
         AsarWriter::pack("{\"files\": {\"OpenAISans-Regular.ttf\": {\"offset\": \"0\", \"size\": 10}, \"x\": 1}}",
                          sans)},
    };
    for (const auto& item : cases) {
        EXPECT_TRUE(faces(item.archive, {"OpenAISans-Regular"}).empty()) << item.what;
    }
}

TEST_F(HostFontArchiveTest, ReadsAnIndexOfUpToTwentyFourMebibytes)
{
    AsarWriter writer;
    writer.add("OpenAISans-Regular.ttf", sans);
    std::string index = writer.index();
    // Trailing white space is still JSON; it makes an index of exactly the bound.
    index.resize(HostFontArchive::indexSizeLimit, ' ');
    EXPECT_EQ(faces(AsarWriter::pack(index, sans), {"OpenAISans-Regular"}).size(), 1U);
    // The added blank leaves the JSON valid, so the empty list comes from the bound and not from
    // the parser, whose errors would be thrown.
    index.push_back(' ');
    EXPECT_TRUE(faces(AsarWriter::pack(index, sans), {"OpenAISans-Regular"}).empty());
}

TEST_F(HostFontArchiveTest, PassesOnTheFileSystemsAndTheParsersErrors)
{
    // This calls the archive reader directly, because the fixture's helper would create the file
    // first.
    EXPECT_THROW(HostFontArchive::faces(fonts, folder / "missing.asar", {"OpenAISans-Regular"}), std::system_error);
    EXPECT_THROW(faces(AsarWriter::pack("{\"files\": ", sans), {"OpenAISans-Regular"}), simdjson::simdjson_error);
    // Deeper than the parser goes: refused as a parse error, not followed down.
    std::string deep;
    // Each round opens two objects, so 5000 rounds nest 10000 deep, and the 10000 braces added
    // below close them again. The text is thus complete JSON, and its depth is what the parser
    // objects to: simdjson stops at 1024 levels by default.
    for (int level = 0; level < 5000; ++level) {
        deep += "{\"files\":{\"d\":";
    }
    deep += "{}" + std::string(10000, '}');
    EXPECT_THROW(faces(AsarWriter::pack(deep, sans), {"OpenAISans-Regular"}), simdjson::simdjson_error);
}

} // namespace
} // namespace orvane
