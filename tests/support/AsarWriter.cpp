/*
 * Grows a JSON index and a data string side by side in add(), and joins them behind a head of four
 * little-endian numbers in archive(). Each offset counts from the start of the data, not of the
 * archive, so the index stays right whatever its own length turns out to be.
 */
#include "support/AsarWriter.h"

namespace orvane::testing {
namespace {

void appendLittleEndian(std::string& bytes, std::uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte) {
        bytes.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
    }
}

} // namespace

AsarWriter& AsarWriter::add(const std::string& path, const std::string& contents, nlohmann::ordered_json entry)
{
    nlohmann::ordered_json* folder = &root;
    std::size_t start = 0;
    // Missing folders are made on the way: for "a/b.txt" the loop ends with folder at "a" and
    // start at 2, and the rest names the file.
    for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        auto& child = (*folder)["files"][path.substr(start, slash - start)];
        if (!child.contains("files")) {
            child["files"] = nlohmann::ordered_json::object();
        }
        folder = &child;
        start = slash + 1;
    }
    // The offset is text, the size a number. It is the data's length so far, so the contents must
    // be appended after this.
    nlohmann::ordered_json written = {{"size", contents.size()}, {"offset", std::to_string(data.size())}};
    for (auto& [key, value] : entry.items()) {
        written[key] = value;
    }
    (*folder)["files"][path.substr(start)] = written;
    data += contents;
    return *this;
}

std::string AsarWriter::index() const
{
    return root.dump();
}

std::string AsarWriter::archive() const
{
    return pack(index(), data);
}

std::string AsarWriter::head(std::uint32_t headerSize, std::uint32_t indexLength)
{
    std::string bytes;
    appendLittleEndian(bytes, 4);
    appendLittleEndian(bytes, headerSize);
    appendLittleEndian(bytes, headerSize - 4);
    appendLittleEndian(bytes, indexLength);
    return bytes;
}

std::string AsarWriter::pack(const std::string& index, const std::string& data)
{
    const auto length = static_cast<std::uint32_t>(index.size());
    // Rounds up to a multiple of four: 5 becomes 8 and 8 stays. The header size then adds the
    // head's last two numbers, so an index of 5 bytes gives 16.
    const std::uint32_t padded = (length + 3) / 4 * 4;
    std::string bytes = head(padded + 8, length) + index;
    bytes.resize(bytes.size() + (padded - length), '\0');
    return bytes + data;
}

} // namespace orvane::testing
