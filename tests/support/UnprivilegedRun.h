#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace orvane::testing {

// Runs `body` in a child process that file modes hold back, and gives what it returned (or why it
// did not run). The child is this process's own user, or, when the tests run as root (as on CI),
// which reads through every mode, the user and group 65534; `tree` is then handed over to that
// user first, so that the body can work in it.
std::string runUnprivileged(const std::filesystem::path& tree, const std::function<std::string()>& body);

} // namespace orvane::testing
