#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane {

// Walks a folder's tree depth first, each folder in the order the system lists it (the order of
// std::filesystem::recursive_directory_iterator), handing every entry but "." and ".." to a
// visitor. Entries are looked at through a descriptor of their folder, so the status of an entry
// costs the lookup of one name rather than of every folder above it: the refresh every two
// seconds looks at thousands of files, most of them unchanged.
// Links to folders are not followed; a folder that cannot be opened or listed is passed over.
class DirectoryWalk
{
public:
    class Entry
    {
    public:
        std::string_view name() const { return entryName; }
        // The root's path and the names below it, joined as std::filesystem::path's operator/ does.
        const std::string& path() const { return entryPath; }
        // The status of what the entry names, links followed; false when it cannot be had.
        bool status(struct stat& info) const;

    private:
        friend class DirectoryWalk;
        Entry(int folder, std::string_view name, const std::string& path, unsigned char type)
            : folder(folder)
            , entryName(name)
            , entryPath(path)
            , type(type)
        {
        }

        int folder;
        std::string_view entryName;
        const std::string& entryPath;
        unsigned char type;

        // A folder itself, not a link to one.
        bool isFolder() const;
    };

    // visit(entry) tells whether to go into the entry when it is a folder.
    using Visit = std::function<bool(const Entry&)>;

    // The failure to open the root as a folder, when nothing is visited: a missing root gives
    // std::errc::no_such_file_or_directory, which callers may take as an empty tree.
    static std::error_code walk(const std::filesystem::path& root, const Visit& visit);

private:
    static void walkFolder(int folder, std::string& path, const Visit& visit);
};

} // namespace orvane
