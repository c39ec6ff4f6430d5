#pragma once

#include <QIcon>

namespace orvane {

// The tray item's picture: three bars over an axis, drawn at the sizes trays ask for.
struct StatusIcon
{
    static QIcon barChart();
};

} // namespace orvane
