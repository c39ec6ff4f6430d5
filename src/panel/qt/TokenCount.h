#pragma once

#include "panel/qt/PanelEnvironment.h"
#include "platform/FontWeight.h"

#include <QWidget>
#include <cstdint>
#include <string>

namespace orvane {

class ChangingText;

// A token number in its compact form ("12.3K") that shows the full grouped number under the
// pointer. Its frame is always the full number's size, so neither hovering nor a new value moves
// anything beside it.
class TokenCount final : public QWidget
{
public:
    TokenCount(double fontSize, FontWeight weight, InkRole ink, QWidget* parent = nullptr);

    void display(std::int64_t value, bool loading);
    void setEnvironment(const PanelEnvironment& environment);

    // The whole number with the locale's grouping.
    std::string fullText() const;
    std::string shownText() const;
    bool hovered() const { return pointerInside; }
    ChangingText* text() const { return label; }
    // The full number's size in this font, each side rounded up to a whole point.
    QSize fullSize() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();

    double fontSize;
    FontWeight weight;
    PanelEnvironment environment;
    std::int64_t value = 0;
    bool loading = true;
    bool pointerInside = false;
    ChangingText* label;
};

} // namespace orvane
