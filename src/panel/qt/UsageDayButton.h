#pragma once

#include "model/UsageDayKind.h"
#include "panel/qt/PanelEnvironment.h"
#include "text/InterfaceText.h"

#include <QWidget>
#include <memory>
#include <string>

class QCalendarWidget;

namespace orvane {

class ChangingText;
class MeterModel;
class QuietButton;

// The day title ("Today's total", "Dec 17 models") as a quiet button that opens a calendar under
// it to choose the statistics day, with a button back to today.
class UsageDayButton final : public QWidget
{
public:
    UsageDayButton(std::shared_ptr<MeterModel> model, UsageDayKind kind, QWidget* parent = nullptr);
    ~UsageDayButton() override;

    // A layout that holds the button and gives its parent the title's size, the highlight reaching
    // beyond it.
    QLayout* placed();
    // Reads the model's day title and chosen day again.
    void refresh();
    void setEnvironment(const PanelEnvironment& environment);

    bool choosingDate() const;
    QuietButton* button() const { return title; }
    ChangingText* titleText() const { return text; }
    // The open popover's calendar and today button; none while it is closed.
    QCalendarWidget* calendar() const;
    QuietButton* todayButton() const;

private:
    class Popover;

    void toggle();
    std::string stringsText(InterfaceText key) const;

    std::weak_ptr<MeterModel> model;
    UsageDayKind kind;
    PanelEnvironment environment;
    ChangingText* text;
    QuietButton* title;
    Popover* popover = nullptr;
};

} // namespace orvane
