/*
 * Checks how an Antigravity window is resolved to a session, a project or nothing. The host's
 * title is tried first; if it settles nothing, the accessibility tree is walked for selected rows
 * and web view addresses, and a cut or missing title is matched against the sessions last. A test
 * sets up the fixture's sessions, projects and fakes, shows windows, then calls resolve(), which
 * turns the answer into a short text. Time is simulated: reading an element advances the fake's
 * clock, so limits are tested without waiting.
 */
#include "host/AntigravityWindowContext.h"

#include "fakes/FakeAccessibility.h"
#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <cctype>

namespace orvane {
namespace {

using testing::FakeAccessibility;
using testing::FakeAccessibilityElement;
using testing::FakeWorkspace;
using Attribute = AccessibilityAttribute;
using Node = std::shared_ptr<FakeAccessibilityElement>;

// The host, the frontmost application and the fake's application entry have to share this id, or
// the window counts as being in the background or has no tree.
constexpr std::int32_t pid = 900;
const std::string idA = "6f1c2d3e-4a5b-4c6d-8e7f-000000000001";
const std::string idB = "6f1c2d3e-4a5b-4c6d-8e7f-000000000002";
const std::string projectID = "5a4b3c2d-1e0f-4a9b-8c7d-00000000000a";
// The projects map is keyed by this prefixed form, while a web view route carries the bare
// projectID.
const std::string projectKey = "antigravity-project:" + projectID;

AgentSession session(const std::string& id, const std::string& title)
{
    AgentSession result;
    result.source = AgentSource::antigravity;
    result.id = id;
    result.title = title;
    return result;
}

AgentHostIdentity host(const std::string& title)
{
    return {7, pid, "com.google.antigravity", "Antigravity", title};
}

std::string uppercased(std::string text)
{
    for (auto& c : text) {
        // toupper() is undefined for negative values other than EOF, so the character passes
        // through unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// What a resolved context names: "session:" + title, "project:" + label, or "none".
std::string named(const std::optional<ViewedContext>& context)
{
    if (!context) {
        return "none";
    }
    // An empty threadID is what marks a context as a project rather than a session.
    return context->threadID.empty() ? "project:" + context->projectName : "session:" + context->title;
}

// Starts each test with Antigravity in front, two sessions and one project. resolve() reads the
// fields when called, so a test may change them between two calls.
class AntigravityWindowContextTest : public ::testing::Test
{
protected:
    AntigravityWindowContextTest()
    {
        workspace.frontmost = RunningApplication {pid, "com.google.antigravity", "Antigravity"};
    }

    std::string resolve(const std::string& title)
    {
        return named(AntigravityWindowContext::resolve(host(title), sessions, projects, desktop));
    }

    // A standard window with these children, the only window of the application unless more are added.
    Node window(const std::optional<std::string>& title, std::initializer_list<Node> children)
    {
        auto node = accessibility.element();
        node->set(Attribute::subrole, std::string("AXStandardWindow"));
        // Without a title the attribute stays unset, which is not the same as an empty string.
        if (title) {
            node->set(Attribute::title, *title);
        }
        node->children(children);
        return node;
    }

    void showWindows(std::initializer_list<Node> windows)
    {
        // A new application element replaces the old one, so each call drops the windows shown
        // before.
        auto application = accessibility.element();
        application->set(Attribute::windows, std::vector<AccessibilityElementRef>(windows.begin(), windows.end()));
        accessibility.applications[pid] = application;
    }

    Node row(const std::string& title, bool selected = true, const std::string& role = "AXRow")
    {
        auto node = accessibility.element(role, title);
        node->set(Attribute::selected, selected);
        return node;
    }

    Node webView(const std::string& url)
    {
        auto node = accessibility.element("AXWebArea");
        node->set(Attribute::url, url);
        return node;
    }

    std::vector<AgentSession> sessions {session(idA, "Refactor the parser"), session(idB, "Write the release notes")};
    std::map<std::string, std::string> projects {{projectKey, "orbit"}};
    FakeAccessibility accessibility;
    FakeWorkspace workspace;
    // Declared last because members are built in order of declaration and this one takes both
    // fakes. The function hands the walk the simulated time.
    AntigravityWindowContext::Desktop desktop {accessibility, workspace, [this] { return accessibility.uptime(); }};
};

TEST_F(AntigravityWindowContextTest, ATitleNamingOneSessionNeedsNoAccessibility)
{
    // The tree names the other session, so reading it could show in the answer as well as in the
    // call count.
    showWindows({window("x", {row("Write the release notes")})});

    EXPECT_EQ(resolve("Refactor the parser — orbit"), "session:Refactor the parser");
    EXPECT_EQ(accessibility.calls, 0);
}

TEST_F(AntigravityWindowContextTest, TheTitleNamesAProjectByItsLabel)
{
    // Without permission the tree cannot answer, so each result comes from the title alone.
    accessibility.trusted = false;
    // A whole title matches a label in any case, so "ORBIT" finds "orbit", but with "Orbit" also
    // present "orbit" fits two labels and gives none. Surrounding white space is ignored, and a
    // dash separates only with spaces around it.
    const std::vector<std::tuple<std::string, std::map<std::string, std::string>, std::string>> cases = {
        {"ORBIT", {{projectKey, "orbit"}}, "project:orbit"},
        {"  Antigravity — orbit\n", {{projectKey, "orbit"}}, "project:orbit"},
        {"Antigravity | orbit", {{projectKey, "orbit"}}, "project:orbit"},
        // After a separator the label must match in case.
        {"Antigravity — Orbit", {{projectKey, "orbit"}}, "none"},
        {"orbit", {{projectKey, "orbit"}, {"antigravity-project:other", "Orbit"}}, "none"},
        {"Antigravity—orbit", {{projectKey, "orbit"}}, "none"},
    };
    for (const auto& [title, labels, expected] : cases) {
        projects = labels;
        EXPECT_EQ(resolve(title), expected) << title;
    }
}

TEST_F(AntigravityWindowContextTest, ACutOrMissingTitleFallsBackOnTheSessions)
{
    accessibility.trusted = false;
    // Either "…" or "..." marks a cut, and the part before it is compared without regard to case.
    // "Refactor" with 8 characters is enough to name the session; "Refacto" with 7 is not.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Refactor the par…", "session:Refactor the parser"},
        {"refactor the par...", "session:Refactor the parser"},
        {"Refactor…", "session:Refactor the parser"},
        {"Refacto…", "none"},
        {"Re…", "none"},
        // Two untitled conversations cannot be told apart.
        {"", "none"},
        {"Antigravity", "none"},
    };
    for (const auto& [title, expected] : cases) {
        EXPECT_EQ(resolve(title), expected) << title;
    }

    // With one session left, a title that is empty or only the application's name can mean nothing
    // else. A title that says something different still gives none.
    sessions.resize(1);
    EXPECT_EQ(resolve(""), "session:Refactor the parser");
    EXPECT_EQ(resolve("antigravity"), "session:Refactor the parser");
    EXPECT_EQ(resolve("Something else"), "none");
}

TEST_F(AntigravityWindowContextTest, WithoutPermissionOrInTheBackgroundTheTreeIsNotRead)
{
    // One session gives the fallback a definite answer, which differs from the "none" of the tree.
    sessions.resize(1);
    // The tree would say "none": its local web view names nothing known.
    showWindows({window("Antigravity", {webView("http://127.0.0.1:7070/conversation/" + idB)})});
    ASSERT_EQ(resolve("Antigravity"), "none");

    accessibility.trusted = false;
    // Reset after the first resolve, which did read the tree, so the zero at the end covers all
    // three later calls: no permission, another application in front, and none in front.
    accessibility.messages = 0;
    EXPECT_EQ(resolve("Antigravity"), "session:Refactor the parser");
    accessibility.trusted = true;

    workspace.frontmost = RunningApplication {pid + 1, "org.gnome.Terminal", "Terminal"};
    EXPECT_EQ(resolve("Antigravity"), "session:Refactor the parser");
    workspace.frontmost.reset();
    EXPECT_EQ(resolve("Antigravity"), "session:Refactor the parser");
    EXPECT_EQ(accessibility.messages, 0);
}

TEST_F(AntigravityWindowContextTest, TheWindowIsChosenAmongTheStandardWindows)
{
    // Each call makes a new row, so no element is shared between two windows or trees.
    const auto rowA = [this] { return row("Refactor the parser"); };
    const auto rowB = [this] { return row("Write the release notes"); };
    auto palette = window("Workspace", {rowB()});
    palette->set(Attribute::subrole, std::string("AXFloatingWindow"));

    // With several standard windows, the one whose title equals the host's is walked, here the
    // second.
    showWindows({window("Other", {rowB()}), window("Workspace", {rowA()})});
    EXPECT_EQ(resolve("Workspace"), "session:Refactor the parser");

    // Neither title matches, so no window is walked, and "Workspace" is not a cut title that could
    // fall back on a session.
    showWindows({window("Other", {rowA()}), window("Another", {rowB()})});
    EXPECT_EQ(resolve("Workspace"), "none");

    // One standard window is the window, whatever its title; other kinds of window do not count.
    showWindows({palette, window("Other", {rowA()})});
    EXPECT_EQ(resolve("Workspace"), "session:Refactor the parser");

    // Two untitled windows cannot be told apart by an empty host title, and two sessions leave the
    // fallback without a single answer.
    showWindows({window(std::nullopt, {rowA()}), window(std::nullopt, {rowB()})});
    EXPECT_EQ(resolve(""), "none");

    accessibility.applications.clear();
    EXPECT_EQ(resolve("Workspace"), "none");
}

TEST_F(AntigravityWindowContextTest, TheWalkDecidesOnWhatItFinds)
{
    const std::string local = "http://127.0.0.1:7070";
    // The expected text is what named() gives, or the word "fallback" where the walk must leave
    // the decision to the cut title.
    struct Case
    {
        std::string name;
        std::vector<Node> nodes;
        std::string expected;
    };
    // "none" is a decision, unlike "fallback": a local web view with an unknown id or no id
    // settles on none, as do rows naming two sessions. A remote page or an unselected row settles
    // nothing. A project found first does not end the walk, since a later session row beats it.
    // Ids in routes match in any case.
    const std::vector<Case> cases = {
        {"a selected row", {row("Write the release notes")}, "session:Write the release notes"},
        {"a row not selected", {row("Write the release notes", false)}, "fallback"},
        {"a tab", {row("Write the release notes", true, "AXTab")}, "session:Write the release notes"},
        {"a cell is not selectable", {row("Write the release notes", true, "AXCell")}, "fallback"},
        {"a row naming a project", {row("Antigravity — orbit")}, "project:orbit"},
        {"a route to a session", {webView(local + "/conversation/" + idB)}, "session:Write the release notes"},
        {"a route in the fragment",
         {webView("http://localhost/#/c/" + uppercased(idB))},
         "session:Write the release notes"},
        {"a route to a project", {webView(local + "/project/" + projectID + "/")}, "project:orbit"},
        {"a session row beats a project route",
         {webView(local + "/project/" + projectID), row("Refactor the parser")},
         "session:Refactor the parser"},
        {"an unknown local route", {webView(local + "/conversation/6f1c2d3e-4a5b-4c6d-8e7f-0000000000ff")}, "none"},
        {"a local route that is no id", {webView(local + "/settings")}, "none"},
        {"two rows naming different sessions", {row("Refactor the parser"), row("Write the release notes")}, "none"},
        {"the same session twice",
         {row("Refactor the parser"), webView(local + "/c/" + idA)},
         "session:Refactor the parser"},
        {"a remote web view", {webView("https://example.com/conversation/" + idB)}, "fallback"},
        {"nothing", {accessibility.element("AXGroup")}, "fallback"},
    };
    // The cut title falls back on the first session wherever the walk leaves the answer open.
    const std::string fallback = "session:Refactor the parser";
    for (const auto& [name, nodes, expected] : cases) {
        auto group = accessibility.element("AXGroup");
        group->set(Attribute::children, std::vector<AccessibilityElementRef>(nodes.begin(), nodes.end()));
        // The only standard window is taken although its title differs from the host's, so each
        // case reaches the walk.
        showWindows({window("Antigravity", {group})});
        EXPECT_EQ(resolve("Refactor the par…"), expected == "fallback" ? fallback : expected) << name;
    }
}

TEST_F(AntigravityWindowContextTest, TheWalkQueuesAtMostOneHundredSixtyElements)
{
    // The window takes the first place in the queue, so 159 of its children fit.
    for (const std::size_t position : {std::size_t(158), std::size_t(159)}) {
        auto root = window("Antigravity", {});
        std::vector<AccessibilityElementRef> children;
        std::vector<Node> fillers;
        for (std::size_t index = 0; index < 200; ++index) {
            auto node = index == position ? row("Write the release notes") : accessibility.element("AXStaticText");
            // Answered at once, so that only the element bound can end the walk.
            node->answerDelay = 0;
            // Kept a second time as fakes, because the read counters are needed after the walk.
            fillers.push_back(node);
            children.push_back(node);
        }
        root->set(Attribute::children, children);
        showWindows({root});

        const auto found = resolve("Antigravity");
        // Index 158 is the 159th child and, after the window, the 160th element queued, so its row
        // is found. Index 159 would be the 161st and is left out; the title then fits two sessions
        // and gives none.
        EXPECT_EQ(found, position == 158 ? "session:Write the release notes" : "none") << position;
        // Children 0 to 158 are read in both rounds, which shows that the bound ended the walk and
        // not the row it found.
        const auto visited = std::count_if(fillers.begin(), fillers.end(), [](const Node& n) { return n->reads > 0; });
        EXPECT_EQ(visited, 159) << position;
    }
}

TEST_F(AntigravityWindowContextTest, TheWalkStopsWhenItsTimeIsUp)
{
    // Breadth first: the selected row sits deep below a chain of groups.
    const auto chain = [this](double delay) {
        // Built from the inside out: the row is wrapped ten times, so every group has to be read
        // before the row is reached.
        Node deepest = row("Write the release notes");
        for (int depth = 0; depth < 10; ++depth) {
            auto group = accessibility.element("AXGroup");
            group->children({deepest});
            group->answerDelay = delay;
            deepest = group;
        }
        return deepest;
    };

    // Ten groups with two reads of 0.001 s each cost 0.02 s, well within the limit.
    showWindows({window("Antigravity", {chain(0.001)})});
    EXPECT_EQ(resolve("Antigravity"), "session:Write the release notes");

    // Two reads of 0.01 s per group: the row is not reached within 0.13 s.
    showWindows({window("Antigravity", {chain(0.01)})});
    const double start = accessibility.now;
    EXPECT_EQ(resolve("Antigravity"), "none");
    const double windowChoice = 3 * 0.001;
    // The limit is checked between elements, so one group begun in time may still finish its two
    // reads: 0.003 + 0.13 + 0.02 = 0.153 s at most. The whole chain would need 0.2 s. The last
    // term absorbs rounding.
    EXPECT_LE(accessibility.now - start, windowChoice + 0.13 + 2 * 0.01 + 1e-9);
}

TEST_F(AntigravityWindowContextTest, AnApplicationThatDoesNotAnswerCostsOneTimeOutPerMessage)
{
    auto hung = accessibility.element("AXGroup");
    // Far longer than the messaging time-out, so each message to this element fails when the
    // time-out ends.
    hung->answerDelay = 30;

    // The row is queued before the hung element, so it is already found when the time runs out,
    // and the finding stands.
    showWindows({window("Antigravity", {row("Write the release notes"), hung})});
    const double start = accessibility.now;
    EXPECT_EQ(resolve("Antigravity"), "session:Write the release notes");
    EXPECT_EQ(accessibility.messagingTimeout, 0.075);
    // Its role and its children: two messages that fail after the time-out each.
    EXPECT_EQ(hung->reads, 2);
    // Two time-outs make 0.15 s, with 0.05 s left for all other reads. Waiting for the answers
    // would take 60 s.
    EXPECT_LT(accessibility.now - start, 2 * 0.075 + 0.05);

    // Met first, it uses up the walk's time before the row is reached.
    showWindows({window("Antigravity", {hung, row("Write the release notes")})});
    // The two time-outs take 0.15 s, more than the walk's 0.13 s, and with two sessions this title
    // has no fallback.
    EXPECT_EQ(resolve("Antigravity"), "none");
}

} // namespace
} // namespace orvane
