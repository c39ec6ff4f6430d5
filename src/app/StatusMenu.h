#pragma once

#include "app/MenuRow.h"
#include "panel/AttachmentTarget.h"
#include "platform/LoginItems.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

class MeterModel;
struct AgentSession;
struct AppStrings;
struct UsageSnapshot;

// The rows of the status menu, which is also the panel's right-click menu, built afresh from the
// model's state at each call.
struct StatusMenu
{
    // What the menu shows beside the model.
    struct Inputs
    {
        // The follower's targets in its order; none while there is no follower.
        std::optional<std::vector<AttachmentTarget>> attachmentTargets;
        LoginItemStatus loginStatus = LoginItemStatus::notRegistered;
        bool installed = false;
        // The zone of the session rows' dates (an IANA id); empty is the system's.
        std::string timeZone;
    };

    // The quota rows come with their tags and empty titles; QuotaRows writes them.
    static std::vector<MenuRow> rows(const MeterModel& model, const Inputs& inputs);

    // A session named by its own title, else by its project or update time and the head of its id.
    static std::string sessionTitle(const AgentSession& session, const AppStrings& strings,
                                    const std::string& timeZone);
    // A project by its known label, the unassigned text in the interface language, or its folder name.
    static std::string projectTitle(const std::string& project, const UsageSnapshot& snapshot,
                                    const AppStrings& strings);
};

} // namespace orvane
