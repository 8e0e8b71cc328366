// rasteriseicon: renders the program's scalable icon as the PNG pictures of the icon theme's
// fixed-size folders (hicolor/NxN/apps), for the menus and panels that do not draw SVG icons
// themselves. Run by the build (resources/desktop/CMakeLists.txt).
//
//   rasteriseicon SVG SIZE PNG [SIZE PNG]...

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// Far past any size an icon theme names; a larger number is a mistake in the build.
constexpr int kLargestSize = 1024;

int Fail(const QString& message)
{
    std::fprintf(stderr, "rasteriseicon: %s\n", qPrintable(message));
    return 1;
}

bool HasVisiblePixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 0) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fputs("usage: rasteriseicon SVG SIZE PNG [SIZE PNG]...\n", stderr);
        return 2;
    }
    const QString svg = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return Fail(svg + ": not a picture QtSvg can draw");
    // An icon theme's NxN folders hold square pictures; a drawing of another shape would come
    // out stretched in them.
    const QRectF view = renderer.viewBoxF();
    if (view.width() != view.height())
        return Fail(svg + QStringLiteral(": the view box is %1 by %2, not square")
                              .arg(view.width())
                              .arg(view.height()));

    for (int i = 2; i < argc; i += 2) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1 || size > kLargestSize)
            return Fail(QStringLiteral("%1: no picture size from 1 to %2")
                            .arg(QString::fromLocal8Bit(argv[i]))
                            .arg(kLargestSize));
        const QString png = QString::fromLocal8Bit(argv[i + 1]);

        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        // QtSvg skips what it cannot draw with no more than a warning; an empty picture would
        // otherwise pass for an icon.
        if (!HasVisiblePixel(image)) return Fail(svg + ": draws nothing at " + argv[i] + " px");

        if (!QDir().mkpath(QFileInfo(png).absolutePath()))
            return Fail(png + ": cannot make its folder");
        // Written whole or not at all, so that a broken run leaves no picture the build would
        // take as up to date.
        QSaveFile out(png);
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
            return Fail(png + ": " + out.errorString());
    }
    return 0;
}
