/*
 * Generates made-up session logs as JSON lines, one file per index, in dated folders. The
 * constructor fills two text pools once; write then builds each log in memory through log, which
 * takes most lines from responseItem, whose bodies are cut out of the pools. The random generator
 * and the clock run on across files and calls, so a log's content depends on what was generated
 * before it.
 */
#include "support/CodexHomeWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace orvane::bench {

namespace fs = std::filesystem;

// The fixed seed makes repeated runs draw the same numbers. octaves counts the doublings between
// the two sizes: 1024 to 163840 is a factor of 160, about 7.32.
CodexHomeWriter::CodexHomeWriter(std::size_t smallestItem, std::size_t largestItem)
    : random(20250131)
    , smallestItem(smallestItem)
    , octaves(std::log2(static_cast<double>(largestItem) / static_cast<double>(smallestItem)))
{
    // The words are already escaped for a JSON string, and each backslash starts a two-character
    // escape, which slice relies on.
    const char* const words[] = {"the", "build",          "failed", "with",   "error:", "src/store/UsageStore.cpp:42",
                                 "\\n", "\\\"quoted\\\"", "\\t",    "return", "value;", "{",
                                 "}",   "0x7ffd",         "ok"};
    while (pool.size() < 1 << 20) {
        pool += words[random() % std::size(words)];
        pool += ' ';
    }
    while (base64.size() < 1 << 20) {
        base64 += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[random() % 64];
    }
}

std::uint64_t CodexHomeWriter::write(const fs::path& home, int files, std::size_t fileBytes)
{
    std::uint64_t written = 0;
    for (int index = 0; index < files; ++index) {
        char day[3];
        // Index 28 wraps to folder 01 again; the index in the file name keeps the logs apart.
        std::snprintf(day, sizeof day, "%02d", index % 28 + 1);
        const auto folder = home / "sessions" / "2026" / "01" / day;
        fs::create_directories(folder);
        const std::string text = log(index, fileBytes);
        std::ofstream(folder / ("rollout-" + std::to_string(index) + ".jsonl"), std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        written += text.size();
    }
    return written;
}

std::string CodexHomeWriter::stamp()
{
    // The clock moves on by 1 to 900 ms per stamp; the date is fixed, so the time wraps to 00:00
    // after 24 hours.
    milliseconds += 1 + static_cast<std::int64_t>(random() % 900);
    const std::int64_t seconds = milliseconds / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "2026-01-15T%02d:%02d:%02d.%03dZ", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                  static_cast<int>(milliseconds % 1000));
    return text;
}

std::string_view CodexHomeWriter::slice(const std::string& source, std::size_t size)
{
    size = std::min(size, source.size() / 2);
    // The largest start leaves one spare character after the slice, room for the step forward
    // below when start lands on the second half of an escape.
    std::size_t start = random() % (source.size() - size - 1);
    while (start > 0 && source[start - 1] == '\\') {
        ++start;
    }
    std::string_view text(source.data() + start, size);
    // A backslash left at the end would pair with the text the caller appends and break the JSON
    // string.
    while (!text.empty() && text.back() == '\\') {
        text.remove_suffix(1);
    }
    return text;
}

std::size_t CodexHomeWriter::itemSize()
{
    // step lies in [0, 1), which makes each doubling equally likely: with the default sizes, 0.5
    // gives 1024 * sqrt(160), about 12,950 bytes.
    const double step = static_cast<double>(random() % 1'000'000) / 1'000'000;
    return static_cast<std::size_t>(static_cast<double>(smallestItem) * std::exp2(step * octaves));
}

std::string CodexHomeWriter::responseItem()
{
    // head stops inside the open type string, so each case starts with the type's name and its
    // closing quote.
    const std::string head = R"({"timestamp":")" + stamp() + R"(","type":"response_item","payload":{"type":")";
    switch (random() % 4) {
    case 0:
        return head
            + R"(reasoning","summary":[{"type":"summary_text","text":"**Planning**"}],"content":null,"encrypted_content":")"
            + std::string(slice(base64, itemSize())) + "\"}}\n";
    case 1:
        return head + R"(function_call","name":"exec_command","arguments":"{\"cmd\": \")"
            + std::string(slice(pool, itemSize() / 8)) + R"(\"}","call_id":"call_1"}})" + "\n";
    case 2:
        return head + R"(function_call_output","call_id":"call_1","output":")" + std::string(slice(pool, itemSize()))
            + "\"}}\n";
    default:
        return head + R"(message","role":"assistant","content":[{"type":"output_text","text":")"
            + std::string(slice(pool, itemSize() / 2)) + "\"}]}}\n";
    }
}

std::string CodexHomeWriter::log(int index, std::size_t fileBytes)
{
    const std::string session = "01a28b5c-0000-7000-8000-" + std::to_string(100000000000 + index);
    std::string text = R"({"timestamp":")" + stamp() + R"(","type":"session_meta","payload":{"id":")" + session
        + R"(","cwd":"/home/user/src/app","cli_version":"0.177.3","base_instructions":{"text":")"
        + std::string(slice(pool, 20000)) + "\"}}}\n";
    std::int64_t input = 0;
    std::int64_t output = 0;
    // Of every 40 rounds one opens a turn, four write token counts (9, 19, 29, 39) and 35 write
    // response items. The size is checked between rounds, so a log ends on a whole line and may
    // exceed fileBytes.
    for (int line = 0; text.size() < fileBytes; ++line) {
        if (line % 40 == 0) {
            text += R"({"timestamp":")" + stamp()
                + R"(","type":"event_msg","payload":{"type":"task_started","turn_id":"turn-)" + std::to_string(line)
                + "\"}}\n";
            text += R"({"timestamp":")" + stamp() + R"(","type":"turn_context","payload":{"turn_id":"turn-)"
                + std::to_string(line) + R"(","cwd":"/home/user/src/app","model":"gpt-5-codex"}})" + "\n";
        } else if (line % 10 == 9) {
            const std::int64_t in = 2000 + static_cast<std::int64_t>(random() % 30000);
            const std::int64_t out = 50 + static_cast<std::int64_t>(random() % 2000);
            input += in;
            output += out;
            // Cached and reasoning tokens are shares of input and output, so the total leaves them
            // out: 2000 in and 50 out give 1500 cached, 16 reasoning and 2050 in total.
            const auto counts = [](std::int64_t in, std::int64_t out) {
                return R"({"input_tokens":)" + std::to_string(in) + R"(,"cached_input_tokens":)"
                    + std::to_string(in * 3 / 4) + R"(,"output_tokens":)" + std::to_string(out)
                    + R"(,"reasoning_output_tokens":)" + std::to_string(out / 3) + R"(,"total_tokens":)"
                    + std::to_string(in + out) + "}";
            };
            text += R"({"timestamp":")" + stamp()
                + R"(","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":)"
                + counts(input, output) + R"(,"last_token_usage":)" + counts(in, out)
                + R"(,"model_context_window":258400},"rate_limits":{"primary":{"used_percent":10.0,"window_minutes":300}}}})"
                + "\n";
        } else {
            text += responseItem();
        }
    }
    return text;
}

} // namespace orvane::bench
