#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace orvane::testing {

LoopbackServer::LoopbackServer(std::string reply)
    : reply(std::move(reply))
{
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || pipe(wake) != 0) {
        throw std::runtime_error("cannot start the loopback server");
    }
    boundPort = ntohs(address.sin_port);
    worker = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    const char stop = 0;
    (void)!write(wake[1], &stop, 1);
    worker.join();
    for (const int connection : held) {
        close(connection);
    }
    close(listener);
    close(wake[0]);
    close(wake[1]);
}

std::vector<std::string> LoopbackServer::requests() const
{
    std::lock_guard guard(lock);
    return received;
}

std::string LoopbackServer::response(int status, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Type: application/json\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void LoopbackServer::serve()
{
    while (true) {
        pollfd watched[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0 || (watched[1].revents & POLLIN) != 0) {
            return;
        }
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            answer(connection);
        }
    }
}

void LoopbackServer::answer(int connection)
{
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd watched {connection, POLLIN, 0};
        if (poll(&watched, 1, 2000) <= 0) {
            break;
        }
        const ssize_t got = read(connection, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    std::lock_guard guard(lock);
    received.push_back(request.substr(0, request.find("\r\n")));
    if (reply.empty()) {
        held.push_back(connection); // silent until the server stops
        return;
    }
    // The client may hang up early; that must not raise SIGPIPE in the test process.
    for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t wrote = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(wrote);
    }
    close(connection);
}

} // namespace orvane::testing
