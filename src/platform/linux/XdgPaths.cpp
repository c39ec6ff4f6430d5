#include "platform/linux/XdgPaths.h"

#include <pwd.h>
#include <unistd.h>

namespace orvane {
namespace {

std::filesystem::path accountHome()
{
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

// The XDG rule, also applied to CLAUDE_CONFIG_DIR: a variable that is unset, empty or relative is
// ignored (a relative folder would name another place for every working folder).
std::filesystem::path baseFolder(const Environment& environment, const std::string& variable,
                                 const std::filesystem::path& fallback)
{
    const auto value = environment(variable);
    if (value && !value->empty() && std::filesystem::path(*value).is_absolute()) {
        return *value;
    }
    return fallback;
}

} // namespace

XdgPaths::XdgPaths()
    : XdgPaths(processVariable)
{
}

XdgPaths::XdgPaths(const Environment& environment)
{
    const auto home = environment("HOME");
    homeFolder = home && !home->empty() ? std::filesystem::path(*home) : accountHome();
    dataHome = baseFolder(environment, "XDG_DATA_HOME", homeFolder / ".local" / "share");
    configFolder = baseFolder(environment, "XDG_CONFIG_HOME", homeFolder / ".config");
    claudeFolder = baseFolder(environment, "CLAUDE_CONFIG_DIR", homeFolder / ".claude");
}

} // namespace orvane
