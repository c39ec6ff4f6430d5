#pragma once

#include "panel/BackdropDensity.h"

#include <QWidget>

namespace orvane {

// The translucent ground under the panel's content: the material, which the compositor blurs behind
// where it can, and a tint of the panel look's window colour over it, both set by one number, the
// panel opacity (BackdropDensity), and drawn as the panel's backdrop is (PanelBackdrop), as dense as
// the window's surface needs. The look is the palette's: a dark window colour draws the dark
// backdrop. In a window drawn opaque it paints the look's ground.
class GlassBackdropView final : public QWidget
{
public:
    explicit GlassBackdropView(QWidget* parent = nullptr);

    double density() const { return current.density; }
    // Clamped into 0...1; the same value again changes nothing.
    void setDensity(double value);

    double materialAlpha() const { return current.materialAlpha(); }
    bool materialHidden() const { return current.materialHidden(); }
    double tintAlpha() const { return current.tintAlpha(); }
    bool dark() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    BackdropDensity current;
};

} // namespace orvane
