/*
 * Answers queries from public fields that a test fills directly. The fields are independent: the
 * frontmost application is not looked up in the list, so a test that needs the two to agree has to
 * set both.
 */
#pragma once

#include "platform/Workspace.h"

#include <map>

namespace orvane::testing {

// A workspace whose applications are whatever the test lists.
class FakeWorkspace final : public Workspace
{
public:
    std::vector<RunningApplication> runningApplications() const override { return applications; }
    std::optional<RunningApplication> runningApplication(std::int32_t processID) const override
    {
        // With duplicate process ids the first entry in the list wins.
        for (const auto& application : applications) {
            if (application.processID == processID) {
                return application;
            }
        }
        return std::nullopt;
    }
    std::optional<RunningApplication> frontmostApplication() const override { return frontmost; }
    std::optional<std::filesystem::path> applicationLocation(const std::string& bundleIdentifier) const override
    {
        const auto found = locations.find(bundleIdentifier);
        // The explicit optional is needed because nullopt and a path have no common type for the
        // conditional.
        return found == locations.end() ? std::nullopt : std::optional<std::filesystem::path>(found->second);
    }
    bool darkAppearance() const override { return dark; }

    std::vector<RunningApplication> applications;
    std::optional<RunningApplication> frontmost;
    std::map<std::string, std::filesystem::path> locations;
    bool dark = false;
};

} // namespace orvane::testing
