/*
 * Gives Qt's accessibility layer a progress bar element for each share bar, reading the percentage
 * from the bar on every query so that nothing here can go stale.
 */
#include "panel/qt/ShareBarAccessible.h"

#include "panel/qt/ShareBar.h"

namespace orvane {

ShareBarAccessible::ShareBarAccessible(ShareBar* bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar)
{
}

QAccessibleInterface* ShareBarAccessible::create(const QString&, QObject* object)
{
    // ShareBar declares no signals, so it is told apart by its C++ type, not by Qt's.
    auto* bar = dynamic_cast<ShareBar*>(object);
    // Null tells Qt that this factory does not handle the object, so it goes on to the others.
    return bar != nullptr ? new ShareBarAccessible(bar) : nullptr;
}

void* ShareBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface) {
        // The value interface is a second base class at its own address, so the cast must come
        // before the conversion to void*.
        return static_cast<QAccessibleValueInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QString ShareBarAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value) {
        return QString::number(bar().spokenPercent()) + QLatin1Char('%');
    }
    return QAccessibleWidget::text(kind);
}

QVariant ShareBarAccessible::currentValue() const
{
    return QVariant::fromValue(bar().spokenPercent());
}

const ShareBar& ShareBarAccessible::bar() const
{
    // The cast holds because the constructor accepts only a ShareBar.
    return *static_cast<const ShareBar*>(widget());
}

} // namespace orvane
