/*
 * Checks a token count that shows a dash, a short form or the full number, depending on the flag
 * given to display() and on whether the pointer is over it. Its size is that of the full number
 * throughout, so hovering cannot shift what lies around it.
 */
#include "panel/qt/TokenCount.h"

#include "panel/qt/ChangingText.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QTest>

namespace orvane {
namespace {

// Delivers the enter or leave event directly, so the caller can check the result at once.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &event);
    }
}

TEST(TokenCountTest, TheFrameIsTheFullNumbersSizeInEveryForm)
{
    TokenCount count(13, FontWeight::medium, InkRole::primary);
    count.show();
    count.display(1'234'567, true);
    const QSizeF full = count.text()->measure("1,234,567");
    // Rounded up to whole pixels, so a width of 61.2 would give 62 and the last digit is not cut.
    const QSize expected(static_cast<int>(std::ceil(full.width())), static_cast<int>(std::ceil(full.height())));
    EXPECT_EQ(count.shownText(), "—");
    EXPECT_EQ(count.size(), expected);

    count.display(1'234'567, false);
    EXPECT_EQ(count.shownText(), "1.23M");
    EXPECT_EQ(count.size(), expected);

    hover(count, true);
    EXPECT_TRUE(count.hovered());
    EXPECT_EQ(count.shownText(), "1,234,567");
    EXPECT_EQ(count.size(), expected);
    EXPECT_FALSE(count.text()->changeState()->rolling) << "the forms cross-fade";

    hover(count, false);
    EXPECT_EQ(count.shownText(), "1.23M");
    EXPECT_EQ(count.size(), expected);
}

TEST(TokenCountTest, GroupingFollowsTheLocale)
{
    TokenCount count(12, FontWeight::regular, InkRole::secondary);
    count.display(56'010, false);
    PanelEnvironment chinese;
    chinese.locale = "zh_CN";
    // The number was displayed before the locale arrived, so this call has to regroup it without
    // another display().
    count.setEnvironment(chinese);
    EXPECT_EQ(count.fullText(), "56,010");
    PanelEnvironment german;
    german.locale = "de_DE";
    count.setEnvironment(german);
    EXPECT_EQ(count.fullText(), "56.010");
}

} // namespace
} // namespace orvane
