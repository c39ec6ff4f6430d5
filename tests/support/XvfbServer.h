#pragma once

#include <sys/types.h>

#include <string>

namespace orvane::testing {

// A private X server for one test: Xvfb on a free display number it picks itself (-displayfd), so
// tests can run side by side. Stopped, and waited for, when the object goes.
class XvfbServer
{
public:
    // Throws std::runtime_error when Xvfb cannot start or names no display within a few seconds.
    explicit XvfbServer(int width = 1280, int height = 800);
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& display() const { return name; }

private:
    pid_t process = -1;
    std::string name;
};

} // namespace orvane::testing
