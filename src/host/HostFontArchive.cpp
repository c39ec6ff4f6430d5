/*
 * Pulls font faces out of an archive that holds a fixed head, a JSON index of nested folders and
 * then the file data. The index is walked into a flat list of candidate fonts, sorted by path, and
 * for each requested prefix the first match is read and turned into a face. The result is complete
 * or empty: one prefix without a usable font discards the faces already made. Failed system calls
 * and broken JSON throw, while an archive of unexpected shape gives an empty list.
 */
#include "host/HostFontArchive.h"

#include "base/FileDescriptor.h"

#include <fcntl.h>
#include <simdjson.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace orvane::HostFontArchive {
namespace {

class Archive
{
public:
    explicit Archive(const std::filesystem::path& file)
        : descriptor(open(file.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (!descriptor.valid()) {
            throw std::system_error(errno, std::generic_category(), "open " + file.string());
        }
    }
    // Up to `count` bytes from `offset`, fewer only at the end of the file. The buffer keeps
    // `padding` spare bytes beyond what was read.
    std::string read(std::uint64_t offset, std::uint64_t count, std::size_t padding = 0) const
    {
        std::string bytes(static_cast<std::size_t>(count) + padding, '\0');
        std::size_t filled = 0;
        while (filled < count) {
            // pread takes an explicit offset, so reads do not depend on the file position that
            // end() moves. A short read continues where it stopped.
            const ssize_t got = pread(descriptor.get(), bytes.data() + filled, static_cast<std::size_t>(count) - filled,
                                      static_cast<off_t>(offset + filled));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw std::system_error(errno, std::generic_category(), "read archive");
            }
            if (got == 0) {
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled + padding);
        return bytes;
    }

    std::uint64_t end() const
    {
        const off_t size = lseek(descriptor.get(), 0, SEEK_END);
        if (size < 0) {
            throw std::system_error(errno, std::generic_category(), "seek archive");
        }
        return static_cast<std::uint64_t>(size);
    }

private:
    FileDescriptor descriptor;
};

// The bytes 04 01 00 00 give 4 + 1 * 256 = 260. The cast to unsigned char keeps bytes from 0x80 up
// from being sign-extended. The caller must make sure that four bytes exist from `at` on.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t byte = 0; byte < 4; ++byte) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + byte])) << (8 * byte);
    }
    return value;
}

// `object` refers to the document inside the simdjson parser, so an entry is valid only while that
// parser lives and has not parsed anything else.
struct Entry
{
    std::string path;
    simdjson::dom::object object;
};

// The extension is case-sensitive: "Inter.woff2" passes, "Inter.TTF" does not.
bool usableFontName(std::string_view name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string_view extension = name.substr(dot + 1);
    return extension == "ttf" || extension == "otf" || extension == "woff2";
}

bool usableFile(std::string_view name, simdjson::dom::object entry, const std::vector<std::string>& prefixes)
{
    const auto prefix = std::find_if(prefixes.begin(), prefixes.end(),
                                     [&](const std::string& candidate) { return name.starts_with(candidate); });
    if (prefix == prefixes.end() || !usableFontName(name)) {
        return false;
    }
    // A missing or non-boolean "unpacked" counts as false, whereas a "link" of whatever type rules
    // the entry out.
    bool unpacked = false;
    if (entry["unpacked"].get(unpacked) == simdjson::SUCCESS && unpacked) {
        return false;
    }
    return entry["link"].error() == simdjson::NO_SUCH_FIELD;
}

// A folder's "files" must be an object whose every child is an object, or the folder gives nothing.
std::optional<simdjson::dom::object> children(simdjson::dom::object folder)
{
    simdjson::dom::object files;
    if (folder["files"].get(files) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    for (const auto field : files) {
        if (!field.value.is_object()) {
            return std::nullopt;
        }
    }
    return files;
}

// The top folder has depth 0, and the limit bounds the recursion on a deeply nested index.
// Prefixes are tested against the bare file name, while the stored path grows with each folder:
// "assets/", then "assets/Inter.woff2".
void collect(simdjson::dom::object folder, const std::string& path, int depth, const std::vector<std::string>& prefixes,
             std::vector<Entry>& entries)
{
    if (depth > deepestFolder) {
        return;
    }
    const auto files = children(folder);
    if (!files) {
        return;
    }
    for (const auto field : *files) {
        // The unchecked access is allowed because `children` has already refused a folder with a
        // child that is no object.
        const simdjson::dom::object entry = field.value.get_object().value_unsafe();
        const std::string name(field.key);
        if (entry["files"].error() != simdjson::NO_SUCH_FIELD) {
            collect(entry, path + name + "/", depth + 1, prefixes, entries);
        } else if (usableFile(name, entry, prefixes)) {
            entries.push_back({path + name, entry});
        }
    }
}

std::string_view lastComponent(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The index stores offsets as decimal text, and all of it must be a number that fits 64 bits:
// "1024" gives 1024, while "12x" and "-1" give none.
std::optional<std::uint64_t> offsetOf(simdjson::dom::object entry)
{
    std::string_view text;
    if (entry["offset"].get(text) != simdjson::SUCCESS || text.empty()) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// A byte count above 0 and within the font bound; integers arrive here as doubles without loss.
std::optional<std::uint64_t> sizeOf(simdjson::dom::object entry)
{
    double size = 0;
    if (entry["size"].get(size) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    if (!(size > 0 && size <= static_cast<double>(fontSizeLimit)) || size != std::floor(size)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
}

// Both are absolute file positions; the offsets in the index count from `dataStart`.
struct Layout
{
    std::uint64_t dataStart = 0;
    std::uint64_t end = 0;
};

// The entry's face, or none when its place lies outside the data or its bytes are no font.
std::optional<FontFace> faceOf(const Fonts& fonts, const Archive& archive, const Layout& layout,
                               simdjson::dom::object entry)
{
    const auto offset = offsetOf(entry);
    const auto size = sizeOf(entry);
    if (!offset || !size || layout.end < layout.dataStart) {
        return std::nullopt;
    }
    // Comparing with what remains avoids a sum that could wrap. With 900 usable bytes, an offset
    // of 850 and a size of 60, only 50 bytes remain and the entry is refused.
    const std::uint64_t usable = layout.end - layout.dataStart;
    if (*offset > usable || *size > usable - *offset) {
        return std::nullopt;
    }
    std::string bytes = archive.read(layout.dataStart + *offset, *size);
    // The read comes up short if the file shrank after its end was measured.
    if (bytes.size() < *size) {
        return std::nullopt;
    }
    return fonts.face(std::move(bytes));
}

} // namespace

std::vector<FontFace> faces(const Fonts& fonts, const std::filesystem::path& archivePath,
                            const std::vector<std::string>& prefixes)
{
    const Archive archive(archivePath);
    const std::string head = archive.read(0, headSize);
    if (head.size() < headSize) {
        return {};
    }
    const std::uint64_t indexSize = littleEndian(head, 12);
    Layout layout;
    // Widened to 64 bits before the addition, so a value near the 32-bit maximum does not wrap.
    layout.dataStart = std::uint64_t {littleEndian(head, 4)} + 8;
    if (indexSize == 0 || indexSize > indexSizeLimit || layout.dataStart < indexSize + headSize) {
        return {};
    }
    const std::string index = archive.read(headSize, indexSize, simdjson::SIMDJSON_PADDING);
    if (index.size() < indexSize + simdjson::SIMDJSON_PADDING) {
        return {};
    }
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The index was read with spare padding bytes behind it, which lets simdjson parse the buffer
    // in place; `false` tells it not to make a padded copy.
    if (const auto error = parser.parse(index.data(), indexSize, false).get(root); error != simdjson::SUCCESS) {
        throw simdjson::simdjson_error(error);
    }
    simdjson::dom::object top;
    if (root.get(top) != simdjson::SUCCESS) {
        return {};
    }
    layout.end = archive.end();

    std::vector<Entry> entries;
    collect(top, "", 0, prefixes, entries);
    // Sorting decides which file wins when several match a prefix: "a/Inter.woff2" comes before
    // "b/Inter.woff2". Equal paths keep their index order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });

    std::vector<FontFace> result;
    for (const std::string& prefix : prefixes) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& candidate) {
            return lastComponent(candidate.path).starts_with(prefix);
        });
        if (entry == entries.end()) {
            return {};
        }
        auto face = faceOf(fonts, archive, layout, entry->object);
        if (!face) {
            return {};
        }
        result.push_back(std::move(*face));
    }
    return result;
}

} // namespace orvane::HostFontArchive
