#pragma once

#include <QImage>

namespace orvane::PanelBlur {

// QPainter has no blur filter: an image shrunk by 1 + radius and stretched back smoothly is a cheap
// blur of about that radius, in the image's own pixels. Below half a pixel the image is returned.
QImage blurred(const QImage& image, double radius);

} // namespace orvane::PanelBlur
