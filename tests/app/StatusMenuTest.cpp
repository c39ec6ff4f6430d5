/*
 * Checks the texts of session and project rows in the status menu, calling the static title
 * functions directly, with no menu built. Both work through fallbacks, from a given name to one
 * derived from the path or the time, and the interface language affects only some of those steps.
 */
#include "app/StatusMenu.h"

#include "agents/AgentSession.h"
#include "model/AppStrings.h"
#include "store/UsageSnapshot.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// 2026-12-18 14:05:00 UTC.
constexpr double afternoon = 1'797'602'700;

TEST(StatusMenuTest, SessionRowsTakeTheTitleElseALabelAndTheHeadOfTheID)
{
    const AppStrings english {InterfaceLanguage::english, {}};
    const AppStrings chinese {InterfaceLanguage::chinese, {}};
    struct Case
    {
        AgentSession session;
        const AppStrings& strings;
        std::string title;
    };
    // A title equal to the ID counts as no title, which is why most cases repeat the ID there. The
    // ID is then cut to 12 characters, prefix included: "ses_0123456789abcdef" becomes
    // "ses_01234567", while "conv-1" stays whole.
    const Case cases[] = {
        {{AgentSource::claude, "abc", "/work/alpha", "Fix parser", afternoon}, english, "Fix parser"},
        {{AgentSource::claude, "0123456789abcdef", "/work/alpha", "0123456789abcdef", afternoon},
         english,
         "alpha · 0123456789ab"},
        // A label the source named wins over the folder's name.
        {{AgentSource::antigravity, "conv-1", "antigravity-project:p1", "conv-1", afternoon, {}, {}, "Orbit"},
         english,
         "Orbit · conv-1"},
        // Without a project the update time, abbreviated, in the interface’s locale (ICU sets the AM/PM
        // marker off with a narrow no-break space).
        {{AgentSource::opencode, "ses_0123456789abcdef", "", "ses_0123456789abcdef", afternoon},
         english,
         "Dec 18, 2:05\u202fPM · ses_01234567"},
        {{AgentSource::opencode, "ses_0123456789abcdef", "", "ses_0123456789abcdef", afternoon},
         chinese,
         "12月18日 14:05 · ses_01234567"},
    };
    for (const auto& [session, strings, title] : cases) {
        // The zone is passed in, so the expected 14:05 doesn't depend on the machine's setting.
        EXPECT_EQ(StatusMenu::sessionTitle(session, strings, "UTC"), title);
    }
}

TEST(StatusMenuTest, ProjectRowsTakeTheLabelTheUnassignedTextOrTheFolderName)
{
    UsageSnapshot snapshot;
    snapshot.projectLabels = {{"antigravity-project:p1", "Orbit"}};
    const AppStrings english {InterfaceLanguage::english, {}};
    EXPECT_EQ(StatusMenu::projectTitle("antigravity-project:p1", snapshot, english), "Orbit");
    // This text is the stored key for usage without a project, so it must match exactly; what the
    // row shows is chosen by language.
    EXPECT_EQ(StatusMenu::projectTitle("未归属目录", snapshot, english), "Unassigned");
    EXPECT_EQ(StatusMenu::projectTitle("未归属目录", snapshot, AppStrings {InterfaceLanguage::chinese, {}}),
              "未归属目录");
    EXPECT_EQ(StatusMenu::projectTitle("/home/user/projects/beta", snapshot, english), "beta");
}

} // namespace
} // namespace orvane
