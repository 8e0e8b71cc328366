// The selected item's details and its opening: the preview shown or the notice in its place,
// pictures that do not decode, the full-size picture, opening the item's folder, the maker's
// link, and a disc that changes while the window is open.

#include "demo/jpegwriter.h"
#include "tests/browser/fulldiscwindow.h"
#include "tests/support/memorydisc.h"

#include <QScrollArea>

using testsupport::MemoryDisc;
using testsupport::TempDisc;

namespace {
using Window = testsupport::FullDiscWindow;
} // namespace

class ItemDetailsTest : public QObject
{
    Q_OBJECT
private slots:
    void previewShownOrNoticeByCategory();
    void previewCacheComparesPathsExactly();
    void undecodablePreviewIsShownAsMissingThenReported();
    void trickyPicturesThroughThePreview_data();
    void trickyPicturesThroughThePreview();
    void aMendedPreviewShowsWithoutAReload();
    void theFullSizePictureIsReadAfreshEachTime();
    void itemsSharingAFolderShareThePreviewState();
    void activationForgetsTheShownPicture();
    void openingTheSelectedItem();
    void fullSizePictureCursorAndClick();
    void activationSeesTheDiscAfresh();
    void itemsFromADiscWhollyInMemory();
    void picturesFollowTheSelection();
    void linkOpensTheMakersSite();
};

void ItemDetailsTest::previewShownOrNoticeByCategory()
{
    Window w;
    // Category 1, item 1 has its preview.
    QVERIFY(w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(w.PreviewShowsAPicture());
    QVERIFY(!w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About c1a"));
    // Item 2 has none: the notice.
    w.Key(Qt::Key_Down);
    QVERIFY(!w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About c1b"));
    // Categories 12 and 13 show neither.
    w.PressSection(5);
    w.Key(Qt::Key_Down);
    QCOMPARE(w.form->CurrentCategory(), 12);
    QVERIFY(!w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(!w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
    // Categories 4 and 5 show the MIDI about text.
    w.PressSection(2);
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("MIDI about text"));
}

void ItemDetailsTest::previewCacheComparesPathsExactly()
{
    Window w;
    QCOMPARE(w.Details().ShownPicturePath(), std::string(".\\Data\\Java\\Data\\c1a\\pic1.jpg"));
    // The same item again: nothing reloaded, visibility left alone even if changed meanwhile.
    w.c().ImageShot->hide();
    testsupport::ClickSlot(w.Slot(1));
    QVERIFY(!w.c().ImageShot->isVisibleTo(w.form.get()));
    w.c().ImageShot->show();
    // An empty folder entry puts the base straight before the file name.
    Window e;
    e.disc.Write("DB/dbsoft.mob", "1@Empty@@d\n");
    e.Activate();
    QCOMPARE(e.Details().ShownPicturePath(), std::string(".\\Data\\Java\\Data\\\\pic1.jpg"));
    // A folder named like the preview is no file: the notice.
    Window f;
    f.disc.MakeFolder("Data/Java/Data/c1b/pic1.jpg");
    f.Key(Qt::Key_Down);
    QVERIFY(f.c().LabelPodScreenwotom->isVisibleTo(f.form.get()));
    // Letter case matters to the cache, not to finding the file.
    Window g;
    g.disc.Write("DB/dbsoft.mob", "1@A@c1a@d\n1@B@C1A@d\n");
    g.Activate();
    g.Key(Qt::Key_Down);
    QCOMPARE(g.Details().ShownPicturePath(), std::string(".\\Data\\Java\\Data\\C1A\\pic1.jpg"));
    QVERIFY(g.c().ImageShot->isVisibleTo(g.form.get()));
}

void ItemDetailsTest::undecodablePreviewIsShownAsMissingThenReported()
{
    Window w;
    w.disc.Write("Data/Java/Data/c1b/pic1.jpg", "not a picture at all");
    w.Key(Qt::Key_Down);
    QVERIFY(!w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About c1b"));
    QCOMPARE(w.MarkedSlot(), 2);
    QCOMPARE(w.reporter.messages.size(), 1);
    QVERIFY(w.reporter.messages[0].contains(QLatin1String("pic1.jpg")));
}

void ItemDetailsTest::trickyPicturesThroughThePreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shown");
    // Damaged picture data shows what decodes, with no box; only what does not decode at all
    // is shown as missing and reported.
    for (const char* good :
         {"baseline", "progressive", "arithmetic", "progressive-arithmetic", "grayscale", "cmyk",
          "extraneous-bytes-before-sof", "truncated", "truncated-progressive", "corrupt-entropy",
          "marker-inside-picture-data"})
        QTest::newRow(good) << QString::fromLatin1(good) << true;
    for (const char* bad : {"truncated-in-header", "12bit-header", "lossless-sof3",
                            "60000x60000-header", "not-a-jpeg", "empty"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << false;
}

void ItemDetailsTest::trickyPicturesThroughThePreview()
{
    QFETCH(QString, file);
    QFETCH(bool, shown);
    QFile source(QStringLiteral(TEST_DATA_DIR "/%1.jpg").arg(file));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    Window w;
    w.disc.Write("Data/Java/Data/c1b/pic1.jpg", std::string_view(bytes.constData(), bytes.size()));
    w.Key(Qt::Key_Down);
    QCOMPARE(w.c().ImageShot->isVisibleTo(w.form.get()), shown);
    QCOMPARE(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()), !shown);
    QCOMPARE(w.reporter.messages.size(), shown ? 0 : 1);
    QCOMPARE(w.MarkedSlot(), 2);
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About c1b"));
}

void ItemDetailsTest::aMendedPreviewShowsWithoutAReload()
{
    // A preview that would not decode is told; once the file is mended, coming back to the item
    // shows it, without an activation in between: a failure is never kept.
    Window w;
    w.disc.Write("Data/Java/Data/c1b/pic1.jpg", "not a picture at all");
    w.Key(Qt::Key_Down);
    QCOMPARE(w.reporter.messages.size(), 1);
    QVERIFY(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
    w.Key(Qt::Key_Up);
    testsupport::WriteRedPicture(w.disc, "Data/Java/Data/c1b/pic1.jpg", 100, 80);
    w.Key(Qt::Key_Down);
    QVERIFY(w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(w.PreviewShowsAPicture());
    QCOMPARE(w.reporter.messages.size(), 1);
}

void ItemDetailsTest::theFullSizePictureIsReadAfreshEachTime()
{
    // The screenshot window shows the picture on the disc now: after the disc changed (here the
    // file, replaced by a picture of another size) the next click shows the new one; one that
    // would not decode is told, and once mended, shown.
    Window w;
    testsupport::ScreenshotWatcher screenshots(*w.form, w.reporter);
    const auto click = [&w] {
        QTest::mouseClick(w.c().ImageShot, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        w.SettleScreenshot();
        w.Activate(); // as the focus coming back from the screenshot window runs it
    };
    click();
    QCOMPARE(screenshots.pictures.size(), 1);
    QCOMPARE(screenshots.pictures.back().size(), QSize(64, 48));
    testsupport::WriteRedPicture(w.disc, "Data/Java/Data/c1a/foto.jpg", 80, 60);
    click();
    QCOMPARE(screenshots.pictures.size(), 2);
    QCOMPARE(screenshots.pictures.back().size(), QSize(80, 60));
    w.disc.Write("Data/Java/Data/c1a/foto.jpg", "not a picture at all");
    click();
    QCOMPARE(screenshots.pictures.size(), 3);
    QVERIFY(screenshots.pictures.back().isNull());
    QCOMPARE(w.reporter.messages.size(), 1);
    testsupport::WriteRedPicture(w.disc, "Data/Java/Data/c1a/foto.jpg", 32, 24);
    click();
    QCOMPARE(screenshots.pictures.size(), 4);
    QCOMPARE(screenshots.pictures.back().size(), QSize(32, 24));
    QCOMPARE(w.reporter.messages.size(), 1);
}

void ItemDetailsTest::itemsSharingAFolderShareThePreviewState()
{
    Window w;
    w.disc.Write("DB/dbsoft.mob", "1@First@c1a@one\n1@Second@c1a@two\n");
    w.Activate();
    w.c().ImageShot->Clear(); // what the second item would show if it loaded anything
    w.Key(Qt::Key_Down);
    QVERIFY(!w.PreviewShowsAPicture()); // same path: nothing loaded
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("two"));
}

void ItemDetailsTest::activationForgetsTheShownPicture()
{
    Window w;
    w.Activate();
    QVERIFY(w.PreviewShowsAPicture());
    QVERIFY(w.c().ImageShot->isVisibleTo(w.form.get()));
    w.form->ppunktClick(4); // clears the picture too
    w.SettlePicture();
    w.PressSection(1);
    QVERIFY(w.PreviewShowsAPicture());
}

void ItemDetailsTest::openingTheSelectedItem()
{
    Window w;
    // A double click: the first click selects, the second press opens.
    QTest::mouseClick(w.Slot(2), Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    QTest::mouseDClick(w.Slot(2), Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    w.Key(Qt::Key_Return);
    QCOMPARE(w.opener.opened,
             (QStringList{w.Path("Data/Java/Data/c1b"), w.Path("Data/Java/Data/c1b")}));

    // Enter in an empty category opens nothing; an entry that leaves the disc neither.
    Window e;
    e.disc.Write("DB/dbsoft.mob", "2@Out@..\\..\\etc@d\n");
    e.Activate();
    e.Key(Qt::Key_Return);
    e.form->ppunktClick(2); // section 1's second sub-item: category 2
    e.Key(Qt::Key_Return);
    QCOMPARE(e.opener.opened, QStringList());
}

void ItemDetailsTest::fullSizePictureCursorAndClick()
{
    Window w;
    // The screenshot window as the program opens it: it reads the picture at its own size.
    testsupport::ScreenshotWatcher screenshots(*w.form, w.reporter);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50),
                     w.c().ImageShot->mapToGlobal(QPointF(50, 50)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The question was asked with the selection: the answer is held by the time the mouse
    // comes, and the pointer is decided from it at once.
    QApplication::sendEvent(w.c().ImageShot, &move);
    QCOMPARE(w.c().ImageShot->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(w.form->FullPicturePath(), QStringLiteral(".\\Data\\Java\\Data\\c1a\\foto.jpg"));
    QTest::mouseClick(w.c().ImageShot, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    w.SettleScreenshot();
    QCOMPARE(screenshots.pictures.size(), 1);
    QCOMPARE(screenshots.pictures[0].size(), QSize(64, 48));
    // Category 4 looks under Data itself, where there is none.
    w.PressSection(2);
    w.Details().ImageShotMouseMove();
    QCOMPARE(w.form->FullPicturePath(), QStringLiteral(".\\Data\\c4a\\foto.jpg"));
    QCOMPARE(w.c().ImageShot->cursor().shape(), Qt::ArrowCursor);
    w.Details().ImageShotClick();
    w.SettleScreenshot();
    QCOMPARE(screenshots.pictures.size(), 1);
}

void ItemDetailsTest::activationSeesTheDiscAfresh()
{
    // What the window found is remembered between activations, and forgotten at each: the
    // catalogue's load clears the resolver that the window's questions share.
    Window w;
    QVERIFY(w.c().ImageShot->isVisibleTo(w.form.get()));
    w.Details().ImageShotMouseMove();
    QCOMPARE(w.c().ImageShot->cursor().shape(), Qt::PointingHandCursor);
    w.disc.Remove("Data/Java/Data/c1a/pic1.jpg");
    w.disc.Remove("Data/Java/Data/c1a/foto.jpg");
    w.Activate();
    QVERIFY(!w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
    w.Details().ImageShotMouseMove();
    QCOMPARE(w.c().ImageShot->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(w.reporter.messages.isEmpty());
}

void ItemDetailsTest::itemsFromADiscWhollyInMemory()
{
    const std::string item = "Data/Java/Data/c1a/";
    const auto inMemory = [](const char* relative) {
        return relative ? QString::fromStdString((MemoryDisc::kRoot / relative).string())
                        : QString();
    };
    const struct
    {
        const char* what;
        std::function<void(MemoryDisc&)> put;
        bool preview;
        const char* fullPicture; // the file the screenshot window gets, if any
        const char* opened;      // what Enter opens, if anything
        const char* message;     // after the file's path
    } rows[] = {
        {"both pictures",
         [&](MemoryDisc& m) {
             m.Write(item + "pic1.jpg", testsupport::RedPicture(400, 300));
             m.Write(item + "foto.jpg", testsupport::RedPicture(64, 48));
         },
         true, "Data/Java/Data/c1a/foto.jpg", "Data/Java/Data/c1a", nullptr},
        {"both in other letter case",
         [](MemoryDisc& m) {
             m.Write("DATA/java/Data/C1A/PIC1.JPG", testsupport::RedPicture(40, 30));
             m.Write("data/JAVA/data/c1a/Foto.jpg", testsupport::RedPicture(40, 30));
         },
         true, "data/JAVA/data/c1a/Foto.jpg", "DATA/java/Data/C1A", nullptr},
        {"nothing", [](MemoryDisc&) {}, false, nullptr, nullptr, nullptr},
        {"folders named like the pictures",
         [&](MemoryDisc& m) {
             m.MakeFolder(item + "pic1.jpg");
             m.MakeFolder(item + "foto.jpg");
         },
         false, nullptr, "Data/Java/Data/c1a", nullptr},
        {"a preview that is no picture",
         [&](MemoryDisc& m) { m.Write(item + "pic1.jpg", "not a picture"); }, false, nullptr,
         "Data/Java/Data/c1a", "Not a JPEG file: starts with 0x6e 0x6f"},
        {"a preview that may not be read",
         [&](MemoryDisc& m) {
             m.WriteUnreadable(item + "pic1.jpg", catalogue::FileReadFailure::AccessDenied, EACCES);
         },
         false, nullptr, "Data/Java/Data/c1a", "cannot open: Permission denied"},
    };
    for (const auto& r : rows) {
        // The catalogue and every item file from memory: no folder anywhere.
        auto memory = std::make_shared<MemoryDisc>();
        memory->WriteEmptyCatalogue();
        memory->Write("DB/dbjava.mob", "1@Item c1a@c1a@About c1a\n1@Item c1b@c1b@About c1b\n");
        r.put(*memory);
        testsupport::MemoryWindow w(memory);
        int screenshots = 0;
        w.form->Details().SetScreenshotOpener([&] { ++screenshots; });

        QVERIFY2(w.c().ImageShot->isVisibleTo(w.form.get()) == r.preview, r.what);
        QVERIFY2(testsupport::IsPictureRed(w.PreviewColour()) == r.preview, r.what);
        QVERIFY2(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()) == !r.preview, r.what);
        QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About c1a"));
        QCOMPARE(w.reporter.messages, r.message
                                          ? QStringList{inMemory("Data/Java/Data/c1a/pic1.jpg") +
                                                        ": " + QString::fromUtf8(r.message)}
                                          : QStringList());

        w.form->Details().ImageShotMouseMove();
        QVERIFY2((w.c().ImageShot->cursor().shape() == Qt::PointingHandCursor) ==
                     (r.fullPicture != nullptr),
                 r.what);
        w.form->Details().ImageShotClick();
        w.SettleScreenshot();
        QVERIFY2(screenshots == (r.fullPicture ? 1 : 0), r.what);
        const auto full = w.form->Files().FilePath(w.form->FullPicturePath().toStdString());
        QCOMPARE(full ? QString::fromStdString(full->string()) : QString(),
                 inMemory(r.fullPicture));

        w.Key(Qt::Key_Return);
        QCOMPARE(w.opener.opened, r.opened ? QStringList{inMemory(r.opened)} : QStringList());
    }
}

void ItemDetailsTest::picturesFollowTheSelection()
{
    // Six items; d's preview does not decode, the others' do.
    auto memory = std::make_shared<MemoryDisc>();
    memory->WriteEmptyCatalogue();
    std::string lines;
    for (const char* item : {"a", "b", "c", "d", "e", "f"}) {
        lines += std::string("1@") + item + "@" + item + "@About " + item + "\n";
        memory->Write(std::string("Data/Java/Data/") + item + "/pic1.jpg",
                      item[0] == 'd' ? std::string("not a picture")
                                     : testsupport::RedPicture(64, 48));
    }
    memory->Write("DB/dbjava.mob", lines);
    testsupport::MemoryWindow w(memory);
    QVERIFY(testsupport::IsPictureRed(w.PreviewColour()));

    // On a slow disc the selection, the mark and the description move at once; the frame is
    // empty until the picture comes, rather than showing the last item's.
    memory->HoldReads();
    QTest::keyClick(w.Grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.MarkedSlot(), 6);
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About f"));
    QVERIFY(w.form->Details().PictureComing());
    QVERIFY(w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(!testsupport::IsPictureRed(w.PreviewColour()));
    // Passing d before its picture came: its failure is no news, only c's picture counts.
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(w.Grid(), Qt::Key_Up);
    QCOMPARE(w.MarkedSlot(), 3);
    memory->ReleaseReads();
    w.SettlePicture();
    QVERIFY(testsupport::IsPictureRed(w.PreviewColour()));
    // Settled means c's answer is in; an answer to an older question is dropped whenever it
    // comes, so none is waited for.
    QCOMPARE(w.reporter.messages, QStringList());
    // One more question answered after them all: had d's failure been let through, it would
    // have been told by now.
    w.Key(Qt::Key_Up);
    w.Key(Qt::Key_Down);
    QCOMPARE(w.reporter.messages, QStringList());

    // Back on d, its failure is told, once, and the notice shows.
    w.Key(Qt::Key_Down);
    QCOMPARE(w.reporter.messages.size(), 1);
    QVERIFY(w.reporter.messages[0].contains(QLatin1String("d/pic1.jpg")));
    QVERIFY(!w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
}

void ItemDetailsTest::linkOpensTheMakersSite()
{
    Window w;
    QTest::mouseClick(w.c().ImageLink, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(w.opener.opened.size(), 1);
    QVERIFY(w.opener.opened[0].startsWith(QLatin1String("http")));
}

QTEST_MAIN(ItemDetailsTest)
#include "itemdetails_test.moc"
