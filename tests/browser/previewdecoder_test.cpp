// The preview decoder on its own, on the disc worker: the pictures it decodes ahead, what it
// keeps and what it never keeps, and the answers it never gives.

#include "browser/previewdecoder.h"
#include "browser/widgets.h"
#include "tests/support/jpegbytes.h"
#include "platform/discworker.h"
#include "tests/support/memorydisc.h"

#include <QTest>

using browser::PreviewDecoder;
using testsupport::MemoryDisc;

namespace {

// Not one flat colour, so that decoding it takes what a photograph takes.
std::string Photo(int w, int h)
{
    return testsupport::JpegBytes(w, h, [](int x, int y, std::uint8_t* rgb) {
        rgb[0] = std::uint8_t(x * 7 + y);
        rgb[1] = std::uint8_t(x ^ y);
        rgb[2] = std::uint8_t(y * 3);
    });
}

PreviewDecoder::Request At(const std::string& path, QSize frame = {292, 217})
{
    return {path, frame, false, true};
}

// A decoder on its own worker and a disc in memory.
struct Decoder
{
    std::shared_ptr<MemoryDisc> disc = std::make_shared<MemoryDisc>();
    platform::DiscWorker worker;
    PreviewDecoder decoder{disc, worker, 0};
};

} // namespace

class PreviewDecoderTest : public QObject
{
    Q_OBJECT
private slots:
    void decodesAheadWhatComesNext()
    {
        Decoder d;
        auto& decoder = d.decoder;
        for (const char* name : {"a", "b", "c"})
            d.disc->Write(std::string(name) + ".jpg", Photo(400, 300));
        std::optional<PreviewDecoder::Outcome> got;
        decoder.Ask(At("a.jpg"), [&](const PreviewDecoder::Outcome& o) { got = o; },
                    {At("b.jpg"), At("c.jpg")});
        QTRY_VERIFY(got.has_value());
        QVERIFY(!decoder.Busy());
        // Made to fit the frame, its shape kept.
        QCOMPARE(got->full, QSize(400, 300));
        QCOMPARE(got->image.size(), QSize(289, 217));
        QTRY_VERIFY(decoder.Cached(At("c.jpg")).has_value());
        QVERIFY(decoder.Cached(At("b.jpg")).has_value());
        // Another frame, or other switches, is another picture.
        QVERIFY(!decoder.Cached(At("b.jpg", {100, 100})).has_value());
        decoder.Forget();
        QVERIFY(!decoder.Cached(At("b.jpg")).has_value());
    }

    // The picture comes at the very size the frame draws it, whatever the switches, so that
    // painting it is a copy and never a scaling on the window's thread.
    void madeAtTheSizeItIsShown_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<bool>("proportional");
        QTest::addColumn<QSize>("shown");
        const QSize big(1600, 1200), small(100, 50);
        QTest::newRow("big, proportional") << big << false << true << QSize(289, 217);
        QTest::newRow("big, both") << big << true << true << QSize(289, 217);
        QTest::newRow("big, stretch") << big << true << false << QSize(292, 217);
        QTest::newRow("big, neither") << big << false << false << big;
        QTest::newRow("small, proportional") << small << false << true << small;
        QTest::newRow("small, both") << small << true << true << QSize(292, 146);
        QTest::newRow("small, stretch") << small << true << false << QSize(292, 217);
        QTest::newRow("small, neither") << small << false << false << small;
    }
    void madeAtTheSizeItIsShown()
    {
        QFETCH(QSize, picture);
        QFETCH(bool, stretch);
        QFETCH(bool, proportional);
        QFETCH(QSize, shown);
        Decoder d;
        auto& decoder = d.decoder;
        d.disc->Write("p.jpg", Photo(picture.width(), picture.height()));
        std::optional<PreviewDecoder::Outcome> got;
        decoder.Ask({"p.jpg", {292, 217}, stretch, proportional},
                    [&](const PreviewDecoder::Outcome& o) { got = o; });
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->full, picture);
        QCOMPARE(got->image.size(), shown);
        QCOMPARE(browser::PhotoShownSize(picture, QSize(292, 217), stretch, proportional).toSize(),
                 shown);
    }

    // A picture that will not decode is told, and asked again next time: the file may have
    // been mended since.
    void aFailureIsNeverKept()
    {
        Decoder d;
        d.disc->Write("p.jpg", "not a picture");
        std::optional<PreviewDecoder::Outcome> got;
        d.decoder.Ask(At("p.jpg"), [&](const PreviewDecoder::Outcome& o) { got = o; });
        QTRY_VERIFY(got.has_value());
        QVERIFY(got->image.isNull());
        QVERIFY(!got->missing);
        QVERIFY(got->error.contains(QLatin1String("p.jpg")));
        QVERIFY(!d.decoder.Cached(At("p.jpg")).has_value());

        d.disc->Write("p.jpg", Photo(64, 48));
        got.reset();
        d.decoder.Ask(At("p.jpg"), [&](const PreviewDecoder::Outcome& o) { got = o; });
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->full, QSize(64, 48));
    }

    // No file there is no failure to tell: the outcome says it is missing.
    void aMissingPictureIsToldAsMissing()
    {
        Decoder d;
        d.disc->MakeFolder("p.jpg"); // a folder of that name is no picture either
        for (const char* path : {"none.jpg", "p.jpg"}) {
            std::optional<PreviewDecoder::Outcome> got;
            d.decoder.Ask(At(path), [&](const PreviewDecoder::Outcome& o) { got = o; });
            QTRY_VERIFY(got.has_value());
            QVERIFY(got->missing);
            QVERIFY(got->error.isEmpty());
        }
    }

    // The disc changed (the window's next load) while a picture was read: what was read is of
    // the disc before, and is not kept for the one now.
    void aPictureOfTheDiscBeforeIsNotKept()
    {
        Decoder d;
        d.disc->Write("p.jpg", Photo(64, 48));
        d.disc->HoldReads();
        bool done = false;
        d.decoder.Ask(At("p.jpg"), [&](const PreviewDecoder::Outcome&) { done = true; });
        QTRY_COMPARE(d.disc->ReadsBegun(), 1);
        d.decoder.Forget();
        d.disc->ReleaseReads();
        QTRY_VERIFY(done);
        QVERIFY(!d.decoder.Cached(At("p.jpg")).has_value());
    }

    void anOvertakenRequestIsNeverDelivered()
    {
        Decoder d;
        d.disc->Write("a.jpg", Photo(64, 48));
        d.disc->Write("b.jpg", Photo(32, 24));
        d.disc->Write("c.jpg", Photo(16, 12));
        d.disc->HoldReads();
        QStringList delivered;
        d.decoder.Ask(At("a.jpg"), [&](const PreviewDecoder::Outcome&) { delivered << "a"; });
        QTRY_COMPARE(d.disc->ReadsBegun(), 1); // a is being read
        d.decoder.Ask(At("b.jpg"), [&](const PreviewDecoder::Outcome&) { delivered << "b"; });
        d.disc->ReleaseReads();
        QTRY_VERIFY(!d.decoder.Busy());
        // The lane runs one question at a time and a's job ended before b's began: had a's
        // answer been sent, it would have come before b's.
        QCOMPARE(delivered, QStringList{"b"});
        d.decoder.Ask(At("c.jpg"), [&](const PreviewDecoder::Outcome&) { delivered << "c"; });
        QTRY_COMPARE(delivered, (QStringList{"b", "c"}));
    }

    void theCacheStaysWithinItsBound()
    {
        // Pictures drawn at their own size are kept whole: 1000 x 1000 is about 4 MB each.
        Decoder d;
        auto& decoder = d.decoder;
        std::vector<PreviewDecoder::Request> ahead;
        for (int k = 0; k < 8; ++k) {
            const std::string name = "p" + std::to_string(k) + ".jpg";
            d.disc->Write(name, Photo(1000, 1000));
            ahead.push_back({name, {292, 217}, false, false});
        }
        bool done = false;
        decoder.Ask(ahead.front(), [&](const PreviewDecoder::Outcome&) { done = true; },
                    {ahead.begin() + 1, ahead.end()});
        QTRY_VERIFY(done);
        QTRY_VERIFY_WITH_TIMEOUT(decoder.Cached(ahead.back()).has_value(), 20000);
        qsizetype kept = 0;
        int pictures = 0;
        for (const auto& r : ahead)
            if (const auto o = decoder.Cached(r)) {
                kept += o->image.sizeInBytes();
                ++pictures;
            }
        QVERIFY(kept <= PreviewDecoder::kCacheBytes);
        QVERIFY(pictures >= 3 && pictures < 8);
        // The oldest went first.
        QVERIFY(!decoder.Cached(ahead.front()).has_value());
    }
};

QTEST_MAIN(PreviewDecoderTest)
#include "previewdecoder_test.moc"
