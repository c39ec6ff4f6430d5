#pragma once

#include "agents/AntigravityStepTiming.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvane {

// Step index → start and duration of the step, from a conversation database's step metadata.
std::map<std::int64_t, AntigravityStepTiming> antigravityTimings(const std::filesystem::path& database);

// Step index → the model that generated it, from a conversation database's generation metadata.
std::map<std::int64_t, std::string> antigravityModels(const std::filesystem::path& database);

// A text that changes whenever a file's number, size or modification time does; "-" stands for a
// file whose attributes cannot be read. Links are described, not followed.
std::string antigravityFileStamp(const std::vector<std::filesystem::path>& files);

} // namespace orvane
