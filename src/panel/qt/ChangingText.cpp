/*
 * Lays out and paints a short text whose changes are animated glyph by glyph. setValue passes a
 * value to TextChangeState, which holds the removed and inserted offsets; layers places the
 * leaving and arriving lines, and lookOf turns the time into opacity, blur and shift for both
 * paintEvent and drawnGlyphs. frameTimer only asks for repaints, while settleTimer ends a change
 * and lets a waiting value begin. Without a state the text is plain and comes from
 * plainCharacters. measuredSize and previousSize belong to the arriving and leaving lines and have
 * to follow each step of the state.
 */
#include "panel/qt/ChangingText.h"

#include "panel/TextCharacters.h"
#include "panel/qt/PanelBlur.h"
#include "panel/qt/PanelClock.h"
#include "panel/qt/PanelFont.h"
#include "panel/qt/PanelSymbol.h"
#include "panel/qt/TextReplacementBounds.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

constexpr int framesPerSecond = 60;
constexpr double unitKern = 1.5;
constexpr double symbolKern = 2;
constexpr double symbolFontSize = 8;
// How far a rolling digit starts below (or above) its place, in lines.
constexpr double rollTravel = 0.55;

int settleMilliseconds()
{
    return static_cast<int>(std::lround(TextChangeState::duration * 1000));
}

} // namespace

// One drawn piece of a line, positioned in unscaled points from the line's start. For a character,
// offset is its index in the character list and is matched against the state's removed and
// inserted sets; units and symbols leave it at 0 and are not looked up by it.
struct ChangingText::Glyph
{
    enum class Kind { character, unit, symbol };
    Kind kind = Kind::character;
    QString text;
    int offset = 0;
    double x = 0;
    double width = 0;
    // Where the character sits inside its cell when digits are drawn in equal cells.
    double inset = 0;
};

// A laid-out text before any shrinking; a Layer adds the scale and the position in the widget.
struct ChangingText::Line
{
    std::vector<Glyph> glyphs;
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

// One of the two texts of a change, placed: where its line starts and sits, and how far it is
// shrunk to fit.
struct ChangingText::Layer
{
    Line line;
    double scale = 1;
    bool outgoing = false;
    // The two texts were fitted at different scales, so no character can stand still between them.
    bool handedOver = false;
    double left = 0;
    double baseline = 0;
};

ChangingText::ChangingText(std::string value, Options options, QWidget* parent)
    : QWidget(parent)
    , options(std::move(options))
    , latest(std::move(value))
{
    // Texts only show; hovering and clicks belong to the views around them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    frameTimer.setTimerType(Qt::PreciseTimer);
    // Integer division gives 16, so the interval is 17 ms, slightly under 60 frames per second.
    frameTimer.setInterval(1000 / framesPerSecond + 1);
    connect(&frameTimer, &QTimer::timeout, this, [this] {
        // The timer stops itself once no change runs, but this last tick still repaints, so the
        // resting text replaces the final animated frame.
        if (!changing()) {
            frameTimer.stop();
        }
        update();
    });
    settleTimer.setSingleShot(true);
    settleTimer.setInterval(settleMilliseconds());
    connect(&settleTimer, &QTimer::timeout, this, [this] { settle(); });
    plainCharacters = textCharacters(latest);
    // The member is named through this because the parameter of the same name has already been
    // moved from.
    state = std::make_unique<TextChangeState>(latest, this->options.perCharacter);
    description = environment.typography.nsFont(13);
    refreshMetrics();
    updateAccessibleName();
}

ChangingText::~ChangingText() = default;

// Without a state the text is replaced at once, and before the first showing the state is rebuilt
// so that nothing animates. Otherwise the state receives the value, and sizes and timers are
// touched only if this call began a change. A value that arrives during a change leaves them alone
// until settle runs.
void ChangingText::setValue(std::string value)
{
    latest = value;
    updateAccessibleName();
    if (!state) {
        plainCharacters = textCharacters(latest);
        measuredSize = sizeOf(lineFor(plainCharacters));
        updateGeometry();
        update();
        return;
    }
    if (!appeared) {
        state = std::make_unique<TextChangeState>(latest, options.perCharacter);
        measuredSize = sizeOf(lineFor(state->currentCharacters()));
        updateGeometry();
        update();
        return;
    }
    const bool wasChanging = state->changing();
    if (!wasChanging) {
        // The outgoing layer keeps the frame of the text about to leave.
        previousSize = measuredSize;
    }
    state->request(std::move(value), PanelClock::now());
    if (!wasChanging && state->changing()) {
        holdOutgoingScale();
        measuredSize = sizeOf(lineFor(state->currentCharacters()));
        settleTimer.start();
        startAnimating();
        updateGeometry();
    }
}

void ChangingText::setEnvironment(const PanelEnvironment& changed)
{
    if (changed == environment) {
        return;
    }
    const bool animationsSwitched = changed.textAnimationsEnabled != environment.textAnimationsEnabled;
    environment = changed;
    if (animationsSwitched) {
        // The two forms are alternatives: a text switched back on starts idle with its value.
        frameTimer.stop();
        settleTimer.stop();
        state = environment.textAnimationsEnabled ? std::make_unique<TextChangeState>(latest, options.perCharacter)
                                                  : nullptr;
        plainCharacters = textCharacters(latest);
    }
    refreshMetrics();
}

void ChangingText::setFontDescription(const FontDescription& changed)
{
    description = changed;
    refreshMetrics();
}

void ChangingText::setInk(InkRole role)
{
    ink = role;
    // Colour does not affect the size, so a repaint is enough.
    update();
}

void ChangingText::setMinimumScale(double scale)
{
    // The lower bound of 0.1 keeps the text from being scaled to nothing.
    minimumScale = std::clamp(scale, 0.1, 1.0);
    updateGeometry();
}

void ChangingText::setOverhang(int points)
{
    overhang = points;
    updateGeometry();
}

// Has to run after each change of the description or the environment, since fonts, metrics, the
// digit cell and both line sizes depend on them. During a change the leaving line is measured
// again too, and its held scale is taken anew in the new font.
void ChangingText::refreshMetrics()
{
    valueFont = PanelFont::font(description);
    digitCells = PanelFont::monospacedDigits(description);
    unitFont = PanelFont::font(environment.typography.nsFont(10));
    valueMetrics = std::make_unique<QFontMetricsF>(valueFont);
    unitMetrics = std::make_unique<QFontMetricsF>(unitFont);
    cell = digitCells ? PanelFont::digitCell(*valueMetrics) : 0;
    // The cached widths belong to the old font and would misplace characters if they were kept.
    advances.clear();
    measuredSize = sizeOf(lineFor(state ? state->currentCharacters() : plainCharacters));
    if (state && state->changing()) {
        previousSize = sizeOf(lineFor(state->previousCharacters()));
        holdOutgoingScale();
    }
    updateGeometry();
    update();
}

ChangingText::Line ChangingText::lineFor(const std::vector<std::string>& characters) const
{
    Line line;
    const QFontMetricsF& metrics = *valueMetrics;
    line.ascent = metrics.ascent();
    line.descent = metrics.descent();
    double x = 0;
    for (std::size_t offset = 0; offset < characters.size(); ++offset) {
        Glyph glyph;
        glyph.text = QString::fromStdString(characters[offset]);
        glyph.offset = static_cast<int>(offset);
        glyph.x = x;
        const double width = advance(glyph.text);
        // Digits share one cell width and are centred in it, so changing a digit does not move its
        // neighbours. With a cell of 8 and a digit 6 wide, the inset is 1.
        if (digitCells && PanelFont::isDigit(glyph.text)) {
            glyph.width = cell;
            glyph.inset = (cell - width) / 2;
        } else {
            glyph.width = width;
        }
        x += glyph.width;
        line.glyphs.push_back(glyph);
    }
    if (options.unit) {
        // The gap is a space in the smaller unit font plus the kern. The unit stays outside the
        // character list, so it has no offset of its own to compare.
        x += unitMetrics->horizontalAdvance(QChar(' ')) + unitKern;
        Glyph glyph;
        glyph.kind = Glyph::Kind::unit;
        glyph.text = QString::fromStdString(*options.unit);
        glyph.x = x;
        glyph.width = unitMetrics->horizontalAdvance(glyph.text);
        x += glyph.width;
        line.glyphs.push_back(glyph);
        line.ascent = std::max(line.ascent, unitMetrics->ascent());
        line.descent = std::max(line.descent, unitMetrics->descent());
    }
    if (options.trailingSymbol) {
        x += metrics.horizontalAdvance(QChar(' ')) + symbolKern;
        Glyph glyph;
        glyph.kind = Glyph::Kind::symbol;
        glyph.text = QString::fromStdString(*options.trailingSymbol);
        glyph.x = x;
        // A symbol adds width only; the line's ascent and descent are not raised for it.
        glyph.width = PanelSymbol::extent(symbolFontSize);
        x += glyph.width;
        line.glyphs.push_back(glyph);
    }
    line.width = x;
    return line;
}

double ChangingText::advance(const QString& character) const
{
    // The cache is filled from const layout code and is keyed by the character alone, which is
    // valid only as long as valueFont stays the same.
    const auto found = advances.find(character);
    if (found != advances.end()) {
        return found->second;
    }
    const double width = valueMetrics->horizontalAdvance(character);
    advances.emplace(character, width);
    return width;
}

QSizeF ChangingText::sizeOf(const Line& line) const
{
    return {std::ceil(line.width), std::ceil(line.ascent + line.descent)};
}

QSizeF ChangingText::measure(const std::string& text) const
{
    // The result includes the unit and the trailing symbol, because lineFor appends them to any
    // text.
    return sizeOf(lineFor(textCharacters(text)));
}

QSizeF ChangingText::heldSize() const
{
    TextReplacementBounds bounds;
    // The old size is handed over only during a per-character change that has a unit or does not
    // roll. A bare rolling number is laid out from its new size alone.
    if (state && state->changing() && options.perCharacter && (options.unit || !state->rolling)) {
        bounds.previousSize = previousSize;
    }
    return bounds.apply(measuredSize);
}

QSize ChangingText::sizeHint() const
{
    const QSizeF held = heldSize();
    return QSize(static_cast<int>(std::ceil(held.width())), static_cast<int>(std::ceil(held.height())))
        .grownBy(QMargins(overhang, overhang, overhang, overhang));
}

QSize ChangingText::minimumSizeHint() const
{
    QSize size = sizeHint();
    // Only the text shrinks, not the overhang: a held width of 100 at a minimum scale of 0.8 with
    // an overhang of 4 gives 80 + 8 = 88.
    size.setWidth(static_cast<int>(std::ceil(heldSize().width() * minimumScale)) + 2 * overhang);
    return size;
}

bool ChangingText::unitChanged() const
{
    // A unit beside a number that keeps its width stands still; one that must move fades.
    if (!state || !state->changing()) {
        return false;
    }
    // When a number rolls from 10 to 11 the count of characters is equal and the unit stays; from
    // 9 to 10 it grows, so the unit fades. Without rolling it fades in either case.
    return !state->rolling || state->previousCharacters().size() != state->currentCharacters().size();
}

void ChangingText::startAnimating()
{
    if (!frameTimer.isActive()) {
        frameTimer.start();
    }
    update();
}

void ChangingText::settle()
{
    if (!state || !state->changing()) {
        return;
    }
    // Taken before finish, which may begin a waiting change: the text that has just arrived is
    // then the one that leaves, and this is its size.
    previousSize = measuredSize;
    state->finish(PanelClock::now());
    measuredSize = sizeOf(lineFor(state->currentCharacters()));
    // With another change under way the frame timer simply keeps running, but the single-shot
    // settle timer must be started again or that change would not end.
    if (state->changing()) {
        holdOutgoingScale();
        settleTimer.start();
    } else {
        frameTimer.stop();
    }
    updateGeometry();
    update();
}

void ChangingText::updateAccessibleName()
{
    std::string spoken = latest;
    if (options.unit) {
        spoken += " " + *options.unit;
    }
    setAccessibleName(QString::fromStdString(spoken));
}

void ChangingText::showEvent(QShowEvent*)
{
    appeared = true;
}

QRectF ChangingText::textArea() const
{
    return QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang);
}

double ChangingText::fitScale(const Line& line) const
{
    const double room = textArea().width();
    // A line of width 100 in a room of 80 gets 0.8, but with a minimum scale of 0.9 it gets 0.9
    // and is wider than its room. The second test also keeps an empty line out of the division.
    if (line.width <= room || line.width <= 0) {
        return 1;
    }
    return std::max(minimumScale, room / line.width);
}

void ChangingText::holdOutgoingScale()
{
    // Taken before the layout gives the arriving text its own room: the leaving text is drawn as it
    // was shown.
    previousScale = fitScale(lineFor(state->previousCharacters()));
}

std::vector<ChangingText::Layer> ChangingText::layers() const
{
    const QRectF area = textArea();
    const auto place = [this](Layer layer, const QRectF& box) {
        const double width = layer.line.width * layer.scale;
        layer.left = box.left();
        if (options.alignment & Qt::AlignRight) {
            layer.left = box.right() - width;
        } else if (options.alignment & Qt::AlignHCenter) {
            layer.left = box.center().x() - width / 2;
        }
        // Centres the scaled line vertically and then steps down to its baseline. With an ascent
        // of 10, a descent of 4, scale 1 and a box centred at 10, the top is at 3 and the baseline
        // at 13.
        const double height = (layer.line.ascent + layer.line.descent) * layer.scale;
        layer.baseline = box.center().y() - height / 2 + layer.line.ascent * layer.scale;
        return layer;
    };
    Layer incoming {lineFor(state ? state->currentCharacters() : plainCharacters)};
    incoming.scale = fitScale(incoming.line);
    // Outside a change, or when the leaving text has no measured width, only the arriving line is
    // laid out.
    if (!state || !state->changing() || previousSize.width() <= 0) {
        return {place(incoming, area)};
    }
    // The leaving text keeps its own frame and scale, placed by the same alignment.
    Layer outgoing {lineFor(state->previousCharacters()), previousScale, true};
    // previousSize is unscaled, so it is multiplied by the held scale. The box is centred first,
    // and the alignment then moves it sideways only, which keeps its vertical centre.
    QRectF box(QPointF(), previousSize * previousScale);
    box.moveCenter(area.center());
    if (options.alignment & Qt::AlignLeft) {
        box.moveLeft(area.left());
    } else if (options.alignment & Qt::AlignRight) {
        box.moveRight(area.right());
    }
    // The scales are computed by division, so they are compared with a tolerance. If they differ,
    // every glyph of both lines fades.
    const bool handedOver = std::abs(incoming.scale - outgoing.scale) > 1e-6;
    incoming.handedOver = handedOver;
    outgoing.handedOver = handedOver;
    return {place(incoming, area), place(outgoing, box)};
}

void ChangingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double time = PanelClock::now();
    for (const Layer& layer : layers()) {
        painter.save();
        // Moves the painter's origin to the start of the baseline, so glyph positions and shifts
        // stay in unscaled line units and shrink together with the text.
        painter.translate(layer.left, layer.baseline);
        painter.scale(layer.scale, layer.scale);
        for (const Glyph& glyph : layer.line.glyphs) {
            if (const auto look = lookOf(glyph, layer, time)) {
                paintGlyph(painter, glyph, QPointF(glyph.x, look->shift), look->visibility, look->blur);
            }
        }
        painter.restore();
    }
}

// An empty result means the glyph is not drawn. Characters are judged by their offset, the unit
// and the symbol by unitChanged, and a handed-over layer marks all its glyphs as changed.
std::optional<ChangingText::GlyphLook> ChangingText::lookOf(const Glyph& glyph, const Layer& layer, double time) const
{
    const bool outgoing = layer.outgoing;
    bool changed = false;
    if (state && state->changing()) {
        const std::set<int>& offsets = outgoing ? state->changes.removed : state->changes.inserted;
        const bool marked = glyph.kind == Glyph::Kind::character ? offsets.count(glyph.offset) > 0 : unitChanged();
        changed = marked || layer.handedOver;
    }
    // What stays is drawn once, by the arriving text.
    if (!changed) {
        return outgoing ? std::nullopt : std::optional<GlyphLook>(GlyphLook {1, 0, 0});
    }
    const double progress = std::clamp(state->progress(time), 0.0, 1.0);
    GlyphLook look;
    look.visibility = outgoing ? 1 - progress : progress;
    if (look.visibility <= 0) {
        return std::nullopt;
    }
    // With reduced motion only the opacity is set; blur and shift keep their zero defaults.
    if (environment.reduceMotion) {
        return look;
    }
    const bool rollingDigit = state->rolling && glyph.kind == Glyph::Kind::character;
    // The blur fades as the glyph appears: at half visibility it is 0.75 for a rolling character
    // and 2 for anything else.
    look.blur = (1 - look.visibility) * (rollingDigit ? 1.5 : 4);
    if (rollingDigit) {
        const double motion = state->rollProgress(time);
        // The arriving character travels from 1 to 0 and the leaving one from 0 to -1, so both
        // move the same way. Halfway, with a line height of 20 and direction 1, the shifts are 5.5
        // and -5.5.
        const double travel = outgoing ? -motion : 1 - motion;
        look.shift = (layer.line.ascent + layer.line.descent) * rollTravel * travel * state->rollDirection();
    }
    return look;
}

std::vector<ChangingText::DrawnGlyph> ChangingText::drawnGlyphs(double time) const
{
    std::vector<DrawnGlyph> drawn;
    for (const Layer& layer : layers()) {
        const double height = (layer.line.ascent + layer.line.descent) * layer.scale;
        for (const Glyph& glyph : layer.line.glyphs) {
            if (const auto look = lookOf(glyph, layer, time)) {
                // The rectangle is already scaled to widget coordinates, whereas the shift inside
                // look is still in unscaled line units.
                const QRectF place(layer.left + glyph.x * layer.scale, layer.baseline - layer.line.ascent * layer.scale,
                                   glyph.width * layer.scale, height);
                drawn.push_back({glyph.text.toStdString(), layer.outgoing, *look, place});
            }
        }
    }
    return drawn;
}

void ChangingText::paintGlyph(QPainter& painter, const Glyph& glyph, QPointF origin, double visibility, double blur)
{
    const bool isUnit = glyph.kind == Glyph::Kind::unit;
    const QColor colour = isUnit ? environment.color(InkRole::secondary) : environment.color(ink);
    const QFont& font = isUnit ? unitFont : valueFont;
    painter.save();
    // Multiplied into the current opacity, so a value set on the painter earlier still counts.
    painter.setOpacity(painter.opacity() * visibility);
    if (glyph.kind == Glyph::Kind::symbol) {
        const QFontMetricsF metrics(valueFont);
        const double extent = glyph.width;
        // The symbol is centred on half the capital height above the baseline. It is drawn
        // straight to the painter, so it fades without using the blur argument.
        const QRectF box(origin.x(), origin.y() - metrics.capHeight() / 2 - extent / 2, extent, extent);
        if (environment.shadowOpacity > 0) {
            PanelSymbol::draw(painter, glyph.text.toStdString(), box.translated(0, 1), environment.shadow(colour),
                              FontWeight::medium);
        }
        PanelSymbol::draw(painter, glyph.text.toStdString(), box, colour, FontWeight::medium);
        painter.restore();
        return;
    }
    // A blur this small is skipped and the character is drawn directly, which avoids a temporary
    // image.
    if (blur < 0.25) {
        painter.setFont(font);
        if (environment.shadowOpacity > 0) {
            painter.setPen(environment.shadow(colour));
            painter.drawText(origin + QPointF(glyph.inset, 1), glyph.text);
        }
        painter.setPen(colour);
        painter.drawText(origin + QPointF(glyph.inset, 0), glyph.text);
        painter.restore();
        return;
    }
    // The character is drawn into a small image of its own and blurred there.
    const QFontMetricsF metrics(font);
    // Leaves a margin on each side for the blur to spread into; lookOf asks for at most 4 points.
    const double pad = 8;
    const QSizeF box(glyph.width + 2 * pad, metrics.height() + 2 * pad);
    // Matches the image to the device pixels after scaling: a pixel ratio of 2 with a text scale
    // of 0.8 gives 1.6. It does not go below 1.
    const double density = std::max(1.0, painter.device()->devicePixelRatioF() * painter.worldTransform().m22());
    QImage image((box * density).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is read for blurring.
        QPainter offscreen(&image);
        offscreen.setRenderHint(QPainter::TextAntialiasing);
        offscreen.scale(density, density);
        offscreen.setFont(font);
        offscreen.setPen(colour);
        offscreen.drawText(QPointF(pad + glyph.inset, pad + metrics.ascent()), glyph.text);
    }
    const QImage blurred = PanelBlur::blurred(image, blur * density);
    // Takes the padding and the ascent off again, so the blurred character lands on the same
    // baseline as one drawn directly.
    painter.drawImage(QRectF(origin + QPointF(-pad, -metrics.ascent() - pad), box), blurred);
    painter.restore();
}

} // namespace orvane
