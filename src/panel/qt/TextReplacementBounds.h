#pragma once

#include <QSizeF>
#include <optional>

namespace orvane {

// The bounds a changing text holds while a change runs: at least the size of the text that leaves,
// so a unit or a whole label being replaced does not make its neighbours jump before it settles.
struct TextReplacementBounds
{
    std::optional<QSizeF> previousSize;

    QSizeF apply(QSizeF content) const { return previousSize ? content.expandedTo(*previousSize) : content; }
};

} // namespace orvane
