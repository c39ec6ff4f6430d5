/*
 * Exercises a text widget that animates from one value to the next. A new value on a shown text
 * starts a change, visible through changeState(); values arriving meanwhile wait, and the latest
 * replaces the others. Some tests run the event loop until changing() turns false, while the
 * drawing tests ask drawnGlyphs() for a chosen time after startedAt and so need not catch the
 * moment live. The environment handed to PanelText::restyle decides whether changes may roll,
 * merely fade or do not animate.
 */
#include "panel/qt/ChangingText.h"

#include "panel/qt/PanelClock.h"
#include "panel/qt/PanelText.h"

#include <gtest/gtest.h>

#include <QTest>
#include <map>
#include <memory>

namespace orvane {
namespace {

// Waits, on a loaded machine as long as it takes, until a text has settled.
bool settles(const ChangingText& text)
{
    // Events keep being processed during the wait. It gives up after 5000 ms and returns false, so
    // callers have to check the result.
    return QTest::qWaitFor([&] { return !text.changing(); }, 5000);
}

// A shown text in the host's 13-point font, optionally with the speed unit.
std::unique_ptr<ChangingText> shownText(const std::string& value, bool perCharacter, bool unit,
                                        PanelEnvironment environment = {})
{
    auto text = std::make_unique<ChangingText>(
        value,
        ChangingText::Options {Qt::AlignLeft, perCharacter, unit ? std::optional<std::string>("tok/s") : std::nullopt,
                               std::nullopt});
    // The environment reaches the text here. The text must also be shown before it is returned: a
    // value set earlier would not animate, and the callers would have no change to observe.
    PanelText::restyle(*text, environment, 13, FontWeight::semibold, true);
    text->show();
    return text;
}

TEST(ChangingTextTest, AChangeAnimatesOnlyUntilItSettles)
{
    const auto text = shownText("12.0", true, false);
    EXPECT_FALSE(text->changing());
    text->setValue("12.4");
    EXPECT_TRUE(text->changing());
    EXPECT_TRUE(text->changeState()->rolling);
    // Positions count characters from 0, so the 4 that replaces the 0 stands at 3.
    EXPECT_EQ(text->changeState()->changes.inserted, (std::set<int> {3}));
    EXPECT_TRUE(settles(*text));
    EXPECT_EQ(text->changeState()->current(), "12.4");
    EXPECT_EQ(text->accessibleName(), "12.4");
}

TEST(ChangingTextTest, ABurstShowsTheFirstValueThenTheLatest)
{
    const auto text = shownText("A", false, false);
    text->setValue("B");
    text->setValue("C");
    text->setValue("D");
    // B is already running when C and D arrive, so they have to wait, and D takes the place of C.
    EXPECT_EQ(text->changeState()->current(), "B");
    EXPECT_EQ(text->value(), "D") << "the latest value is what the text stands for";
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->changeState()->generation == 2; }, 5000));
    EXPECT_TRUE(text->changing()) << "the pending value starts as soon as the first change settles";
    EXPECT_EQ(text->changeState()->previous, "B");
    EXPECT_EQ(text->changeState()->current(), "D");
    EXPECT_TRUE(settles(*text));
    // Three values made two changes, so C was dropped rather than played.
    EXPECT_EQ(text->changeState()->generation, 2);
}

TEST(ChangingTextTest, ANumberWithAUnitHoldsItsOldBoundsUntilTheChangeSettles)
{
    const auto withUnit = shownText("100.0", true, true);
    const int wide = withUnit->sizeHint().width();
    const int narrow = static_cast<int>(std::ceil(withUnit->measure("99.5").width()));
    // Without a real difference in width, the checks below could not tell the old bounds from the
    // new ones.
    ASSERT_LT(narrow, wide);
    withUnit->setValue("99.5");
    EXPECT_TRUE(withUnit->changeState()->rolling);
    EXPECT_EQ(withUnit->sizeHint().width(), wide) << "still as wide as the text that leaves";
    EXPECT_TRUE(settles(*withUnit));
    EXPECT_EQ(withUnit->sizeHint().width(), narrow);

    // A bare rolling number takes its new width at once.
    const auto bare = shownText("100.0", true, false);
    bare->setValue("99.5");
    EXPECT_EQ(bare->sizeHint().width(), static_cast<int>(std::ceil(bare->measure("99.5").width())));

    // A number replaced by a non-number holds its bounds only when it may roll.
    const auto label = shownText("12.0", true, false);
    const int number = label->sizeHint().width();
    label->setValue("—");
    EXPECT_FALSE(label->changeState()->rolling);
    EXPECT_EQ(label->sizeHint().width(), number);
    // Same value and style as label but without perCharacter, so number is its old width too, and
    // a smaller hint means that nothing was held.
    const auto plain = shownText("12.0", false, false);
    plain->setValue("—");
    EXPECT_LT(plain->sizeHint().width(), number);
}

TEST(ChangingTextTest, WithoutAnimationsTheFinalTextAppearsAtOnce)
{
    PanelEnvironment still;
    still.textAnimationsEnabled = false;
    const auto text = shownText("12.0", true, true, still);
    // With animations off there is no change state at all, so a reader of changeState() must allow
    // for null.
    EXPECT_EQ(text->changeState(), nullptr);
    text->setValue("100.0");
    EXPECT_FALSE(text->changing());
    EXPECT_EQ(text->sizeHint().width(), static_cast<int>(std::ceil(text->measure("100.0").width())));
    EXPECT_EQ(text->accessibleName(), "100.0 tok/s");
}

TEST(ChangingTextTest, ValuesGivenBeforeTheTextIsShownDoNotAnimate)
{
    ChangingText text("—", {Qt::AlignLeft, true, std::nullopt, std::nullopt});
    text.setValue("12.0");
    EXPECT_FALSE(text.changing());
    // The new value goes into the existing state without counting as a change, so generation stays
    // 0.
    EXPECT_EQ(text.changeState()->current(), "12.0");
    EXPECT_EQ(text.changeState()->generation, 0);
}

TEST(ChangingTextTest, DigitsDrawnInEqualCellsKeepANumberItsWidth)
{
    const auto text = shownText("0", true, false);
    EXPECT_EQ(text->measure("111.1").width(), text->measure("888.8").width());
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

// The glyphs of one layer that animate at `time`, by their text.
std::map<std::string, ChangingText::GlyphLook> moving(const ChangingText& text, bool outgoing, double time)
{
    std::map<std::string, ChangingText::GlyphLook> found;
    for (const ChangingText::DrawnGlyph& glyph : text.drawnGlyphs(time)) {
        // Blur alone does not count as moving. A glyph listed with shift 0 is therefore there
        // because its visibility is below 1.
        if (glyph.outgoing == outgoing && (glyph.look.visibility < 1 || glyph.look.shift != 0)) {
            // The text is the key, so when equal characters move in two places the later one
            // replaces the earlier. A size of 1 means one distinct text, not necessarily one
            // glyph.
            found[glyph.text] = glyph.look;
        }
    }
    return found;
}

TEST(ChangingTextTest, ChangedDigitsRollInTheirDirectionWhileTheRestStandsStill)
{
    const auto rising = shownText("12.0", true, true);
    rising->setValue("12.4");
    const double early = rising->changeState()->startedAt + 0.09;
    // Shift follows the screen's downward axis: above 0 means lower than the resting place. For
    // the falling digit further down, the sign is reversed.
    const auto arriving = moving(*rising, false, early);
    ASSERT_EQ(arriving.size(), 1u) << "only the last digit moves; the unit keeps its place";
    EXPECT_GT(arriving.at("4").shift, 0) << "a rising digit comes up from below";
    EXPECT_GT(arriving.at("4").blur, 0);
    EXPECT_LE(arriving.at("4").blur, 1.5);
    const auto leaving = moving(*rising, true, early);
    ASSERT_EQ(leaving.size(), 1u);
    EXPECT_LT(leaving.at("0").shift, 0) << "and the old one rises out";

    const auto falling = shownText("12.4", true, false);
    falling->setValue("12.0");
    EXPECT_LT(moving(*falling, false, falling->changeState()->startedAt + 0.09).at("0").shift, 0);

    // Once the change has run its length nothing leaves, and the digit sits within a hair of its place.
    const double late = rising->changeState()->startedAt + TextChangeState::duration;
    EXPECT_TRUE(moving(*rising, true, late).empty());
    // A glyph may still be listed for a tiny leftover shift, so the loop bounds that shift instead
    // of demanding an empty map.
    for (const auto& [glyph, look] : moving(*rising, false, late)) {
        EXPECT_EQ(look.visibility, 1) << glyph;
        EXPECT_LT(std::abs(look.shift), 0.05) << glyph;
    }
}

TEST(ChangingTextTest, AUnitBesideANumberThatChangesWidthFades)
{
    const auto text = shownText("9.9", true, true);
    text->setValue("10.2");
    const auto arriving = moving(*text, false, text->changeState()->startedAt + 0.1);
    // Going from three characters to four moves the place of the unit. It is listed with shift 0,
    // so it fades in there instead of sliding, unlike in 12.0 to 12.4, where it is not listed at
    // all.
    EXPECT_EQ(arriving.count("tok/s"), 1u);
    EXPECT_EQ(arriving.at("tok/s").shift, 0) << "units never move";
}

TEST(ChangingTextTest, BothTextsOfAChangeKeepTheScaleAndPlacesTheyWereShownAt)
{
    // A speed as the card shows it, 26 points, in room for only 80 % of its width: it is shrunk.
    ChangingText text("166749.7", {Qt::AlignLeft, true, "tok/s", std::nullopt});
    PanelText::restyle(text, {}, 26, FontWeight::semibold, true);
    // The floor of 0.7 lies below the 0.8 that the width asks for, so the text can shrink far
    // enough to fit. Cutting the width to whole pixels makes the scale slightly smaller, which the
    // height tolerance of 1 allows for.
    text.setMinimumScale(0.7);
    const QSizeF natural = text.measure("166749.7");
    text.setFixedWidth(static_cast<int>(natural.width() * 0.8));
    text.show();
    const auto shown = text.drawnGlyphs(PanelClock::now());
    ASSERT_EQ(shown.size(), 9u) << "eight characters and the unit";
    EXPECT_NEAR(shown.front().place.height(), natural.height() * 0.8, 1);

    // It rolls to a value that fits at full size.
    text.setValue("12.3");
    ASSERT_TRUE(text.changeState()->rolling);
    std::vector<ChangingText::DrawnGlyph> leaving;
    std::vector<ChangingText::DrawnGlyph> arriving;
    for (auto& glyph : text.drawnGlyphs(text.changeState()->startedAt + 0.05)) {
        (glyph.outgoing ? leaving : arriving).push_back(glyph);
    }
    // The leaving text stays whole where it was, at its size: the point does not stay behind for
    // the arriving text, nor does the unit vanish past the edge.
    ASSERT_EQ(leaving.size(), shown.size());
    for (std::size_t at = 0; at < shown.size(); ++at) {
        EXPECT_EQ(leaving[at].text, shown[at].text);
        EXPECT_NEAR(leaving[at].place.left(), shown[at].place.left(), 0.01) << shown[at].text;
        EXPECT_NEAR(leaving[at].place.width(), shown[at].place.width(), 0.01) << shown[at].text;
        EXPECT_NEAR(leaving[at].place.top(), shown[at].place.top(), 0.01) << shown[at].text;
        EXPECT_LE(leaving[at].place.right(), text.width() + 0.01) << shown[at].text;
    }
    // The arriving text takes its own full size.
    ASSERT_EQ(arriving.size(), 5u);
    EXPECT_NEAR(arriving.front().place.height(), text.measure("12.3").height(), 1);
    EXPECT_TRUE(settles(text));
}

TEST(ChangingTextTest, ReduceMotionOnlyFades)
{
    PanelEnvironment reduced;
    reduced.reduceMotion = true;
    // The first pair would roll under normal settings and the second would cross-fade, so both
    // kinds of change are covered.
    for (auto [from, to] : {std::pair {"12.0", "12.4"}, std::pair {"Running", "Idle"}}) {
        const auto text = shownText(from, true, false, reduced);
        text->setValue(to);
        const double middle = text->changeState()->startedAt + TextChangeState::duration / 2;
        for (bool outgoing : {false, true}) {
            const auto looks = moving(*text, outgoing, middle);
            // The loop below would pass on an empty map, so this makes sure that something is
            // fading.
            EXPECT_FALSE(looks.empty()) << from << " → " << to;
            for (const auto& [glyph, look] : looks) {
                EXPECT_EQ(look.blur, 0) << glyph;
                EXPECT_EQ(look.shift, 0) << glyph;
                EXPECT_GT(look.visibility, 0) << glyph;
                EXPECT_LT(look.visibility, 1) << glyph;
            }
        }
    }
    // Without reduce motion the same cross-fade blurs up to 4 points and never moves.
    const auto text = shownText("Running", true, false);
    text->setValue("Idle");
    for (const auto& [glyph, look] : moving(*text, true, text->changeState()->startedAt + 0.3)) {
        EXPECT_GT(look.blur, 1) << glyph;
        EXPECT_LE(look.blur, 4) << glyph;
        EXPECT_EQ(look.shift, 0) << glyph;
    }
}

} // namespace
} // namespace orvane
