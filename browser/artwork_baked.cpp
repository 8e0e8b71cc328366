// The artwork where the program has no Qt Svg (the static builds, whose Qt is built without
// it): at a scale the build did not bake, the build's picture at the nearest larger scale,
// scaled down smoothly; past the largest, that one scaled up.

#include "browser/artwork.h"

#include <QResource>
#include <iterator>

namespace browser::artwork {

QImage Rasterise(const Request& request, qreal scale)
{
    qreal from = kBakedScales[std::size(kBakedScales) - 1];
    for (const qreal baked : kBakedScales) {
        if (baked >= scale) {
            from = baked;
            break;
        }
    }
    const QImage baked = Deserialise(QResource(BakedResource(request, from)).uncompressedData());
    if (baked.isNull()) return {};
    QImage image = baked.scaled(PixelSize(request, scale), Qt::IgnoreAspectRatio,
                                Qt::SmoothTransformation);
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace browser::artwork
