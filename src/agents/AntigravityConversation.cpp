/*
 * Turns the protocol-buffer blobs of a conversation database into maps keyed by step index, and
 * describes files by a text stamp. readAntigravityRows delivers the rows, an AntigravityWire
 * cursor walks each blob, and nested messages get a cursor of their own. The walks share one rule:
 * wanted fields are read, others are skipped, and whatever cannot be read ends the walk but keeps
 * what was gathered before it. Values that depend on several fields are put together after the
 * walk, so the fields may come in any order.
 */
#include "agents/AntigravityConversation.h"

#include "agents/AntigravityRows.h"
#include "agents/AntigravityWire.h"

#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <optional>
#include <string_view>

namespace orvane {
namespace {

constexpr int varintType = 0;
constexpr int lengthType = 2;

constexpr std::uint64_t earliestSeconds = 946684800; // 2000-01-01
constexpr std::uint64_t latestSeconds = 4102444800; // 2100-01-01, excluded
constexpr std::uint64_t maximumNanoseconds = 999999999;
constexpr double shortestStep = 0.15;
constexpr double longestStep = 3600;
constexpr std::uint64_t largestStepIndex = 2147483647;
constexpr std::size_t longestModelName = 240;

// The length limits in both queries keep oversized blobs from reaching the decoder at all.
const std::string timingsQuery = "SELECT idx,metadata FROM steps WHERE step_type=15 AND length(metadata)<=65536";
// The order decides which model wins: addGeneration overwrites, so a step named by several
// generations keeps the model of the highest idx.
const std::string modelsQuery = "SELECT data FROM gen_metadata WHERE length(data)<=2097152 ORDER BY idx";

std::optional<double> antigravityTimestamp(std::string_view bytes)
{
    AntigravityWire wire(bytes);
    std::optional<std::uint64_t> seconds;
    std::uint64_t nanoseconds = 0;
    while (const auto key = wire.key()) {
        // The wire type is tested along with the number, so a field 1 or 2 of another type is
        // skipped rather than misread as a varint.
        if ((key->field == 1 || key->field == 2) && key->wireType == varintType) {
            const auto value = wire.varint();
            if (!value) {
                break;
            }
            if (key->field == 1) {
                seconds = value;
            } else {
                nanoseconds = *value;
            }
        } else if (!wire.skip(key->wireType)) {
            break;
        }
    }
    // Seconds are required, while absent nanoseconds count as 0. Seconds of 1700000000 with
    // nanoseconds of 500000000 give 1700000000.5.
    if (!seconds || *seconds < earliestSeconds || *seconds >= latestSeconds || nanoseconds > maximumNanoseconds) {
        return std::nullopt;
    }
    return static_cast<double>(*seconds) + static_cast<double>(nanoseconds) / 1e9;
}

std::optional<AntigravityStepTiming> stepTiming(std::string_view metadata)
{
    AntigravityWire wire(metadata);
    std::optional<double> start;
    std::optional<double> end;
    while (const auto key = wire.key()) {
        // Field 1 is the start and field 7 the end. If one is repeated the last one counts, even
        // when its timestamp is invalid and so clears the earlier value.
        if ((key->field == 1 || key->field == 7) && key->wireType == lengthType) {
            const auto payload = wire.lengthDelimited();
            if (!payload) {
                break;
            }
            (key->field == 1 ? start : end) = antigravityTimestamp(*payload);
        } else if (!wire.skip(key->wireType)) {
            break;
        }
    }
    if (!start || !end) {
        return std::nullopt;
    }
    const double duration = *end - *start;
    // A step of exactly 0.15 seconds is kept and one of exactly 3600 is dropped. An end before the
    // start gives a negative duration, which the lower bound also rejects.
    if (duration < shortestStep || duration >= longestStep) {
        return std::nullopt;
    }
    return AntigravityStepTiming {*start, duration};
}

// Valid UTF-8, trimmed of white space and line breaks, non-empty and free of control and format
// characters; none otherwise.
std::optional<std::string> modelNameCandidate(std::string_view bytes)
{
    // The limit counts bytes before trimming, so surrounding white space uses it up too. It also
    // ensures that the length fits the int32_t that ICU's macro works with.
    if (bytes.empty() || bytes.size() > longestModelName) {
        return std::nullopt;
    }
    struct Character
    {
        int32_t start;
        int32_t end;
        UChar32 value;
    };
    std::vector<Character> characters;
    const auto* text = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t index = 0; index < length;) {
        const int32_t start = index;
        UChar32 value = 0;
        // U8_NEXT moves index past the character it decodes and sets a negative value for
        // malformed UTF-8, so one bad sequence rejects the whole name.
        U8_NEXT(text, index, length, value);
        if (value < 0) {
            return std::nullopt;
        }
        characters.push_back({start, index, value});
    }
    auto first = characters.begin();
    auto last = characters.end();
    while (first != last && u_isUWhiteSpace(first->value)) {
        ++first;
    }
    while (last != first && u_isUWhiteSpace((last - 1)->value)) {
        --last;
    }
    if (first == last) {
        return std::nullopt;
    }
    // Only what is left after trimming is tested: a line break at either end is already gone,
    // while one inside the name is a control character and rejects it.
    for (auto character = first; character != last; ++character) {
        const auto category = u_charType(character->value);
        if (category == U_CONTROL_CHAR || category == U_FORMAT_CHAR) {
            return std::nullopt;
        }
    }
    // The offsets count bytes of the original text. For " ab " the start is 1 and the last kept
    // character ends at 3, so two bytes are copied from position 1.
    const auto start = static_cast<std::size_t>(first->start);
    return std::string(bytes.substr(start, static_cast<std::size_t>((last - 1)->end) - start));
}

std::optional<std::string> antigravityModelName(std::string_view bytes)
{
    AntigravityWire wire(bytes);
    std::optional<std::string> preferred;
    std::optional<std::string> fallback;
    while (const auto key = wire.key()) {
        if ((key->field == 21 || key->field == 19) && key->wireType == lengthType) {
            const auto payload = wire.lengthDelimited();
            if (!payload) {
                break;
            }
            // An unusable name is ignored and leaves an earlier usable one in place. Field 21 wins
            // over field 19 whichever comes first, because the choice is made after the walk.
            if (auto candidate = modelNameCandidate(*payload)) {
                (key->field == 21 ? preferred : fallback) = std::move(candidate);
            }
        } else if (!wire.skip(key->wireType)) {
            break;
        }
    }
    return preferred ? preferred : fallback;
}

// Packed step indices: each one counts until the first unreadable or too large value.
void appendPacked(std::string_view bytes, std::vector<std::int64_t>& steps)
{
    AntigravityWire packed(bytes);
    while (!packed.atEnd()) {
        const auto value = packed.varint();
        if (!value || *value > largestStepIndex) {
            return;
        }
        steps.push_back(static_cast<std::int64_t>(*value));
    }
}

void addGeneration(std::string_view metadata, std::map<std::int64_t, std::string>& models)
{
    AntigravityWire wire(metadata);
    std::optional<std::string> name;
    std::vector<std::int64_t> steps;
    while (const auto key = wire.key()) {
        if (key->field == 1 && key->wireType == lengthType) {
            const auto payload = wire.lengthDelimited();
            if (!payload) {
                break;
            }
            // A repeated field 1 replaces the name, even with none if the later message holds no
            // usable one.
            name = antigravityModelName(*payload);
        } else if (key->field == 2 && key->wireType == varintType) {
            // Protocol buffers allow a repeated number as single varints or as one packed run, so
            // field 2 is accepted in both forms and both add to the same list.
            const auto value = wire.varint();
            if (!value) {
                break;
            }
            // A single index that is too large is dropped and the walk goes on, whereas in a
            // packed run it ends that run.
            if (*value <= largestStepIndex) {
                steps.push_back(static_cast<std::int64_t>(*value));
            }
        } else if (key->field == 2 && key->wireType == lengthType) {
            const auto payload = wire.lengthDelimited();
            if (!payload) {
                break;
            }
            appendPacked(*payload, steps);
        } else if (!wire.skip(key->wireType)) {
            break;
        }
    }
    // The name is applied only now because the step indices may come before it in the message.
    // Without a name the steps are left as earlier generations set them.
    if (name) {
        for (const auto step : steps) {
            models[step] = *name;
        }
    }
}

std::string shortestDecimal(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // and the fixed format rules out an exponent: 1700000000.5 stays so, and 3 becomes "3.0"
    // below.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, written.ptr);
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string stampPart(const std::filesystem::path& file)
{
    struct stat info
    {
    };
    if (lstat(file.c_str(), &info) != 0) {
        return "-";
    }
    const double modified = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    // Inode 42, size 1024 and time 1700000000.5 give "42/1024/1700000000.5".
    return std::to_string(info.st_ino) + "/" + std::to_string(info.st_size) + "/" + shortestDecimal(modified);
}

} // namespace

std::map<std::int64_t, AntigravityStepTiming> antigravityTimings(const std::filesystem::path& database)
{
    std::map<std::int64_t, AntigravityStepTiming> timings;
    readAntigravityRows(database, timingsQuery, [&timings](const SqliteStatement& statement) {
        if (statement.isNull(1)) {
            return;
        }
        if (const auto timing = stepTiming(statement.blob(1))) {
            // If two rows carry the same idx, the later one replaces the earlier.
            timings[statement.integer(0)] = *timing;
        }
    });
    return timings;
}

std::map<std::int64_t, std::string> antigravityModels(const std::filesystem::path& database)
{
    std::map<std::int64_t, std::string> models;
    readAntigravityRows(database, modelsQuery, [&models](const SqliteStatement& statement) {
        if (!statement.isNull(0)) {
            addGeneration(statement.blob(0), models);
        }
    });
    return models;
}

std::string antigravityFileStamp(const std::vector<std::filesystem::path>& files)
{
    std::string stamp;
    // The parts keep the order of the list, so a caller comparing stamps must pass the files in
    // the same order each time. An empty list gives an empty text.
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (index > 0) {
            stamp += '|';
        }
        stamp += stampPart(files[index]);
    }
    return stamp;
}

} // namespace orvane
