#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace orvane::bench {

// Writes Codex homes shaped like real ones: mostly large response items (reasoning with encrypted
// content, tool calls, tool output full of escapes, assistant messages), about one token count in ten
// lines, a long session_meta line at the top of every file.
class CodexHomeWriter
{
public:
    // Response items take sizes from `smallestItem` to `largestItem` bytes, as evenly over the
    // orders of magnitude as real items are.
    explicit CodexHomeWriter(std::size_t smallestItem = 1024, std::size_t largestItem = 160 * 1024);

    // Writes `files` logs of about `fileBytes` each under home/sessions; returns the bytes written.
    std::uint64_t write(const std::filesystem::path& home, int files, std::size_t fileBytes);

private:
    std::mt19937_64 random;
    std::string pool;
    std::string base64;
    std::int64_t milliseconds = 0;
    std::size_t smallestItem;
    double octaves;

    std::string stamp();
    // A slice of escaped text that neither starts nor ends inside an escape.
    std::string_view slice(const std::string& source, std::size_t size);
    std::size_t itemSize();
    std::string responseItem();
    std::string log(int index, std::size_t fileBytes);
};

} // namespace orvane::bench
