#pragma once

#include <QWidget>

namespace orvane {

// The translucent ground under the panel's content: a soft "material" fill, which the compositor
// blurs behind where it can, and a tint of the panel look's window colour over it. One number, the
// panel opacity, sets both. In a window drawn without translucency it paints the tint colour opaque.
class GlassBackdropView final : public QWidget
{
public:
    // The material's own opacity at full strength; what lies behind shows through the rest.
    static constexpr double materialFill = 0.55;

    explicit GlassBackdropView(QWidget* parent = nullptr);

    double density() const { return currentDensity; }
    // Clamped into 0...1; the same value again changes nothing.
    void setDensity(double value);

    double materialAlpha() const { return material; }
    bool materialHidden() const { return currentDensity == 0; }
    double tintAlpha() const { return tint; }
    QColor tintColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double currentDensity = 0.9;
    double material = 1;
    double tint = 0;

    void applyDensity();
    void updateTint();
};

} // namespace orvane
