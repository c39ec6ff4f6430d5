/*
 * Checks that a menu built from rows answers its keyboard shortcut while open, and that the values
 * rows carry turn into matching Qt variants.
 */
#include "app/qt/MenuBuilder.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>
#include <memory>

namespace orvane {
namespace {

TEST(MenuBuilderTest, AnOpenPopupAnswersItsKeyEquivalent)
{
    MenuRow quit;
    quit.title = "Quit orvane";
    quit.action = MenuAction::quit;
    quit.key = "q";
    MenuRow other;
    other.title = "Hide panel";
    other.action = MenuAction::togglePanel;
    QObject context;
    std::vector<MenuAction> chosen;
    const std::unique_ptr<QMenu> menu(
        MenuBuilder::build({other, MenuRow::separatorRow(), quit}, &context,
                           [&](MenuAction action, const QVariant&) { chosen.push_back(action); }));
    // popup returns at once, unlike exec, so the test can go on to send keys to the open menu.
    // Choosing the row also closes it.
    menu->popup(QPoint(10, 10));
    EXPECT_EQ(menu->actions()[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTest::keyClick(menu.get(), Qt::Key_Q);
    EXPECT_TRUE(chosen.empty()) << "a bare Q is no key equivalent";
    QTest::keyClick(menu.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(chosen, std::vector<MenuAction> {MenuAction::quit});
    EXPECT_FALSE(menu->isVisible());
}

TEST(MenuBuilderTest, RepresentedObjectsBecomeNumbersOrTexts)
{
    // 4,000,000,000 is above 2,147,483,647, the largest signed 32-bit number, so a variant holding
    // an int could not keep it. Hence the check of the type as well as the value.
    EXPECT_EQ(MenuBuilder::represented(std::uint32_t {4'000'000'000}).typeId(), QMetaType::UInt);
    EXPECT_EQ(MenuBuilder::represented(std::uint32_t {4'000'000'000}).toUInt(), 4'000'000'000U);
    EXPECT_EQ(MenuBuilder::represented(std::string("zh-Hans")), QVariant(QStringLiteral("zh-Hans")));
    EXPECT_FALSE(MenuBuilder::represented(std::monostate {}).isValid());
}

} // namespace
} // namespace orvane
