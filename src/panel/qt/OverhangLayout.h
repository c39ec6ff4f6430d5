#pragma once

#include <QLayout>
#include <QMargins>
#include <memory>

namespace orvane {

// A layout of one widget that reaches `overhang` beyond the cell its parent layout gives it, while
// the parent lays out only the cell. Qt clips a widget to its own rectangle and its layouts refuse
// negative margins, so what must draw a little outside its place (a quiet button's highlight, a
// rolling digit) is made larger by the overhang and this layout takes that back from its size.
class OverhangLayout : public QLayout
{
public:
    OverhangLayout(QWidget* widget, QMargins overhang);
    ~OverhangLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::unique_ptr<QLayoutItem> item;
    QMargins overhang;
};

} // namespace orvane
