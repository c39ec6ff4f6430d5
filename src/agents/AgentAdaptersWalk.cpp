#include "agents/AgentAdapters.h"
#include "base/BoundedFile.h"
#include "text/InterfaceText.h"
#include "text/TextFormat.h"

#include <sys/stat.h>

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

void AgentAdapters::readRoot(const std::filesystem::path& root, AgentBatch& batch)
{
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
            readItem(item, batch);
        }
    }
}

// Only a file read to its end is marked: one that ended in a warning gives it again in every pass
// until it changes.
void AgentAdapters::readItem(const std::filesystem::path& item, AgentBatch& batch)
{
    struct stat info
    {
    };
    if (stat(item.c_str(), &info) != 0) {
        batch.warnings.push_back(readFailed(item));
        return;
    }
    std::string key = item.string();
    std::string current = signature(info);
    if (isRead(key, current)) {
        return;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maximumFile) {
        batch.warnings.emplace_back(InterfaceTexts::chinese(InterfaceText::oversizedImport));
        return;
    }
    auto file = BoundedFile::read(item, maximumFile);
    // Exports written by other tools may begin with a UTF-8 byte order mark, which JSON readers skip.
    if (file.data.starts_with("\xEF\xBB\xBF")) {
        file.data.erase(0, 3);
    }
    if (file.status == BoundedFile::Status::exceedSize) {
        batch.warnings.emplace_back(InterfaceTexts::chinese(InterfaceText::oversizedImport));
        return;
    }
    if (!file.ok()) {
        batch.warnings.push_back(readFailed(item));
        return;
    }
    if (item.extension() == ".json") {
        if (!readJson(item, file.data, batch)) {
            batch.warnings.push_back(readFailed(item));
            return;
        }
    } else {
        readJsonLines(file.data, batch);
    }
    markRead(std::move(key), std::move(current));
}

} // namespace orvane
