#include "agents/AgentAdapters.h"
#include "agents/JsonLinesRecords.h"
#include "base/BoundedFile.h"
#include "base/DirectoryWalk.h"
#include "base/FileTail.h"
#include "base/WallClock.h"
#include "text/InterfaceText.h"
#include "text/TextFormat.h"

#include <simdjson.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <thread>

namespace orvane {
namespace {

// Changed more than a second ago: file times move in clock ticks of a few milliseconds, so a
// change within the tick of a look would leave the stamp that look saw.
bool settled(const struct stat& info)
{
    return currentTime() - (static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9) > 1;
}

// Changes whenever the file's number, size or modification time does, so a file replaced by
// another of the same size and time is still read again. Never stored. Written into the caller's
// buffer: an unchanged file costs no allocation.
std::string_view signature(const struct stat& info, std::array<char, 96>& buffer)
{
    char* at = buffer.data();
    // Room for the separator after each number: four numbers never come near the buffer's size.
    char* const end = buffer.data() + buffer.size() - 1;
    const auto put = [&](auto value, char separator) {
        at = std::to_chars(at, end, value).ptr;
        *at++ = separator;
    };
    put(info.st_ino, '/');
    put(info.st_size, '/');
    put(info.st_mtim.tv_sec, '.');
    put(info.st_mtim.tv_nsec, ' ');
    --at;
    return {buffer.data(), static_cast<std::size_t>(at - buffer.data())};
}

std::string readFailed(const std::filesystem::path& item)
{
    return formatText(InterfaceTexts::chinese(InterfaceText::fileReadFailed), {item.filename().string()});
}

// JSON-lines files are read in blocks this large.
constexpr std::size_t blockSize = 262'144;

bool isRecordFile(std::string_view name)
{
    return name.ends_with(".jsonl") || name.ends_with(".json");
}

} // namespace

// One record file of a root, from the checks in the walk's order to what reading it gave.
struct AgentAdapters::ItemRead
{
    std::filesystem::path item;
    std::string key;
    std::string signature;
    // A JSON-lines file: read and parsed on a worker, with a parser of the worker's own.
    bool lines = false;
    // Where an earlier pass left the file, and where this one leaves it. Only a file read before
    // keeps its progress: a first pass over many files holds no copy of what they gave.
    const LinesProgress* from = nullptr;
    bool keepsProgress = false;
    std::optional<LinesProgress> progress;
    std::vector<std::string> warnings;
    AgentBatch batch;
    // Read to its end: counts as read once the pass is committed.
    bool complete = false;
};

namespace {

void oversized(std::vector<std::string>& warnings)
{
    warnings.emplace_back(InterfaceTexts::chinese(InterfaceText::oversizedImport));
}

// Exports written by other tools may begin with a UTF-8 byte order mark, which JSON readers skip.
std::string_view withoutByteOrderMark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// The file's bytes, or the warning that replaces them.
std::optional<std::string> content(const std::filesystem::path& item, std::vector<std::string>& warnings)
{
    auto file = BoundedFile::read(item, AgentAdapters::maximumFile);
    if (withoutByteOrderMark(file.data).size() < file.data.size()) {
        file.data.erase(0, 3);
    }
    if (file.status == BoundedFile::Status::exceedSize) {
        oversized(warnings);
        return std::nullopt;
    }
    if (!file.ok()) {
        warnings.push_back(readFailed(item));
        return std::nullopt;
    }
    return std::move(file.data);
}

// What a worker reads JSON-lines files with, kept from file to file: a file is taken a block at a
// time, so a large transcript is never held whole.
struct LinesReading
{
    simdjson::dom::parser parser;
    // A first line may carry a byte order mark beyond the longest record, which the records tell.
    FileTail tail {AgentAdapters::maximumLine + 3, blockSize, simdjson::SIMDJSON_PADDING};
};

// A first pass over a large projects folder reads a few hundred transcripts: up to eight at once.
template<typename Item, typename Read> void forEachInParallel(std::vector<Item*>& reads, Read read)
{
    const std::size_t workers
        = std::min({std::max<std::size_t>(std::thread::hardware_concurrency(), 1), std::size_t(8), reads.size()});
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        LinesReading reading;
        for (std::size_t index = next++; index < reads.size(); index = next++) {
            read(*reads[index], reading);
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t worker = 1; worker < workers; ++worker) {
        helpers.emplace_back(work);
    }
    work();
}

} // namespace

void AgentAdapters::LinesProgress::see(std::string_view line, std::uint64_t end)
{
    // Past a line too long to be handed out, what was seen before it is not what lies before `end`.
    if (end - line.size() - 1 != seenEnd) {
        seen.clear();
    }
    seenEnd = end;
    if (line.size() >= seenBytes) {
        seen.assign(line.substr(line.size() - seenBytes));
    } else {
        // Trimmed now and then rather than at every line: between one and two windows are kept.
        if (seen.size() + line.size() >= 2 * seenBytes) {
            seen.erase(0, seen.size() + line.size() - seenBytes);
        }
        seen += line;
    }
    seen += '\n';
}

bool AgentAdapters::LinesProgress::grownIn(const FileTail& tail) const
{
    return tail.size() > size && seen.size() >= std::min<std::uint64_t>(seenBytes, seenEnd)
        && tail.holds(seenEnd, seen);
}

// Goes on from where an earlier pass left the file when it is the same file, grown, with the same
// bytes before where that pass stopped; otherwise starts from its start.
JsonLinesRecords AgentAdapters::resumed(FileTail& tail, const LinesProgress*& from, simdjson::dom::parser& parser)
{
    if (from != nullptr && tail.resume(from->mark) && from->grownIn(tail)) {
        return JsonLinesRecords(parser, from->state);
    }
    from = nullptr;
    tail.resume({});
    return JsonLinesRecords(parser);
}

// The file's records into the read's batch; false, with the warning, when it cannot be read or is
// larger than a pass reads (also when it grew past that while being read). The complete lines are
// read first, and a large file's progress taken after them; an unfinished last line is read after
// that on its own, as the next pass will read it again.
bool AgentAdapters::readLines(ItemRead& read, FileTail& tail, simdjson::dom::parser& parser)
{
    const auto failed = [&] {
        read.warnings.push_back(readFailed(read.item));
        return false;
    };
    const auto tooLarge = [&] {
        oversized(read.warnings);
        return false;
    };
    if (tail.open(read.item)) {
        return failed();
    }
    if (tail.size() > maximumFile) {
        tail.close();
        return tooLarge();
    }
    const LinesProgress* from = read.from;
    JsonLinesRecords records = resumed(tail, from, parser);
    const bool keeping = read.keepsProgress && tail.size() >= progressSize;
    LinesProgress next;
    if (from != nullptr) {
        next.seenEnd = from->seenEnd;
        next.seen = from->seen;
    }
    const auto error = tail.read(
        [&](std::string_view line) {
            // Only the line that ends just where its length says starts the file.
            records.read(tail.offset() == line.size() + 1 ? withoutByteOrderMark(line) : line, true);
            if (keeping) {
                next.see(line, tail.offset());
            }
        },
        maximumFile + 1 - tail.offset());
    if (error) {
        return failed();
    }
    next.size = tail.readEnd();
    if (tail.readEnd() > maximumFile) {
        return tooLarge();
    }
    const FileTail::Mark mark = tail.mark();
    const bool unfinished = tail.readEnd() > mark.offset;
    if (auto state = keeping ? records.state() : std::nullopt) {
        next.mark = mark;
        next.state = std::move(*state);
        read.progress = std::move(next);
    }
    if (unfinished) {
        if (tail.open(read.item)) {
            return failed();
        }
        // A file replaced in the meantime is another file, which the next pass reads.
        if (tail.resume(mark)) {
            const bool start = mark.offset == 0;
            if (tail.readWhole(
                    [&](std::string_view line) { records.read(start ? withoutByteOrderMark(line) : line, true); },
                    maximumFile + 1 - mark.offset)) {
                return failed();
            }
            if (tail.readEnd() > maximumFile) {
                return tooLarge();
            }
        }
    }
    read.batch.append(std::move(records).finish());
    return true;
}

void AgentAdapters::readRoot(const std::filesystem::path& root, AgentBatch& batch)
{
    // The hook writes a state by renaming a new file into place, so the runtime folder's own stamp
    // moves with every state written or removed: a folder as a committed pass read it whole holds
    // the states read then, and its thousands of files need no look each.
    std::array<char, 96> buffer;
    std::string_view folderStamp;
    struct stat folder
    {
    };
    if (root == runtimeFolder() && stat(root.c_str(), &folder) == 0 && settled(folder)) {
        folderStamp = signature(folder, buffer);
        if (isRead(root.native(), folderStamp)) {
            statesUnchanged = true;
            return;
        }
    }
    std::vector<DirectoryWalk::Found> files;
    DirectoryWalk::find(root, isRecordFile, files);
    // Hook states elsewhere are few and looked up on their own, not worth noting every transcript.
    const bool runtime = root == runtimeFolder();
    std::vector<ItemRead> reads;
    for (auto& file : files) {
        if (runtime) {
            foundFiles.insert(file.path);
        }
        examine(file, reads);
    }

    std::vector<ItemRead*> transcripts;
    for (auto& read : reads) {
        if (read.lines && read.warnings.empty()) {
            transcripts.push_back(&read);
        }
    }
    forEachInParallel(transcripts, [](ItemRead& read, LinesReading& reading) {
        read.complete = readLines(read, reading.tail, reading.parser);
    });

    // In the walk's order, as if read one by one. Only a file read to its end is marked: one that
    // ended in a warning gives it again in every pass until it changes.
    bool whole = true;
    for (auto& read : reads) {
        if (!read.lines && read.warnings.empty()) {
            readDocument(read);
        }
        for (auto& warning : read.warnings) {
            batch.warnings.push_back(std::move(warning));
        }
        if (read.complete) {
            batch.append(std::move(read.batch));
            if (read.lines) {
                pendingProgress[read.key] = std::move(read.progress);
            }
            markRead(std::move(read.key), std::move(read.signature));
        } else {
            whole = false;
        }
    }
    if (!folderStamp.empty() && whole) {
        markRead(root.native(), std::string(folderStamp));
    }
}

// The checks before a file is read: its signature against what was read, and its size.
void AgentAdapters::examine(DirectoryWalk::Found& file, std::vector<ItemRead>& reads) const
{
    if (!file.status) {
        ItemRead read;
        read.item = std::move(file.path);
        read.warnings.push_back(readFailed(read.item));
        reads.push_back(std::move(read));
        return;
    }
    std::array<char, 96> buffer;
    const std::string_view stamp = signature(*file.status, buffer);
    if (isRead(file.path, stamp)) {
        return;
    }
    ItemRead read;
    read.lines = !file.path.ends_with(".json");
    if (const auto found = progress.find(file.path); found != progress.end()) {
        read.from = &found->second;
    }
    read.keepsProgress = read.from != nullptr || observedFiles.contains(file.path);
    read.key = file.path;
    read.item = std::move(file.path);
    read.signature = stamp;
    if (static_cast<std::uintmax_t>(file.status->st_size) > maximumFile) {
        oversized(read.warnings);
    }
    reads.push_back(std::move(read));
}

// A JSON document may be a hook state, whose session this pass keeps, so it is read here.
void AgentAdapters::readDocument(ItemRead& read)
{
    const auto data = content(read.item, read.warnings);
    if (!data) {
        return;
    }
    if (!readJson(read.item, *data, read.batch)) {
        read.warnings.push_back(readFailed(read.item));
        return;
    }
    read.complete = true;
}

} // namespace orvane
