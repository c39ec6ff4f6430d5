#include "platform/linux/DesktopEntry.h"

#include "base/BoundedFile.h"
#include "platform/linux/XdgPaths.h"

#include <unistd.h>

#include <algorithm>
#include <set>

namespace orvane {
namespace {

constexpr std::uintmax_t maximumEntrySize = 256 * 1024;

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            result.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The words of an Exec line, with double quotes and their backslash escapes undone.
std::vector<std::string> execWords(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (std::size_t index = 0; index < line.size(); ++index) {
        const char c = line[index];
        if (quoted && c == '\\' && index + 1 < line.size()) {
            word += line[++index];
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
            }
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// The program an Exec line starts, looking past "env NAME=value ...".
std::string execProgram(std::string_view line)
{
    const auto words = execWords(line);
    std::size_t index = 0;
    if (index < words.size() && words[index] == "env") {
        ++index;
        while (index < words.size() && words[index].find('=') != std::string::npos) {
            ++index;
        }
    }
    return index < words.size() ? words[index] : std::string();
}

std::filesystem::path resolveProgram(const std::string& program, const Environment& environment)
{
    if (program.empty()) {
        return {};
    }
    std::filesystem::path found;
    if (program.find('/') != std::string::npos) {
        found = program;
    } else {
        for (const auto& folder : split(environment("PATH").value_or("/usr/local/bin:/usr/bin:/bin"), ':')) {
            const auto candidate = std::filesystem::path(folder) / program;
            if (access(candidate.c_str(), X_OK) == 0) {
                found = candidate;
                break;
            }
        }
    }
    if (found.empty() || !found.is_absolute()) {
        return {};
    }
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(found, error);
    return error ? found.lexically_normal() : resolved;
}

std::vector<std::filesystem::path> applicationFolders(const Environment& environment)
{
    std::vector<std::filesystem::path> folders = {XdgPaths(environment).applicationSupport() / "applications"};
    auto dataFolders = split(environment("XDG_DATA_DIRS").value_or(""), ':');
    if (dataFolders.empty()) {
        dataFolders = {"/usr/local/share", "/usr/share"};
    }
    for (const auto& folder : dataFolders) {
        if (std::filesystem::path(folder).is_absolute()) {
            folders.push_back(std::filesystem::path(folder) / "applications");
        }
    }
    return folders;
}

std::string desktopID(const std::filesystem::path& relative)
{
    auto id = relative.native();
    id.resize(id.size() - std::string_view(".desktop").size());
    std::replace(id.begin(), id.end(), '/', '-');
    return id;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string id, std::string_view text, const Environment& environment)
{
    DesktopEntry entry;
    entry.id = std::move(id);
    bool inEntry = false;
    bool found = false;
    for (const auto& line : split(text, '\n')) {
        if (line.starts_with('[')) {
            inEntry = line.starts_with("[Desktop Entry]");
            found = found || inEntry;
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntry || equals == std::string::npos) {
            continue;
        }
        const auto key = trimmed(std::string_view(line).substr(0, equals));
        const auto value = std::string(trimmed(std::string_view(line).substr(equals + 1)));
        if (key == "Name") {
            entry.name = value;
        } else if (key == "Exec") {
            entry.program = resolveProgram(execProgram(value), environment);
        } else if (key == "StartupWMClass") {
            entry.windowClass = value;
        } else if (key == "Hidden" && value == "true") {
            return std::nullopt;
        }
    }
    return found ? std::optional(std::move(entry)) : std::nullopt;
}

std::vector<DesktopEntry> DesktopEntry::installed(const Environment& environment)
{
    namespace fs = std::filesystem;
    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;
    for (const auto& folder : applicationFolders(environment)) {
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
        for (const fs::recursive_directory_iterator end; !error && walk != end; walk.increment(error)) {
            const auto& path = walk->path();
            if (path.extension() != ".desktop") {
                continue;
            }
            auto id = desktopID(path.lexically_relative(folder));
            if (!seen.insert(id).second) {
                continue;
            }
            const auto contents = BoundedFile::read(path, maximumEntrySize);
            if (!contents.ok()) {
                continue;
            }
            if (auto entry = parse(std::move(id), contents.data, environment)) {
                entries.push_back(std::move(*entry));
            }
        }
    }
    return entries;
}

} // namespace orvane
