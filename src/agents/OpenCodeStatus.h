#pragma once

#include "agents/AgentBatch.h"
#include "agents/OpenCodeBusySince.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Asks a local OpenCode server which of its sessions are busy. Only a server on the loopback
// interface is ever asked, and the reading pass waits for it at most 0.6 s.
class OpenCodeStatus
{
public:
    // "session/status" below the base URL, when the base is an http or https URL (scheme written in
    // lower case) on 127.0.0.1, localhost or ::1 without user name or password; none otherwise.
    static std::optional<std::string> statusURL(const std::string& base);

    // The body of a 200 reply to a GET of the URL; none on any other status, a transport error,
    // a reply over 1 MiB or no complete reply within the wait.
    static std::optional<std::string> fetch(const std::string& url);

    // Session id → status type ("idle" for a status without a text "type"); none unless the body
    // is a JSON object whose values are all objects.
    static std::optional<std::map<std::string, std::string>> parse(std::string_view body);

    // The whole step of a reading pass: the batch and the busy runs change only when the server
    // answered with a readable reply.
    static void apply(const std::string& server, AgentBatch& batch, OpenCodeBusySince& busySince);
};

} // namespace orvane
