// The artwork the build rasterises ahead of time: every picture the window shows is there at
// every baked scale, exactly as the program would rasterise it itself, and damaged bytes are
// refused rather than drawn.

#include "browser/artwork.h"
#include "browser/mainlayout.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QResource>
#include <QTest>

using namespace browser;

namespace {

// Checks the artwork module three ways: against the SVG sources, against the style sheet's
// pictures, and against damaged serialised bytes.
class ArtworkTest : public QObject
{
    Q_OBJECT

private slots:
    void bakedPicturesMatchTheSvg()
    {
        const auto requests = ArtworkRequests();
        // At least five requests are required, so an empty request list cannot pass without
        // checking anything.
        QVERIFY(requests.size() >= 5);
        for (const auto& request : requests) {
            // Each request is checked at each baked scale: the resource must exist, must decode,
            // and must equal a rasterisation made now at that scale.
            for (const qreal scale : artwork::kBakedScales) {
                const QString where = artwork::BakedResource(request, scale);
                QResource baked(where);
                QVERIFY2(baked.isValid(), qPrintable(where + " is missing"));
                QImage image = artwork::Deserialise(baked.uncompressedData());
                QVERIFY2(!image.isNull(), qPrintable(where + " does not read"));
                image.setDevicePixelRatio(scale);
                QCOMPARE(image, artwork::Rasterise(request, scale));
            }
        }
    }

    void everyPictureOfTheSkinIsThere()
    {
        QFile skin(QStringLiteral(":/resources/scrollbar.qss"));
        QVERIFY(skin.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(skin.readAll());
        // Captures whatever lies between "url(" and the first ")", taken as a resource path.
        static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
        int pictures = 0;
        for (const auto& match : url.globalMatch(sheet)) {
            const QString path = match.captured(1);
            ++pictures;
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            // Every ".png" in the path becomes "@2x.png". For example, a 7×7 picture needs a 14×14
            // sibling.
            const QString twice =
                QString(path).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
            QCOMPARE(QImage(twice).size(), QImage(path).size() * 2);
        }
        // Every url() in the sheet counts, repeats included, so the sheet must name exactly as
        // many pictures as SkinPictures lists.
        QCOMPARE(pictures, int(SkinPictures().size()));
    }

    void opaquePicturesDrawAsCopies()
    {
        // The working area's background covers its whole box; the section button has rounded
        // corners.
        const QImage field = artwork::Get(QStringLiteral(":/resources/image2.svg"), {800, 491}, 1);
        // RGB32 has no alpha channel, so a picture that covers its whole box is drawn as a plain
        // copy.
        QCOMPARE(field.format(), QImage::Format_RGB32);
        QCOMPARE(field.size(), QSize(800, 491));
        const QImage button = artwork::Get(QStringLiteral(":/resources/section.svg"), {174, 31}, 1);
        QCOMPARE(button.format(), QImage::Format_ARGB32_Premultiplied);
    }

    void anUnbakedScaleIsRasterised()
    {
        // At scale 1.5, 52×41 becomes 78×61.5, and the height comes out as 62 pixels.
        const QImage image = artwork::Get(QStringLiteral(":/resources/image3.svg"), {52, 41}, 1.5);
        QCOMPARE(image.size(), QSize(78, 62));
        QCOMPARE(image.devicePixelRatio(), 1.5);
    }

    void damagedBytesAreRefused_data()
    {
        // The three columns are applied in order: truncate, then chop, then overwrite.
        QTest::addColumn<int>("keep"); // bytes kept from the start; -1: all
        QTest::addColumn<int>("chop"); // bytes then cut off the end
        QTest::addColumn<int>("poke"); // offset of a byte overwritten with 0xff; -1: none
        QTest::newRow("intact") << -1 << 0 << -1;
        QTest::newRow("empty") << 0 << 0 << -1;
        QTest::newRow("header only") << 16 << 0 << -1;
        QTest::newRow("one byte short") << -1 << 1 << -1;
        // The rows that overwrite a byte keep every byte, so each offset lies inside the
        // serialised image.
        QTest::newRow("bad magic") << -1 << 0 << 0;
        QTest::newRow("huge width") << -1 << 0 << 7;
        QTest::newRow("unknown format") << -1 << 0 << 12;
    }

    void damagedBytesAreRefused()
    {
        QFETCH(int, keep);
        QFETCH(int, chop);
        QFETCH(int, poke);
        // A small opaque image that serialises to more bytes than the largest offset written.
        QImage source(3, 2, QImage::Format_ARGB32_Premultiplied);
        source.fill(qRgba(10, 20, 30, 255));
        QByteArray bytes = artwork::Serialise(source);
        if (keep >= 0) bytes.truncate(keep);
        bytes.chop(chop);
        if (poke >= 0) bytes[poke] = char(0xff);
        const QImage back = artwork::Deserialise(bytes);
        // Only the intact row must come back equal to the source. Every damaged form must give a
        // null image, never a partial one.
        if (keep < 0 && chop == 0 && poke < 0)
            QCOMPARE(back, source);
        else
            QVERIFY(back.isNull());
    }
};

} // namespace

// Runs each private slot, calling a _data slot first for its test's rows.
QTEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
