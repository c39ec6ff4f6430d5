#pragma once

#include "model/MeterModelHarness.h"

#include <memory>

namespace orvane::testing {

// A meter model on a real cache for the panel's widget tests. `loaded()` reads the fixture home
// (Codex logs and Claude Code transcripts) and attaches a terminal running the Claude Code session
// with three models, as the application would; a model that is only made is still loading.
class PanelTestModel
{
public:
    static constexpr const char* session = "aaaaaaaa-0000-4000-8000-000000000007";

    explicit PanelTestModel(const std::string& language = "en");

    std::shared_ptr<MeterModel> loaded();
    // Runs the model's queues and then the panel's pending event-loop turns.
    void settle();

    MeterModelHarness harness;
    std::shared_ptr<MeterModel> model;
};

} // namespace orvane::testing
