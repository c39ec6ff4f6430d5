#pragma once

#include "panel/qt/PanelEnvironment.h"

#include <QWidget>
#include <optional>
#include <string>

namespace orvane {

class ChangingText;

// A titled tokens-per-second reading whose digits roll as the speed changes.
class SpeedReading final : public QWidget
{
public:
    explicit SpeedReading(QWidget* parent = nullptr);

    // A layout that holds the reading and lets its rolling digits travel beyond it.
    QLayout* placed();
    void display(const std::string& title, const std::optional<double>& value, bool loading);
    void setEnvironment(const PanelEnvironment& environment);

    ChangingText* titleText() const { return title; }
    ChangingText* valueText() const { return value; }

private:
    ChangingText* title;
    ChangingText* value;
};

} // namespace orvane
