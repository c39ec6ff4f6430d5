#pragma once

#include <QAccessibleWidget>

namespace orvane {

class ShareBar;

// What assistive technology reads of a share bar: one element named by its row, whose value is the
// model's share of the day as a whole percentage. Qt gives a plain widget no value of its own.
class ShareBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit ShareBarAccessible(ShareBar* bar);

    // Installed once as Qt's accessibility factory for share bars.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text kind) const override;

    // QAccessibleValueInterface: read only, in percent.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const ShareBar& bar() const;
};

} // namespace orvane
