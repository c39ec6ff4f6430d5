#include "agents/AgentAdapters.h"
#include "base/BoundedFile.h"
#include "text/InterfaceText.h"
#include "text/TextFormat.h"

#include <simdjson.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace orvane {
namespace {

// Changes whenever the file's number, size or modification time does, so a file replaced by
// another of the same size and time is still read again. Never stored.
std::string signature(const struct stat& info)
{
    return std::to_string(info.st_ino) + "/" + std::to_string(info.st_size) + "/" + std::to_string(info.st_mtim.tv_sec)
        + "." + std::to_string(info.st_mtim.tv_nsec);
}

std::string readFailed(const std::filesystem::path& item)
{
    return formatText(InterfaceTexts::chinese(InterfaceText::fileReadFailed), {item.filename().string()});
}

bool isRecordFile(const std::filesystem::path& item)
{
    const auto extension = item.extension();
    return extension == ".jsonl" || extension == ".json";
}

} // namespace

namespace {

} // namespace

// One record file of a root, from the checks in the walk's order to what reading it gave.
struct AgentAdapters::ItemRead
{
    std::filesystem::path item;
    std::string key;
    std::string signature;
    // A JSON-lines file: read and parsed on a worker, with a parser of the worker's own.
    bool lines = false;
    std::vector<std::string> warnings;
    AgentBatch batch;
    // Read to its end: counts as read once the pass is committed.
    bool complete = false;
};

namespace {

// The file's bytes, or the warning that replaces them.
std::optional<std::string> content(const std::filesystem::path& item, std::vector<std::string>& warnings)
{
    auto file = BoundedFile::read(item, AgentAdapters::maximumFile);
    // Exports written by other tools may begin with a UTF-8 byte order mark, which JSON readers skip.
    if (file.data.starts_with("\xEF\xBB\xBF")) {
        file.data.erase(0, 3);
    }
    if (file.status == BoundedFile::Status::exceedSize) {
        warnings.emplace_back(InterfaceTexts::chinese(InterfaceText::oversizedImport));
        return std::nullopt;
    }
    if (!file.ok()) {
        warnings.push_back(readFailed(item));
        return std::nullopt;
    }
    return std::move(file.data);
}

// A first pass over a large projects folder reads a few hundred transcripts: up to eight at once.
template<typename Item, typename Read> void forEachInParallel(std::vector<Item*>& reads, Read read)
{
    const std::size_t workers
        = std::min({std::max<std::size_t>(std::thread::hardware_concurrency(), 1), std::size_t(8), reads.size()});
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        simdjson::dom::parser parser;
        for (std::size_t index = next++; index < reads.size(); index = next++) {
            read(*reads[index], parser);
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t worker = 1; worker < workers; ++worker) {
        helpers.emplace_back(work);
    }
    work();
}

} // namespace

void AgentAdapters::readRoot(const std::filesystem::path& root, AgentBatch& batch)
{
    std::vector<ItemRead> reads;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walker(
        root, std::filesystem::directory_options::skip_permission_denied, error);
    for (const std::filesystem::recursive_directory_iterator end; !error && walker != end; walker.increment(error)) {
        const auto& item = walker->path();
        if (item.filename().string().starts_with('.')) {
            walker.disable_recursion_pending();
            continue;
        }
        if (isRecordFile(item)) {
            examine(item, reads);
        }
    }

    std::vector<ItemRead*> transcripts;
    for (auto& read : reads) {
        if (read.lines && read.warnings.empty()) {
            transcripts.push_back(&read);
        }
    }
    forEachInParallel(transcripts, [](ItemRead& read, simdjson::dom::parser& parser) {
        if (const auto data = content(read.item, read.warnings)) {
            readJsonLines(*data, read.batch, parser);
            read.complete = true;
        }
    });

    // In the walk's order, as if read one by one. Only a file read to its end is marked: one that
    // ended in a warning gives it again in every pass until it changes.
    for (auto& read : reads) {
        if (!read.lines && read.warnings.empty()) {
            readDocument(read);
        }
        for (auto& warning : read.warnings) {
            batch.warnings.push_back(std::move(warning));
        }
        if (read.complete) {
            batch.append(std::move(read.batch));
            markRead(std::move(read.key), std::move(read.signature));
        }
    }
}

// The checks before a file is read: its signature against what was read, and its size.
void AgentAdapters::examine(const std::filesystem::path& item, std::vector<ItemRead>& reads) const
{
    struct stat info
    {
    };
    ItemRead read;
    read.item = item;
    if (stat(item.c_str(), &info) != 0) {
        read.warnings.push_back(readFailed(item));
        reads.push_back(std::move(read));
        return;
    }
    read.key = item.string();
    read.signature = signature(info);
    if (isRead(read.key, read.signature)) {
        return;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maximumFile) {
        read.warnings.emplace_back(InterfaceTexts::chinese(InterfaceText::oversizedImport));
    }
    read.lines = item.extension() != ".json";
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
