#include "host/ClaudeDesktopTracker.h"

#include "agents/ClaudeDesktopCatalog.h"
#include "agents/UuidText.h"

#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <tuple>
#include <vector>

namespace orvane {
namespace {

constexpr std::string_view focusMarker = "[CCD] LocalSessions.setFocusedSession: sessionId=";
constexpr std::string_view desktopPrefix = "local_";
constexpr std::size_t stampLength = 19;
// Far longer than any line the app writes; a longer one is skipped up to its end.
constexpr std::size_t maximumLogLine = 1 << 20;

// "main.log", "main1.log", "main12.log"; not "main.log.1", "Main.log" or "renderer.log".
bool isMainLog(std::string_view name)
{
    constexpr std::string_view head = "main";
    constexpr std::string_view tail = ".log";
    if (name.size() < head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) {
        return false;
    }
    const auto digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        if (text[index] < '0' || text[index] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// "yyyy-MM-dd HH:mm:ss" in the system's current time zone, as the app writes its log stamps.
std::optional<double> localStamp(std::string_view text)
{
    if (text.size() != stampLength || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 || *hour > 23
        || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int lastDay = monthDays[*month - 1] + (*month == 2 && isLeapYear(*year) ? 1 : 0);
    if (*day < 1 || *day > lastDay) {
        return std::nullopt;
    }
    std::tm fields {};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = *hour;
    fields.tm_min = *minute;
    fields.tm_sec = *second;
    fields.tm_isdst = -1;
    errno = 0;
    const std::time_t seconds = std::mktime(&fields);
    if (seconds == -1 && errno != 0) {
        return std::nullopt;
    }
    return static_cast<double>(seconds);
}

// The text up to the first Unicode white space. Bytes that are no UTF-8 stand for a replacement
// character, which is no white space.
std::string_view untilWhitespace(std::string_view text)
{
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t position = 0;
    while (position < length) {
        const std::int32_t at = position;
        UChar32 character = 0;
        U8_NEXT(text.data(), position, length, character);
        if (character >= 0 && u_isUWhiteSpace(character)) {
            return text.substr(0, static_cast<std::size_t>(at));
        }
    }
    return text;
}

// A line split at carriage returns, which the app's logs count as line breaks too; empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\r', start), text.size());
        if (end > start) {
            result.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

struct LogFile
{
    std::filesystem::path path;
    std::optional<timespec> modified;
};

bool olderFirst(const LogFile& left, const LogFile& right)
{
    // A file whose date cannot be read counts as the distant past.
    const auto key = [](const LogFile& file) {
        return file.modified ? std::make_tuple(1, file.modified->tv_sec, file.modified->tv_nsec)
                             : std::make_tuple(0, std::time_t(0), 0L);
    };
    const auto leftKey = key(left);
    const auto rightKey = key(right);
    return leftKey != rightKey ? leftKey < rightKey : left.path.native() < right.path.native();
}

std::vector<LogFile> mainLogs(const std::filesystem::path& folder)
{
    std::vector<LogFile> found;
    std::error_code error;
    std::filesystem::directory_iterator listing(folder, error);
    for (const std::filesystem::directory_iterator end; !error && listing != end; listing.increment(error)) {
        const auto& path = listing->path();
        if (!isMainLog(path.filename().native())) {
            continue;
        }
        struct stat status
        {
        };
        found.push_back({path, stat(path.c_str(), &status) == 0 ? std::optional(status.st_mtim) : std::nullopt});
    }
    std::sort(found.begin(), found.end(), olderFirst);
    return found;
}

} // namespace

ClaudeDesktopTracker::ClaudeDesktopTracker(const Paths& paths)
    : paths(paths)
    , tail(maximumLogLine)
{
}

std::optional<ViewedContext> ClaudeDesktopTracker::update(std::int32_t processID, std::optional<double> launchedAt,
                                                          bool singleWindow)
{
    if (processID < 1) {
        return std::nullopt;
    }
    if (processID != this->processID) {
        // The focus belongs to one app process: a restarted app starts from nothing.
        this->processID = processID;
        offsets.clear();
        focusedID.reset();
        lastTimestamp.clear();
    }
    for (const auto& log : mainLogs(paths.otherAppLogs("Claude"))) {
        read(log.path, launchedAt);
    }
    if (!singleWindow || !focusedID) {
        return std::nullopt;
    }
    for (const auto& entry : ClaudeDesktopCatalog::read(paths)) {
        if (entry.desktopID == *focusedID) {
            return entry.session.context();
        }
    }
    return std::nullopt;
}

void ClaudeDesktopTracker::read(const std::filesystem::path& file, std::optional<double> launchedAt)
{
    const auto saved = offsets.find(file.native());
    if (saved != offsets.end() && FileTail::unchanged(file, saved->second)) {
        return;
    }
    if (tail.open(file)) {
        return;
    }
    if ((saved == offsets.end() || !tail.resume(saved->second)) && tail.size() > window) {
        // A log seen for the first time (or replaced, or cut) counts only over its last stretch,
        // whose first line is most likely a piece of a longer one.
        tail.startInsideLine(tail.size() - window);
    }
    if (tail.offset() < tail.size()) {
        const auto failed = tail.read(
            [&](std::string_view line) {
                for (const auto piece : pieces(line)) {
                    apply(piece, launchedAt);
                }
            },
            window);
        if (failed) {
            return;
        }
    }
    tail.close();
    offsets[file.native()] = tail.mark();
}

void ClaudeDesktopTracker::apply(std::string_view line, std::optional<double> launchedAt)
{
    const auto marker = line.find(focusMarker);
    if (marker == std::string_view::npos) {
        return;
    }
    // Stamps compare as text before any date is parsed; another log may repeat older lines.
    const auto stamp = line.substr(0, stampLength);
    if (stamp < lastTimestamp) {
        return;
    }
    const auto time = localStamp(stamp);
    if (!time) {
        return;
    }
    // Lines from before this app process started describe an earlier run.
    if (launchedAt && *time < *launchedAt - 1.0) {
        return;
    }
    const auto value = untilWhitespace(line.substr(marker + focusMarker.size()));
    if (value == "null") {
        focusedID.reset();
        lastTimestamp = stamp;
    } else if (value.starts_with(desktopPrefix) && isUuidText(value.substr(desktopPrefix.size()))) {
        focusedID = std::string(value);
        lastTimestamp = stamp;
    }
}

} // namespace orvane
