#include "platform/linux/XdgLoginItems.h"

#include "base/AtomicFile.h"
#include "base/BoundedFile.h"
#include "platform/Paths.h"
#include "platform/linux/DesktopEntry.h"

#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace orvane {
namespace {

// An autostart entry is a few hundred bytes; anything far larger is not one we wrote.
constexpr std::uintmax_t maximumEntrySize = 64 * 1024;

// The Exec value for one program path: quoted as one argument, then escaped as a desktop-file
// string, so spaces, quotes, "$" or "%" in the path stay part of it instead of becoming syntax.
std::string execValue(const std::string& program)
{
    std::string quoted = "\"";
    for (const char character : program) {
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f) {
            throw std::invalid_argument("the executable's path holds a control character");
        }
        switch (character) {
        case '"':
        case '`':
        case '$':
            quoted += "\\\\";
            quoted += character;
            break;
        case '\\':
            quoted += "\\\\\\\\";
            break;
        case '%':
            quoted += "%%";
            break;
        default:
            quoted += character;
        }
    }
    return quoted + "\"";
}

} // namespace

XdgLoginItems::XdgLoginItems(const Paths& paths, std::filesystem::path executable)
    : autostart(paths.configHome() / "autostart")
    , executable(std::move(executable))
{
}

std::string XdgLoginItems::entry(const std::filesystem::path& executable)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=orvane\n"
           "Comment=Token meter for AI coding agents\n"
           "Exec="
        + execValue(executable.string())
        + "\n"
          "Icon=orvane\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
}

LoginItemStatus XdgLoginItems::status() const
{
    const auto file = BoundedFile::read(entryFile(), maximumEntrySize);
    if (!file.ok()) {
        return LoginItemStatus::notRegistered;
    }
    // The user (or a settings tool) switches an entry off by marking it hidden.
    const auto parsed
        = DesktopEntry::parse("orvane", file.data, [](const std::string&) { return std::optional<std::string>(); });
    return parsed ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

void XdgLoginItems::registerApplication()
{
    const std::string contents = entry(executable);
    std::filesystem::create_directories(autostart);
    AtomicFile::write(entryFile(), contents, 0644);
}

void XdgLoginItems::unregisterApplication()
{
    std::filesystem::remove(entryFile());
}

void XdgLoginItems::openSettings()
{
    std::error_code ignored;
    std::filesystem::create_directories(autostart, ignored);
    const std::string folder = autostart.string();
    char program[] = "xdg-open";
    char* arguments[] = {program, const_cast<char*>(folder.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) {
        return;
    }
    // xdg-open returns once the file manager is asked; reaping it off the caller's thread keeps
    // the interface responsive and leaves no zombie.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
}

} // namespace orvane
