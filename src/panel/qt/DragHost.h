#pragma once

#include <QMenu>
#include <QWidget>
#include <functional>
#include <memory>

namespace orvane {

// Carries the panel's content and answers a right-click with a menu built afresh for each click
// (the same menu as the tray icon's). Moving the panel is the drag handle's job, not a press on the
// content.
class DragHost final : public QWidget
{
public:
    explicit DragHost(QWidget* rootView, QWidget* parent = nullptr);

    // Builds the menu for one right-click; the host owns the menu it returns and deletes it once it
    // closes. Unset: no menu.
    std::function<std::unique_ptr<QMenu>()> contextualMenu;

    QWidget* rootView() const { return root; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* root;
};

} // namespace orvane
