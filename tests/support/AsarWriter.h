#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orvane::testing {

// Packs files into the resource archive that Electron apps ship: a 16-byte head, the JSON index,
// then the files' data. Entries can be given wrong offsets, sizes or flags to make broken archives.
class AsarWriter
{
public:
    // A file at a "/"-separated path; members of `entry` replace or join the written "offset" and
    // "size" (for example {"unpacked": true} or {"size": 0}).
    AsarWriter& add(const std::string& path, const std::string& data, nlohmann::ordered_json entry = {});

    // The index as written: folders nest as {"files": {name: entry}}.
    std::string index() const;
    std::string archive() const;

    // A head naming a header size and an index length, for heads that lie.
    static std::string head(std::uint32_t headerSize, std::uint32_t indexLength);
    // The head, the index padded to four bytes as the real packer does, and the data.
    static std::string pack(const std::string& index, const std::string& data);

private:
    nlohmann::ordered_json root = {{"files", nlohmann::ordered_json::object()}};
    std::string data;
};

} // namespace orvane::testing
