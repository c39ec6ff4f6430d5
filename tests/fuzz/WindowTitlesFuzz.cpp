// Window titles and names from the window list, matched to agents and their sessions, and
// Antigravity's workspace texts from its catalog.
#include "FuzzScratch.h"
#include "agents/AntigravityCatalog.h"
#include "host/WindowAgentResolver.h"
#include "platform/AgentApplicationIds.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    AntigravityCatalog::workspacePath(text);
    const auto split = text.find('\n');
    AgentHostIdentity host;
    host.windowID = 7;
    host.processID = 4242;
    host.name = std::string(text.substr(0, split));
    host.title = split == std::string_view::npos ? "" : std::string(text.substr(split + 1));
    std::vector<AgentSession> sessions(1);
    sessions[0].source = AgentSource::antigravity;
    sessions[0].id = "11111111-2222-4333-8444-555555555555";
    sessions[0].title = "Fix the build";
    // Each kind of window: a terminal, then each agent's own application.
    for (const std::string_view bundle :
         {WindowAgentResolver::terminalBundles.back(), std::string_view("com.openai.codex"),
          std::string_view("ai.opencode.desktop"), AgentApplicationIds::antigravity}) {
        host.bundleIdentifier = bundle;
        WindowAgentResolver::supports(host);
        if (const auto source = WindowAgentResolver::source(host, sessions)) {
            WindowAgentResolver::session(host, *source, sessions);
        }
    }
    return 0;
}
