#pragma once

#include "agents/ModelTotal.h"
#include "model/AppStrings.h"
#include "panel/qt/PanelEnvironment.h"

#include <QWidget>
#include <cstdint>

namespace orvane {

class ShareBar;
class TokenCount;

// One model of the day: its name, its tokens and a bar of its share of the day's total.
class ModelUsageRow final : public QWidget
{
public:
    explicit ModelUsageRow(QWidget* parent = nullptr);

    void display(const ModelTotal& usage, std::int64_t total, const AppStrings& strings);
    void setEnvironment(const PanelEnvironment& environment);

    // The name as shown: the placeholder model reads as the interface's "unknown model".
    QString shownName() const { return name; }
    TokenCount* tokens() const { return count; }
    ShareBar* bar() const { return share; }

private:
    class NameLabel;

    PanelEnvironment environment;
    QString name;
    NameLabel* nameLabel;
    TokenCount* count;
    ShareBar* share;
};

} // namespace orvane
