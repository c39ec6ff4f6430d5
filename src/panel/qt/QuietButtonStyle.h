#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QObject>
#include <QSize>
#include <QVariantAnimation>

class QAbstractButton;
class QPainter;

namespace orvane {

// The look of the panel's buttons: no chrome, only a soft rounded highlight that eases in under the
// pointer (0.12 s), darkens quickly on press (0.06 s) and lets go more slowly (0.14 s); a disabled
// button shows no hover tint and is drawn at half opacity. It watches the button it is given.
class QuietButtonStyle final : public QObject
{
public:
    static constexpr double hoverSeconds = 0.12;
    static constexpr double pressSeconds = 0.06;
    static constexpr double releaseSeconds = 0.14;
    static constexpr double disabledOpacity = 0.5;

    QuietButtonStyle(QAbstractButton* button, QSize inset);

    // How far the highlight reaches beyond the label on each side.
    QSize inset() const { return reach; }
    bool hovered() const { return hovering; }
    // 0 to 1: how far the hover and press tints have come in.
    double hoverAmount() const { return hover.currentValue().toDouble(); }
    double pressAmount() const { return press.currentValue().toDouble(); }

    // The highlight over the whole button, whose rectangle is the label grown by the inset.
    void paintHighlight(QPainter& painter, const PanelEnvironment& environment) const;
    QColor highlight(const PanelEnvironment& environment) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool value);
    void setPressed(bool value);
    void applyEnabled();
    static void animate(QVariantAnimation& animation, double target, double seconds);

    QAbstractButton* button;
    QSize reach;
    bool hovering = false;
    bool pressing = false;
    QVariantAnimation hover;
    QVariantAnimation press;
};

} // namespace orvane
