/*
 * Checks the setting name under which each agent's project is kept: codex has the bare name and
 * the others add a suffix of their own, so no two share an entry.
 */
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(SettingsTest, EachAgentKeepsItsProjectUnderItsOwnName)
{
    const struct
    {
        AgentSource source;
        std::string_view name;
    } cases[] = {
        {AgentSource::codex, "project"},
        {AgentSource::opencode, "project.opencode"},
        {AgentSource::claude, "project.claude"},
        {AgentSource::cowork, "project.cowork"},
        {AgentSource::deepseek, "project.deepseek"},
        {AgentSource::grok, "project.grok"},
        {AgentSource::antigravity, "project.antigravity"},
    };
    // An agent added without a row here stops the build.
    static_assert(std::size(cases) == AgentSources::allCases.size());
    for (const auto& item : cases) {
        EXPECT_EQ(Settings::project(item.source).name, item.name);
    }
}

} // namespace
} // namespace orvane
