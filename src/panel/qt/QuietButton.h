#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QAbstractButton>

namespace orvane {

class QuietButtonStyle;

// A button of the panel: its label (a text or a symbol) with the quiet highlight behind it. The
// button is the label grown by the highlight's inset; place it with `placed()` so its neighbours
// are laid out against the label alone.
class QuietButton final : public QAbstractButton
{
public:
    QuietButton(QWidget* label, QSize inset, QWidget* parent = nullptr);

    QWidget* label() const { return content; }
    QuietButtonStyle& style() const { return *look; }
    void setEnvironment(const PanelEnvironment& environment);
    // A layout that holds the button and gives its parent layout the label's size.
    QLayout* placed();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content;
    QuietButtonStyle* look;
    PanelEnvironment environment;
};

} // namespace orvane
