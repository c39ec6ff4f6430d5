/*
 * Tests how a changing text is animated. Texts are split into perceived characters, and the two
 * lists are compared to find which offsets leave and which arrive; a state object then chooses
 * between rolling and cross-fading and turns time stamps into progress. The time is passed in by
 * the caller, so no clock is needed. A change runs until finish is called, and requests made in
 * between wait in a single pending slot.
 */
#include "panel/TextChangeState.h"

#include "panel/CharacterChanges.h"
#include "panel/FiniteNumber.h"
#include "panel/RollingSpring.h"
#include "panel/TextCharacters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

using Offsets = std::set<int>;

CharacterChanges changes(const std::string& from, const std::string& to, bool positional)
{
    return CharacterChanges(textCharacters(from), textCharacters(to), positional);
}

TEST(TextChangeStateTest, CharactersAreWhatAUserPerceives)
{
    EXPECT_EQ(textCharacters("12.5"), (std::vector<std::string> {"1", "2", ".", "5"}));
    // A combining accent after its letter and an emoji joined from several code points each count
    // as one character, so an animation does not tear them apart.
    EXPECT_EQ(textCharacters("e\u0301—👩‍💻"), (std::vector<std::string> {"e\u0301", "—", "👩‍💻"}));
    EXPECT_TRUE(textCharacters("").empty());
}

TEST(TextChangeStateTest, PositionalChangesAlignNumbersAtTheirRightEnds)
{
    struct Case
    {
        const char* from;
        const char* to;
        Offsets removed;
        Offsets inserted;
    };
    // Offsets in removed count in the old text, those in inserted in the new one. From "9.9" to
    // "10.2" the decimal points line up at 1 and 2, so the 9 at 0 meets the 0 at 1 and the leading
    // 1 has no partner.
    const Case cases[] {
        {"128.5", "131.0", {1, 2, 4}, {1, 2, 4}},
        {"9.9", "10.2", {0, 2}, {0, 1, 3}},
        {"99.5", "100.0", {0, 1, 3}, {0, 1, 2, 4}},
        {"12.0", "12.4", {3}, {3}},
        {"7", "7", {}, {}},
    };
    for (const Case& c : cases) {
        const CharacterChanges found = changes(c.from, c.to, true);
        EXPECT_EQ(found.removed, c.removed) << c.from << " → " << c.to;
        EXPECT_EQ(found.inserted, c.inserted) << c.from << " → " << c.to;
    }
}

TEST(TextChangeStateTest, EditScriptKeepsTheLongestCommonRun)
{
    const CharacterChanges renamed = changes("今日累计", "今日模型", false);
    EXPECT_EQ(renamed.removed, (Offsets {2, 3}));
    EXPECT_EQ(renamed.inserted, (Offsets {2, 3}));
    // "unning" is shared. R and r differ, so the R goes and the five characters "Not r" come.
    const CharacterChanges grown = changes("Running", "Not running", false);
    EXPECT_EQ(grown.removed, (Offsets {0}));
    EXPECT_EQ(grown.inserted, (Offsets {0, 1, 2, 3, 4}));
    EXPECT_EQ(changes("", "ab", false).inserted, (Offsets {0, 1}));
    EXPECT_EQ(changes("ab", "", false).removed, (Offsets {0, 1}));
    EXPECT_EQ(changes("same", "same", false), CharacterChanges());
}

TEST(TextChangeStateTest, OnlyTextsThatReadCompletelyAsFiniteNumbersAreNumbers)
{
    EXPECT_EQ(finiteNumber("12.0"), 12.0);
    EXPECT_EQ(finiteNumber("-3"), -3.0);
    EXPECT_EQ(finiteNumber("+1e3"), 1000.0);
    // Leftover characters, spaces and overflow are refused. "+-1" guards the leading plus:
    // accepting it must not let a second sign through.
    for (const char* text : {"", "—", "inf", "-inf", "nan", "infinity", "12 ", " 12", "12.4K", "1e999", "+", "+-1"}) {
        EXPECT_EQ(finiteNumber(text), std::nullopt) << text;
    }
}

TEST(TextChangeStateTest, NumbersRollAndEverythingElseCrossFades)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool perCharacter;
        bool rolling;
        double direction;
    };
    // Rolling needs the per-character flag and a finite number on both sides. Its direction is the
    // sign of the change; a cross-fade reports 1.
    const Case cases[] {
        {"99.5", "100.0", true, true, 1},   {"131.0", "128.5", true, true, -1}, {"—", "12.0", true, false, 1},
        {"12.0", "—", true, false, 1},      {"inf", "12.0", true, false, 1},    {"12.0", "nan", true, false, 1},
        {"99.5", "100.0", false, false, 1},
    };
    for (const Case& c : cases) {
        TextChangeState state(c.from, c.perCharacter);
        state.request(c.to, 5);
        EXPECT_TRUE(state.changing()) << c.from << " → " << c.to;
        EXPECT_EQ(state.rolling, c.rolling) << c.from << " → " << c.to;
        EXPECT_EQ(state.rollDirection(), c.direction) << c.from << " → " << c.to;
        if (!c.rolling) {
            // A cross-fade replaces every character of both texts.
            EXPECT_EQ(state.changes.removed.size(), textCharacters(c.from).size());
            EXPECT_EQ(state.changes.inserted.size(), textCharacters(c.to).size());
        }
    }
}

TEST(TextChangeStateTest, TheSameValueStartsNothing)
{
    TextChangeState state("12.0", true);
    state.request("12.0", 1);
    EXPECT_FALSE(state.changing());
    // The generation counts the changes that were started, so it stays at 0, and progress reads as
    // complete.
    EXPECT_EQ(state.generation, 0);
    EXPECT_EQ(state.changes, CharacterChanges());
    EXPECT_EQ(state.progress(1), 1);
    EXPECT_EQ(state.rollProgress(1), 1);
}

TEST(TextChangeStateTest, ABurstShowsTheFirstChangeThenSkipsToTheLatest)
{
    TextChangeState state("A", false);
    state.request("B", 10.0);
    // B is still running, so C is kept as pending and then overwritten by D; C is never shown.
    state.request("C", 10.1);
    state.request("D", 10.2);
    EXPECT_EQ(state.current(), "B");
    EXPECT_EQ(state.pending, "D");
    EXPECT_EQ(state.generation, 1);

    // Finishing promotes the pending text and starts it at the time passed in, so D ends another
    // 0.36 s later, at 10.72.
    state.finish(10.36);
    EXPECT_EQ(state.previous, "B");
    EXPECT_EQ(state.current(), "D");
    EXPECT_EQ(state.pending, std::nullopt);
    EXPECT_EQ(state.generation, 2);
    EXPECT_EQ(state.startedAt, 10.36);

    state.finish(10.72);
    EXPECT_FALSE(state.changing());
    EXPECT_EQ(state.current(), "D");
    EXPECT_EQ(state.generation, 2);
}

TEST(TextChangeStateTest, APendingValueEqualToTheShownOneEndsTheBurstQuietly)
{
    TextChangeState state("1", true);
    state.request("2", 0);
    // Asking again for the text already on its way must not start a second change once the first
    // one ends.
    state.request("2", 0.1);
    state.finish(0.36);
    EXPECT_FALSE(state.changing());
    EXPECT_EQ(state.generation, 1);
}

TEST(TextChangeStateTest, FadeFollowsASmoothstepOverTheDuration)
{
    TextChangeState state("1", true);
    state.request("2", 100);
    EXPECT_EQ(state.progress(99), 0);
    EXPECT_EQ(state.progress(100), 0);
    EXPECT_NEAR(state.progress(100.18), 0.5, 1e-9);
    // After 0.09 of 0.36 s the fraction p is 0.25, and p² × (3 − 2p) gives 0.15625.
    EXPECT_NEAR(state.progress(100.09), 0.25 * 0.25 * (3 - 0.5), 1e-9);
    EXPECT_EQ(state.progress(100.36), 1);
    EXPECT_EQ(state.progress(200), 1);
    EXPECT_EQ(state.rollProgress(99), 0);
}

TEST(TextChangeStateTest, TheRollingSpringSettlesWithinItsDurationAfterASmallOvershoot)
{
    const RollingSpring& spring = RollingSpring::shared();
    EXPECT_EQ(spring.value(0), 0);
    double highest = 0;
    for (double t = 0; t <= 1; t += 0.0005) {
        highest = std::max(highest, spring.value(t));
        if (t >= RollingSpring::settlingDuration) {
            EXPECT_LT(std::abs(1 - spring.value(t)), RollingSpring::epsilon) << t;
        }
    }
    EXPECT_GT(highest, 1);
    EXPECT_LT(highest, 1.01);
    EXPECT_GT(spring.value(0.05), 0.2) << "a digit should be well on its way early";
    // At 0.2 s the value is still more than epsilon away from 1, so a settling duration clearly
    // shorter than that would fail the loop above.
    EXPECT_GT(std::abs(1 - spring.value(0.2)), RollingSpring::epsilon) << "still moving before it settles";
}

} // namespace
} // namespace orvane
