#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace orvane {

// Finds the entries of a folder's tree that a caller takes by name, each with its status, in the
// order of a depth-first walk with each folder in the order the system lists it (the order of
// std::filesystem::recursive_directory_iterator). Names starting with a dot are passed over, and
// so is everything below such a folder. Links to folders are not followed; a folder below the root
// that cannot be opened or listed is passed over, and told to a caller that asks.
//
// The refresh every two seconds looks at thousands of files, most of them unchanged, and their
// status is most of what it costs: the folders are listed first, one after another, and then the
// status of what was found is looked at through a descriptor of its folder (the lookup of one name
// rather than of every folder above it), on a few threads once there are many.
class DirectoryWalk
{
public:
    struct Found
    {
        // The root's path and the names below it, joined as std::filesystem::path's operator/ does.
        std::string path;
        // The status of what the entry names, links followed; none when it cannot be had.
        std::optional<struct stat> status;
    };

    // A folder below the root that the walk could not go through, and why.
    struct Unlisted
    {
        std::string path;
        std::error_code error;
    };

    // take(name) tells whether an entry of that name is found; folders are gone into either way.
    using Take = std::function<bool(std::string_view name)>;

    // The failure to open the root as a folder, when nothing is found: a missing root gives
    // std::errc::no_such_file_or_directory, which callers may take as an empty tree. The folders
    // below it that could not be listed go to `unlisted` when one is given, in the walk's order.
    static std::error_code find(const std::filesystem::path& root, const Take& take, std::vector<Found>& found,
                                std::vector<Unlisted>* unlisted = nullptr);
};

} // namespace orvane
