#pragma once

#include "fakes/FakePaths.h"

#include <filesystem>
#include <string_view>

// What the fuzz targets share: a scratch folder for the readers that take files, and a check that
// fails the run the way a sanitizer report does.
namespace orvane::fuzz {

// A folder of this fuzzing process, made on first use and removed at exit.
const std::filesystem::path& scratch();
// Writes the bytes to a file below scratch(), making its folders and replacing what was there.
std::filesystem::path put(const std::filesystem::path& relative, std::string_view data);
// Empties scratch(), so that no input meets the files of an earlier one.
void clear();
// Empties scratch() and gives the folders of a home in it, "home" with nothing set.
testing::FakePaths freshHome();

// Ends the run with the message when a property that must hold for every input does not.
void require(bool holds, const char* property);

// The input as text, and the input without its first byte, which some targets use to pick a case.
inline std::string_view text(const unsigned char* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace orvane::fuzz
