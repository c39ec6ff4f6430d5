/*
 * Shows a token number in short form and swaps in the full one while the pointer is inside. Every
 * change of value, look or hover ends in refresh(), which sets the frame from the full number and
 * then the text from the current state.
 */
#include "panel/qt/TokenCount.h"

#include "model/ShortTokens.h"
#include "panel/qt/ChangingText.h"
#include "panel/qt/PanelText.h"

#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

namespace orvane {

TokenCount::TokenCount(double fontSize, FontWeight weight, InkRole ink, QWidget* parent)
    : QWidget(parent)
    , fontSize(fontSize)
    , weight(weight)
    , label(new ChangingText("—", {Qt::AlignRight, false, std::nullopt, std::nullopt}, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    label->setInk(ink);
    label->setMinimumScale(0.7);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setEnvironment(PanelEnvironment());
}

void TokenCount::display(std::int64_t count, bool isLoading)
{
    value = count;
    loading = isLoading;
    refresh();
}

void TokenCount::setEnvironment(const PanelEnvironment& changed)
{
    environment = changed;
    // The font must be set before refresh(), which measures the full number with the label.
    PanelText::restyle(*label, environment, fontSize, weight, true);
    refresh();
}

std::string TokenCount::fullText() const
{
    return QLocale(QString::fromStdString(environment.locale)).toString(static_cast<qlonglong>(value)).toStdString();
}

std::string TokenCount::shownText() const
{
    // Loading comes before hovering, so the pointer reveals no number until loading ends.
    if (loading) {
        return "—";
    }
    return pointerInside ? fullText() : shortTokens(value);
}

QSize TokenCount::fullSize() const
{
    const QSizeF full = label->measure(fullText());
    // Rounding up keeps the last digit from being cut: 41.2 by 15 becomes 42 by 15.
    return {static_cast<int>(std::ceil(full.width())), static_cast<int>(std::ceil(full.height()))};
}

void TokenCount::refresh()
{
    // The size comes from the stored count even while the dash is shown, so the frame does not
    // change when loading ends with the same count.
    setFixedSize(fullSize());
    label->setValue(shownText());
}

void TokenCount::enterEvent(QEnterEvent*)
{
    pointerInside = true;
    refresh();
}

void TokenCount::leaveEvent(QEvent*)
{
    pointerInside = false;
    refresh();
}

} // namespace orvane
