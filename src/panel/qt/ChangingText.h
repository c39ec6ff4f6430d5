#pragma once

#include "panel/TextChangeState.h"
#include "panel/qt/PanelEnvironment.h"
#include "platform/FontDescription.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane {

// A text that animates only what changed: numbers roll their changed digits up or down like an
// odometer, other texts cross-fade with a blur. One change runs at a time and a burst of values
// skips to the latest. With animations off in its environment it is plain text; with reduce motion
// it only fades. It draws nothing of its own while idle.
class ChangingText final : public QWidget
{
public:
    struct Options
    {
        Qt::Alignment alignment = Qt::AlignLeft;
        // Numbers may roll; such a text also holds its old bounds while a unit or a non-number
        // is replaced.
        bool perCharacter = false;
        // A smaller, secondary unit after the value, such as "tok/s".
        std::optional<std::string> unit;
        // A symbol image after the value and the unit (see PanelSymbol).
        std::optional<std::string> trailingSymbol;
    };

    // How one character (or the unit, or the symbol) is drawn at a moment of a change: its opacity,
    // blur radius and vertical offset in points (positive is down).
    struct GlyphLook
    {
        double visibility = 1;
        double blur = 0;
        double shift = 0;
    };
    struct DrawnGlyph
    {
        std::string text;
        bool outgoing = false;
        GlyphLook look;
        // Where the glyph's layer puts it, in the text's own coordinates, before any roll.
        QRectF place;
    };

    ChangingText(std::string value, Options options, QWidget* parent = nullptr);

    ~ChangingText() override;

    // Starts a change to `value` (or queues it behind the running one).
    void setValue(std::string value);
    // The latest value asked for.
    const std::string& value() const { return latest; }

    void setEnvironment(const PanelEnvironment& environment);
    void setFontDescription(const FontDescription& description);
    void setInk(InkRole role);
    // How far the text may shrink to fit a narrower place, as a fraction of its size.
    void setMinimumScale(double scale);
    // Room around the text that drawing may use (a rolling digit's travel); the wheel viewport
    // gives it and takes it back from the layout.
    void setOverhang(int points);

    // The animated state; none while animations are off.
    const TextChangeState* changeState() const { return state.get(); }
    bool changing() const { return state && state->changing(); }
    // The size another value would take in this text's fonts.
    QSizeF measure(const std::string& text) const;

    // Everything drawn at `time` (steady-clock seconds), arriving text first; what does not show is left out.
    std::vector<DrawnGlyph> drawnGlyphs(double time) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Glyph;
    struct Line;
    struct Layer;

    Line lineFor(const std::vector<std::string>& characters) const;
    QSizeF sizeOf(const Line& line) const;
    QSizeF heldSize() const;
    bool unitChanged() const;
    QRectF textArea() const;
    double fitScale(const Line& line) const;
    void holdOutgoingScale();
    std::vector<Layer> layers() const;
    std::optional<GlyphLook> lookOf(const Glyph& glyph, const Layer& layer, double time) const;
    void paintGlyph(QPainter& painter, const Glyph& glyph, QPointF origin, double visibility, double blur);
    void settle();
    void startAnimating();
    void updateAccessibleName();
    void refreshMetrics();

    Options options;
    PanelEnvironment environment;
    FontDescription description;
    double advance(const QString& character) const;

    QFont valueFont;
    QFont unitFont;
    std::unique_ptr<QFontMetricsF> valueMetrics;
    std::unique_ptr<QFontMetricsF> unitMetrics;
    double cell = 0;
    // Shaping a character is the dearest part of laying out a text; a label keeps few of them.
    mutable std::unordered_map<QString, double> advances;
    bool digitCells = false;
    InkRole ink = InkRole::primary;
    double minimumScale = 1;
    int overhang = 0;

    // Values given before the text is first shown replace it without a change, as a view that is
    // built with its value does not animate it in.
    bool appeared = false;
    std::string latest;
    std::vector<std::string> plainCharacters;
    std::unique_ptr<TextChangeState> state;
    QSizeF measuredSize;
    QSizeF previousSize;
    // The scale the leaving text was drawn at when its change began; it keeps it to the end.
    double previousScale = 1;
    QTimer frameTimer;
    QTimer settleTimer;
};

} // namespace orvane
