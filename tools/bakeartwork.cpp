// bakeartwork OUT_DIR: rasterises the main window's SVG artwork at the screen scales the
// program expects most (browser/artwork.h), so that the program's first frame only unpacks the
// pictures. Writes one .img file per picture and scale, the skin's arrows and grip as PNG files
// (1x, @2x, @3x), and for each scale OUT_DIR/baked-PERCENT.qrc listing that scale's files under
// :/baked/. Run on the offscreen platform at build time.

#include "browser/artwork.h"
#include "browser/mainlayout.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "bakeartwork: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bakeartwork OUT_DIR\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "bakeartwork: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }

    // One resource file per scale, so that the program's file holds the pictures of one scale
    // together: a start reads those of its screen's scale in one run from the disc.
    for (const qreal scale : browser::artwork::kBakedScales) {
        QByteArray qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/baked\">\n";
        for (const browser::artwork::Request& request : browser::ArtworkRequests()) {
            const QString name = browser::artwork::BakedFileName(request, scale);
            const QImage image = browser::artwork::Rasterise(request, scale);
            if (image.isNull()) {
                std::fprintf(stderr, "bakeartwork: %s did not rasterise\n",
                             qPrintable(request.resource));
                return 1;
            }
            if (!Write(out.filePath(name), browser::artwork::Serialise(image))) return 1;
            qrc += "    <file>" + name.toUtf8() + "</file>\n";
        }
        // name.png, name@2x.png: the names QIcon looks for, at whole scales alone.
        if (scale == std::floor(scale)) {
            for (const QString& resource : browser::SkinPictures()) {
                const QSize size = QSvgRenderer(resource).defaultSize();
                if (size.isEmpty()) {
                    std::fprintf(stderr, "bakeartwork: %s is not a picture\n",
                                 qPrintable(resource));
                    return 1;
                }
                const QString name =
                    QFileInfo(resource).completeBaseName() +
                    (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale)) +
                    QStringLiteral(".png");
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                if (!browser::artwork::Rasterise({resource, size, QRect()}, scale)
                         .save(&buffer, "PNG") ||
                    !Write(out.filePath(name), png))
                    return 1;
                qrc += "    <file>" + name.toUtf8() + "</file>\n";
            }
        }
        qrc += "  </qresource>\n</RCC>\n";
        if (!Write(out.filePath(QStringLiteral("baked-%1.qrc").arg(qRound(scale * 100))), qrc))
            return 1;
    }
    return 0;
}
