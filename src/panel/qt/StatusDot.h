#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QColor>
#include <QWidget>

namespace orvane {

// The run status: orange while loading, green while the agent runs, else the secondary colour,
// with a soft halo while anything is happening.
class StatusDot final : public QWidget
{
public:
    enum class Status { idle, running, loading };

    explicit StatusDot(QWidget* parent = nullptr);

    void display(Status status, const PanelEnvironment& environment);
    Status status() const { return current; }
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Status current = Status::idle;
    PanelEnvironment environment;
};

} // namespace orvane
