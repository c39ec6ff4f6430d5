#pragma once

#include "agents/TokenUsage.h"

#include <string>

namespace orvane::testing {

// Lines of a Codex session log, as the Codex CLI writes them, for the ingest's tests.

// 2025-01-31T08:00:00Z, the base of the time stamps written by at().
constexpr double base = 1738310400;

// The time stamp `seconds` after base.
std::string at(double seconds);
// A token usage as the log's counts object.
std::string counts(const TokenUsage& usage);
std::string sessionMeta(const std::string& id, const std::string& cwd = "/work/app");
std::string turnContext(const std::string& turn, const std::string& model = "gpt-5");
std::string event(double seconds, const std::string& type, const std::string& rest = "");
std::string started(double seconds, const std::string& turn);
std::string tokenCount(double seconds, const TokenUsage& total, const TokenUsage& last, const std::string& tail = "");
std::string item(double seconds, const std::string& type, const std::string& rest = "");

} // namespace orvane::testing
