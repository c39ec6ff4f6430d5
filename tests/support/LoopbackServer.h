#pragma once

#include "base/FileDescriptor.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

// A one-thread HTTP server on 127.0.0.1 at a free port. It answers every request with the same raw
// reply, or, when the reply is empty, accepts the connection and never answers.
class LoopbackServer
{
public:
    explicit LoopbackServer(std::string reply);
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return boundPort; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(boundPort); }
    // The request lines received so far ("GET /session/status HTTP/1.1").
    std::vector<std::string> requests() const;

    // A reply with the status line, a JSON content type and the right length.
    static std::string response(int status, const std::string& body);

private:
    const std::string reply;
    FileDescriptor listener;
    int boundPort = 0;
    FileDescriptor wakeRead;
    FileDescriptor wakeWrite;
    std::thread worker;
    mutable std::mutex lock;
    std::vector<std::string> received;
    std::vector<FileDescriptor> held;

    void serve();
    void answer(FileDescriptor connection);
};

} // namespace orvane::testing
