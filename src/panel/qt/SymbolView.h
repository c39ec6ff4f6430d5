#pragma once

#include "panel/qt/PanelEnvironment.h"
#include "platform/FontWeight.h"

#include <QWidget>
#include <string>

namespace orvane {

// One symbol image (see PanelSymbol) sized like text of a font size, in one of the text colours.
class SymbolView final : public QWidget
{
public:
    SymbolView(std::string name, double fontSize, FontWeight weight, InkRole ink, QWidget* parent = nullptr);

    void setName(std::string name);
    const std::string& name() const { return symbol; }
    void setEnvironment(const PanelEnvironment& environment);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol;
    double fontSize;
    FontWeight weight;
    InkRole ink;
    PanelEnvironment environment;
};

} // namespace orvane
