/*
 * Blurs an image by scaling it down and up again.
 */
#include "panel/qt/PanelBlur.h"

namespace orvane::PanelBlur {

QImage blurred(const QImage& image, double radius)
{
    if (radius < 0.5) {
        return image;
    }
    // At radius 3, 200 by 100 pixels pass through 50 by 25; a side never drops below one pixel.
    const QSize small = (QSizeF(image.size()) / (1 + radius)).toSize().expandedTo(QSize(1, 1));
    return image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace orvane::PanelBlur
