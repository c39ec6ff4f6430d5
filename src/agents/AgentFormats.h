#pragma once

#include "agents/AgentBatch.h"
#include "agents/AgentSession.h"
#include "agents/AntigravityStepTiming.h"
#include "base/SimdjsonForward.h"

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// Stateless parsers from one agent's decoded records to sessions and usage events. They never
// throw: whatever they cannot read is skipped. Records are simdjson values that the caller keeps
// alive for the call; every event's usage goes through TokenUsage::clamped.
namespace AgentFormats {

using Records = std::span<const simdjson::dom::element>;

// The records of one Claude Code transcript, in file order: one event per assistant record.
AgentBatch claudeTranscript(Records records);

// One OTLP log export in JSON form: every API-request record of a Cowork resource.
AgentBatch otlp(simdjson::dom::element exported);

// One OpenCode session with its messages (bare or wrapped in "info"); always that one session.
AgentBatch openCode(simdjson::dom::element session, simdjson::dom::array messages);
// The same from dictionaries built in code (the OpenCode database rows): they are serialised once
// and read by the parser above, parsed with the caller's parser.
AgentBatch openCode(const nlohmann::json& session, const nlohmann::json& messages, simdjson::dom::parser& parser);

// The records of one DeepSeek Harness session export, the session header first.
AgentBatch deepSeek(Records records);

// One Antigravity conversation transcript (JSON lines): its session and one event per finished model
// response, completed from the catalog entry and from the step timings and models of the
// conversation database. No events give an empty batch, even for a conversation the catalog knows.
AgentBatch antigravityTranscript(std::string_view content, std::string_view conversationID,
                                 const std::optional<AgentSession>& catalog,
                                 const std::map<std::int64_t, AntigravityStepTiming>& timings = {},
                                 const std::map<std::int64_t, std::string>& models = {});

} // namespace AgentFormats
} // namespace orvane
