/*
 * Listens on a port the system picks and serves one connection at a time on a worker thread, which
 * waits on both the listener and a pipe. The destructor writes to the pipe to end that wait, then
 * joins the worker. The received request lines are shared with the test's thread under the lock.
 */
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
    listener.reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, which makes bind() choose a free one; getsockname() then writes
    // the chosen port into the address.
    socklen_t length = sizeof address;
    int wake[2];
    if (!listener.valid() || bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener.get(), 16) != 0
        || getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(wake) != 0) {
        throw std::runtime_error("cannot start the loopback server");
    }
    wakeRead.reset(wake[0]);
    wakeWrite.reset(wake[1]);
    boundPort = ntohs(address.sin_port);
    // Started last, because the worker uses the listener and the pipe at once.
    worker = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    const char stop = 0;
    (void)!write(wakeWrite.get(), &stop, 1);
    worker.join();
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
        pollfd watched[2] = {{listener.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
        // The pipe is looked at first, so a stop wins over a connection that is waiting too.
        if (poll(watched, 2, -1) < 0 || (watched[1].revents & POLLIN) != 0) {
            return;
        }
        FileDescriptor connection(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.valid()) {
            answer(std::move(connection));
        }
    }
}

void LoopbackServer::answer(FileDescriptor connection)
{
    std::string request;
    char buffer[4096];
    // Reads up to the blank line after the headers and does not wait for a body. Two silent
    // seconds, a hang-up or an error end the loop early, and what has come is still recorded and
    // answered.
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd watched {connection.get(), POLLIN, 0};
        if (poll(&watched, 1, 2000) <= 0) {
            break;
        }
        const ssize_t got = read(connection.get(), buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // Recorded before the reply is sent, so a client that has its answer will find its request in
    // requests().
    std::lock_guard guard(lock);
    // Without a line end, find() gives npos and the whole text is kept; a client that sent nothing
    // leaves an empty entry.
    received.push_back(request.substr(0, request.find("\r\n")));
    if (reply.empty()) {
        held.push_back(std::move(connection)); // silent until the server stops
        return;
    }
    // The client may hang up early; that must not raise SIGPIPE in the test process.
    for (std::size_t sent = 0; sent < reply.size();) {
        const ssize_t wrote = send(connection.get(), reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(wrote);
    }
}

} // namespace orvane::testing
