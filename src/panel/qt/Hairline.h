#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QWidget>

namespace orvane {

// A rule half a point tall in the faint hairline tint, as wide as it is given.
class Hairline final : public QWidget
{
public:
    explicit Hairline(QWidget* parent = nullptr);

    void setEnvironment(const PanelEnvironment& environment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelEnvironment environment;
};

} // namespace orvane
