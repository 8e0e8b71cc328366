// The artwork rasterised from its SVG, where the program has Qt Svg: at any scale, and by the
// build for the pictures it bakes.

#include "browser/artwork.h"

#include <QPainter>
#include <QSvgRenderer>

namespace browser::artwork {

namespace {

bool IsOpaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

} // namespace

QImage Rasterise(const Request& request, qreal scale)
{
    const QRect band = BandOf(request);
    QImage image(PixelSize(request, scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(request.resource);
    QPainter painter(&image);
    painter.scale(scale, scale);
    renderer.render(&painter, QRectF(QPointF(-band.topLeft()), QSizeF(request.size)));
    painter.end();
    // Premultiplied pixels of full alpha are already RGB32's; as RGB32 the picture is copied
    // onto the screen instead of blended.
    if (IsOpaque(image)) image.reinterpretAsFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace browser::artwork
