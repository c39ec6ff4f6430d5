#include "support/XvfbServer.h"

#include <stdexcept>

namespace orvane::testing {

// Xvfb picks a free display and writes its number to the descriptor it is given once it accepts
// clients, so parallel tests never race for a number.
XvfbServer::XvfbServer()
    : server({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"})
{
    const auto number = server.readLine(20);
    if (!number || number->empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    name = ":" + *number;
}

} // namespace orvane::testing
