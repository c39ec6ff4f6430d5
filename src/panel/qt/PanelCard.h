#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QWidget>

class QVBoxLayout;

namespace orvane {

// A faintly filled and outlined rounded card that holds a column of content.
class PanelCard final : public QWidget
{
public:
    explicit PanelCard(QWidget* parent = nullptr);

    QVBoxLayout* column() const { return content; }
    void setEnvironment(const PanelEnvironment& environment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content;
    PanelEnvironment environment;
};

} // namespace orvane
