// Sections, sub-items and the item details on a disc with items in all nineteen categories.

#include "browser/itemdetails.h"
#include "catalogue/categories.h"
#include "catalogue/menu.h"
#include "demo/jpegwriter.h"
#include "tests/browser/windowfixture.h"
#include "tests/support/jpegbytes.h"
#include "tests/support/memorydisc.h"

#include <QAccessible>
#include <QScrollArea>
#include <QTimer>
#include <cstdlib>

using testsupport::MemoryDisc;
using testsupport::TempDisc;

namespace {

// A picture of the fixtures' one red.
std::string Picture(int w, int h)
{
    return testsupport::JpegBytes(w, h, [](int, int, std::uint8_t* rgb) {
        rgb[0] = 200;
        rgb[1] = rgb[2] = 40;
    });
}

void WritePicture(const TempDisc& disc, const std::string& relative, int w, int h)
{
    disc.Write(relative, Picture(w, h));
}

// Two items in every category, folders "c<category>a" and "c<category>b", each folder made
// under its category's base; category 1's first item has both pictures.
void WriteFullDisc(const TempDisc& disc)
{
    disc.WriteEmptyCatalogue();
    std::string lines;
    for (int c = 1; c <= 19; ++c) {
        const std::string code(catalogue::CodeOfCategory(c));
        for (const char* item : {"a", "b"}) {
            const std::string folder = "c" + std::to_string(c) + item;
            lines += code + "@Item " + folder + "@" + folder + "@About " + folder + "\n";
            disc.MakeFolder(catalogue::DisplayPath(catalogue::OpenTarget(c, folder)));
        }
    }
    disc.Write("DB/dbsoft.mob", lines);
    disc.WriteNumberedMenu();
    disc.MakeFolder("Data/Pictures");
    disc.MakeFolder("Data/Video");
    WritePicture(disc, "Data/Java/Data/c1a/pic1.jpg", 400, 300);
    WritePicture(disc, "Data/Java/Data/c1a/foto.jpg", 64, 48);
}

// Whether the middle of the preview area shows a picture: the fixture pictures' red, where the
// frame beneath is teal.
bool IsPictureRed(const QColor& seen)
{
    return std::abs(seen.red() - 200) < 40 && std::abs(seen.green() - 40) < 40 &&
           std::abs(seen.blue() - 40) < 40;
}

struct Window : testsupport::Window
{
    Window() : testsupport::Window(WriteFullDisc) {}
    browser::ItemDetails& Details() const { return form->Details(); }
    int Underlined() const
    {
        int u = 0;
        for (int k = 1; k <= 4; ++k)
            if (c().ppunkt[k - 1]->font().underline()) u = u ? -1 : k;
        return u;
    }
    QString Path(const std::string& relative) const
    {
        return QString::fromStdString(
            (std::filesystem::canonical(disc.Root()) / relative).string());
    }
    bool PreviewShowsAPicture() const { return IsPictureRed(PreviewColour()); }
};

} // namespace

class NavigationTest : public QObject
{
    Q_OBJECT
private slots:
    void everySubItemOfEverySection_data();
    void everySubItemOfEverySection();
    void sectionCaptionsAndEmptySubItems();
    void anyMouseButtonPressesASection();
    void hoverHighlightFollowsTheMouse();
    void blinkingStopsOnceTheMouseIsOverASubItem();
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
    void controlsTellScreenReadersWhatTheyAre();
    void screenReaderPressesAControl();
    void keysReachWhatTheMouseReaches();
};

void NavigationTest::everySubItemOfEverySection_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("subItem");
    QTest::addColumn<int>("category");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("underlined");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("aboutText");

    // What a press of the section and a click of the sub-item leave, by the window's own menu
    // table (catalogue/menu.h), which disccheck and the window read alike: the press clicks
    // the section's default sub-item, and the click then does what its row says.
    namespace menu = catalogue::menu;
    for (int s = 1; s <= menu::kSectionCount; ++s) {
        const menu::Section& section = menu::SectionAt(s);
        for (int k = 1; k <= menu::kSubItemCount; ++k) {
            int category = section.category, underlined = 1;
            bool wide = false, stretch = false, proportional = true;
            QString opened;
            for (const int clicked : {section.defaultSubItem, k}) {
                const menu::SubItem& item = section.subItems[size_t(clicked - 1)];
                if (item.scaling != menu::Scaling::Keep)
                    stretch = proportional = item.scaling == menu::Scaling::Both;
                if (item.category) category = item.category;
                if (!item.opensFolder.empty()) {
                    opened = QString::fromStdString(catalogue::DisplayPath(item.opensFolder));
                    continue;
                }
                wide = item.wideList;
                underlined = clicked;
            }
            QTest::addRow("section %d, sub-item %d", s, k)
                << s << k << category << wide << underlined << stretch << proportional << opened
                << section.showsAboutManual;
        }
    }
}

void NavigationTest::everySubItemOfEverySection()
{
    QFETCH(int, section);
    QFETCH(int, subItem);
    QFETCH(int, category);
    QFETCH(bool, wide);
    QFETCH(int, underlined);
    QFETCH(bool, stretch);
    QFETCH(bool, proportional);
    QFETCH(QString, opened);
    QFETCH(bool, aboutText);

    Window w;
    w.PressSection(section);
    w.form->ppunktClick(subItem);
    w.SettlePicture();
    QCOMPARE(w.form->CurrentSection(), section);
    QCOMPARE(w.form->CurrentCategory(), category);
    QCOMPARE(w.c().Shape1->width(), wide ? 604 : 296);
    QCOMPARE(w.c().ScrollBox1->isVisibleTo(w.form.get()), !wide);
    QCOMPARE(w.c().Shape2->isVisibleTo(w.form.get()), !wide);
    QCOMPARE(w.Underlined(), underlined);
    QCOMPARE(w.Details().Stretch(), stretch);
    QCOMPARE(w.Details().Proportional(), proportional);
    QCOMPARE(w.opener.opened,
             opened.isEmpty() ? QStringList() : QStringList{w.Path(opened.toStdString())});
    QCOMPARE(w.c().LabelAboutText->isVisibleTo(w.form.get()), aboutText);
    if (aboutText) QCOMPARE(w.c().LabelAboutText->text(), QStringLiteral("Manual about text"));
    // The list shows the category's titles, from the top, first slot marked.
    QCOMPARE(w.Slot(1)->text(), QStringLiteral("Item c%1a").arg(category));
    QCOMPARE(w.MarkedSlot(), 1);
    QVERIFY(w.reporter.messages.isEmpty());
}

void NavigationTest::sectionCaptionsAndEmptySubItems()
{
    Window w;
    w.PressSection(3);
    const auto& p = w.c().ppunkt;
    QCOMPARE(p[0]->text(), QStringLiteral("m14"));
    QCOMPARE(p[2]->text(), QStringLiteral("m16"));
    QCOMPARE(p[3]->text(), QString()); // line 17 is read, then emptied
    w.PressSection(5);
    QCOMPARE(p[1]->text(), QStringLiteral("m27"));
    QCOMPARE(p[2]->text(), QString());
    QCOMPARE(p[2]->width(), 0);
    QCOMPARE(p[3]->width(), 0);
    QCOMPARE(p[2]->x(), p[1]->x() + p[1]->width() + 20);
    QCOMPARE(p[3]->x(), p[2]->x() + 20);
    w.PressSection(1);
    QVERIFY(!w.c().LabelAboutText->isVisibleTo(w.form.get()));
}

void NavigationTest::anyMouseButtonPressesASection()
{
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        Window w;
        w.PressSection(6, b);
        QCOMPARE(w.form->CurrentSection(), 6);
        QCOMPARE(w.form->CurrentCategory(), 14);
    }
}

void NavigationTest::hoverHighlightFollowsTheMouse()
{
    Window w;
    // The mouse moves over the window as a user's would; points are in Panel1.
    const auto moveTo = [&w](QPoint inPanel) {
        QTest::mouseMove(w.form->windowHandle(), w.c().Panel1->mapTo(w.form.get(), inPanel));
        QCoreApplication::processEvents();
    };
    const auto lit = [&w](int section) {
        return w.c().punkt[section - 1]->isVisibleTo(w.form.get());
    };
    moveTo({50, 143 + 5}); // Menu4's caption
    QVERIFY(lit(4));
    QVERIFY(lit(1));
    // Over the other controls the highlight stays: the list, the sub-item bar, the frames.
    for (const QPoint other : {QPoint(200, 46 + 2 * 17 + 5), QPoint(186, 30), QPoint(185, 300),
                               QPoint(493, 150), QPoint(787, 400)}) {
        moveTo(other);
        QVERIFY2(lit(4),
                 qPrintable(QStringLiteral("lost over %1,%2").arg(other.x()).arg(other.y())));
    }
    moveTo({60, 400}); // the background picture: only the current section's stays
    QVERIFY(!lit(4));
    QVERIFY(lit(1));
    moveTo({50, 143 + 5});
    moveTo({150, 143 + 3}); // Menu4's button picture, right of its caption
    QVERIFY(!lit(4));
}

void NavigationTest::blinkingStopsOnceTheMouseIsOverASubItem()
{
    Window w;
    auto* t1 = w.form->findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* t2 = w.form->findChild<QTimer*>(QStringLiteral("Timer2"));
    QVERIFY(t1 && t2);
    QVERIFY(t1->isActive() || t2->isActive());
    // The captions go light with the first tick of the blinking.
    QTRY_COMPARE_WITH_TIMEOUT(w.c().ppunkt[2]->FontColour(), browser::colours::kSubItemLight, 2000);
    QTest::mouseMove(w.c().ppunkt[0], QPoint(3, 3));
    QVERIFY(!t1->isActive() && !t2->isActive());
    QCOMPARE(w.c().ppunkt[2]->FontColour(), browser::colours::kSubItemBlue);
    w.PressSection(2); // a press does not start it again
    QVERIFY(!t1->isActive() && !t2->isActive());
}

void NavigationTest::previewShownOrNoticeByCategory()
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

void NavigationTest::previewCacheComparesPathsExactly()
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

void NavigationTest::undecodablePreviewIsShownAsMissingThenReported()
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

void NavigationTest::trickyPicturesThroughThePreview_data()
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

void NavigationTest::trickyPicturesThroughThePreview()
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

void NavigationTest::aMendedPreviewShowsWithoutAReload()
{
    // A preview that would not decode is told; once the file is mended, coming back to the item
    // shows it, without an activation in between: a failure is never kept.
    Window w;
    w.disc.Write("Data/Java/Data/c1b/pic1.jpg", "not a picture at all");
    w.Key(Qt::Key_Down);
    QCOMPARE(w.reporter.messages.size(), 1);
    QVERIFY(w.c().LabelPodScreenwotom->isVisibleTo(w.form.get()));
    w.Key(Qt::Key_Up);
    WritePicture(w.disc, "Data/Java/Data/c1b/pic1.jpg", 100, 80);
    w.Key(Qt::Key_Down);
    QVERIFY(w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(w.PreviewShowsAPicture());
    QCOMPARE(w.reporter.messages.size(), 1);
}

void NavigationTest::theFullSizePictureIsReadAfreshEachTime()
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
    WritePicture(w.disc, "Data/Java/Data/c1a/foto.jpg", 80, 60);
    click();
    QCOMPARE(screenshots.pictures.size(), 2);
    QCOMPARE(screenshots.pictures.back().size(), QSize(80, 60));
    w.disc.Write("Data/Java/Data/c1a/foto.jpg", "not a picture at all");
    click();
    QCOMPARE(screenshots.pictures.size(), 3);
    QVERIFY(screenshots.pictures.back().isNull());
    QCOMPARE(w.reporter.messages.size(), 1);
    WritePicture(w.disc, "Data/Java/Data/c1a/foto.jpg", 32, 24);
    click();
    QCOMPARE(screenshots.pictures.size(), 4);
    QCOMPARE(screenshots.pictures.back().size(), QSize(32, 24));
    QCOMPARE(w.reporter.messages.size(), 1);
}

void NavigationTest::itemsSharingAFolderShareThePreviewState()
{
    Window w;
    w.disc.Write("DB/dbsoft.mob", "1@First@c1a@one\n1@Second@c1a@two\n");
    w.Activate();
    w.c().ImageShot->Clear(); // what the second item would show if it loaded anything
    w.Key(Qt::Key_Down);
    QVERIFY(!w.PreviewShowsAPicture()); // same path: nothing loaded
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("two"));
}

void NavigationTest::activationForgetsTheShownPicture()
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

void NavigationTest::openingTheSelectedItem()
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

void NavigationTest::fullSizePictureCursorAndClick()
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

void NavigationTest::activationSeesTheDiscAfresh()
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

void NavigationTest::itemsFromADiscWhollyInMemory()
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
             m.Write(item + "pic1.jpg", Picture(400, 300));
             m.Write(item + "foto.jpg", Picture(64, 48));
         },
         true, "Data/Java/Data/c1a/foto.jpg", "Data/Java/Data/c1a", nullptr},
        {"both in other letter case",
         [](MemoryDisc& m) {
             m.Write("DATA/java/Data/C1A/PIC1.JPG", Picture(40, 30));
             m.Write("data/JAVA/data/c1a/Foto.jpg", Picture(40, 30));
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
        QVERIFY2(IsPictureRed(w.PreviewColour()) == r.preview, r.what);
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

void NavigationTest::linkOpensTheMakersSite()
{
    Window w;
    QTest::mouseClick(w.c().ImageLink, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(w.opener.opened.size(), 1);
    QVERIFY(w.opener.opened[0].startsWith(QLatin1String("http")));
}

void NavigationTest::controlsTellScreenReadersWhatTheyAre()
{
    Window w;
    w.PressSection(5); // two sub-items: the other two are empty
    w.PressSection(1);
    const auto& c = w.c();
    const auto a = [](QObject* o) { return QAccessible::queryAccessibleInterface(o); };
    QCOMPARE(a(w.form.get())->text(QAccessible::Name), QStringLiteral("Мобильный диск"));

    enum Checked { NotCheckable, Off, On };
    const struct
    {
        const char* what;
        QWidget* control;
        QAccessible::Role role;
        QString name;
        Checked checked;
    } rows[] = {
        {"current section", c.Menu[0], QAccessible::Button, "m1", On},
        {"another section", c.Menu[6], QAccessible::Button, "m37", Off},
        {"underlined sub-item", c.ppunkt[0], QAccessible::Button, "m2", On},
        {"another sub-item", c.ppunkt[3], QAccessible::Button, "m5", Off},
        {"preview", c.ImageShot, QAccessible::Button, "Скриншот: открыть полноразмерную картинку",
         NotCheckable},
        {"description", c.LabelAbout, QAccessible::EditableText, "Описание", NotCheckable},
        {"minimise", c.Image4, QAccessible::Button, "Свернуть", NotCheckable},
        {"close", c.Image5, QAccessible::Button, "Закрыть", NotCheckable},
        {"web link", c.ImageLink, QAccessible::Link, "Сайт производителя", NotCheckable},
    };
    for (const auto& r : rows) {
        QAccessibleInterface* i = a(r.control);
        QVERIFY2(i, r.what);
        QVERIFY2(i->role() == r.role, r.what);
        QCOMPARE(i->text(QAccessible::Name), r.name);
        QVERIFY2(!i->state().invisible, r.what);
        QVERIFY2(i->state().checkable == (r.checked != NotCheckable), r.what);
        QVERIFY2(i->state().checked == (r.checked == On), r.what);
        const bool pressable = r.role != QAccessible::EditableText;
        QVERIFY2(pressable == i->actionInterface()->actionNames().contains(
                                  QAccessibleActionInterface::pressAction()),
                 r.what);
    }

    // The description is read-only text holding the item's description.
    QAccessibleInterface* about = a(c.LabelAbout);
    QVERIFY(about->state().readOnly);
    QCOMPARE(about->text(QAccessible::Value), QStringLiteral("About c1a"));
    QCOMPARE(about->textInterface()->text(0, about->textInterface()->characterCount()),
             QStringLiteral("About c1a"));
    // The notice is read as text, where it shows.
    w.PressSection(2);
    QCOMPARE(a(c.LabelPodScreenwotom)->role(), QAccessible::StaticText);
    QCOMPARE(a(c.LabelPodScreenwotom)->text(QAccessible::Name), c.LabelPodScreenwotom->text());
    // Decorations and empty sub-items are nothing to meet.
    for (browser::PictureBox* nothing : {c.Image2, c.sectionImages[0], c.punkt[0]})
        QVERIFY(a(nothing)->state().invisible);
    w.PressSection(5);
    QVERIFY(a(c.ppunkt[2])->state().invisible);
}

void NavigationTest::screenReaderPressesAControl()
{
    Window w;
    const auto press = [](QWidget* control) {
        QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    };
    press(w.c().Menu[1]);
    QCOMPARE(w.form->CurrentSection(), 2);
    QVERIFY(QAccessible::queryAccessibleInterface(w.c().Menu[1])->state().checked);
    QVERIFY(!QAccessible::queryAccessibleInterface(w.c().Menu[0])->state().checked);
    press(w.c().ppunkt[1]);
    QCOMPARE(w.Underlined(), 2);
    QCOMPARE(w.form->CurrentCategory(), 5);
    press(w.c().ImageLink);
    QCOMPARE(w.opener.opened.size(), 1);
}

void NavigationTest::keysReachWhatTheMouseReaches()
{
    Window w;
    int shown = 0;
    w.Details().SetScreenshotOpener([&] { ++shown; });
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));

    const struct
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int section, category, underlined, shown;
    } steps[] = {
        {"Alt+2 presses section 2", Qt::Key_2, Qt::AltModifier, 2, 4, 1, 0},
        {"Alt+W clicks its sub-item 2", Qt::Key_W, Qt::AltModifier, 2, 5, 2, 0},
        {"Alt+5 presses section 5", Qt::Key_5, Qt::AltModifier, 5, 12, 1, 0},
        {"Alt+R: its sub-item 4 is empty", Qt::Key_R, Qt::AltModifier, 5, 12, 1, 0},
        {"Alt+7 presses section 7", Qt::Key_7, Qt::AltModifier, 7, 16, 1, 0},
        {"Alt+1 presses section 1", Qt::Key_1, Qt::AltModifier, 1, 1, 1, 0},
        {"Space shows the full-size picture", Qt::Key_Space, Qt::NoModifier, 1, 1, 1, 1},
        {"Down still moves the list", Qt::Key_Down, Qt::NoModifier, 1, 1, 1, 1},
        {"Space: the second item has none", Qt::Key_Space, Qt::NoModifier, 1, 1, 1, 1},
    };
    for (const auto& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key, s.mods);
        w.SettleScreenshot();
        w.SettlePicture();
        QVERIFY2(w.form->CurrentSection() == s.section, s.what);
        QVERIFY2(w.form->CurrentCategory() == s.category, s.what);
        QVERIFY2(w.Underlined() == s.underlined, s.what);
        QVERIFY2(shown == s.shown, s.what);
    }
    QCOMPARE(w.form->SelectedSlot(), 2);
    QVERIFY(w.reporter.messages.isEmpty());
}

void NavigationTest::picturesFollowTheSelection()
{
    // Six items; d's preview does not decode, the others' do.
    auto memory = std::make_shared<MemoryDisc>();
    memory->WriteEmptyCatalogue();
    std::string lines;
    for (const char* item : {"a", "b", "c", "d", "e", "f"}) {
        lines += std::string("1@") + item + "@" + item + "@About " + item + "\n";
        memory->Write(std::string("Data/Java/Data/") + item + "/pic1.jpg",
                      item[0] == 'd' ? std::string("not a picture") : Picture(64, 48));
    }
    memory->Write("DB/dbjava.mob", lines);
    testsupport::MemoryWindow w(memory);
    QVERIFY(IsPictureRed(w.PreviewColour()));

    // On a slow disc the selection, the mark and the description move at once; the frame is
    // empty until the picture comes, rather than showing the last item's.
    memory->HoldReads();
    QTest::keyClick(w.Grid(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.MarkedSlot(), 6);
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About f"));
    QVERIFY(w.form->Details().PictureComing());
    QVERIFY(w.c().ImageShot->isVisibleTo(w.form.get()));
    QVERIFY(!IsPictureRed(w.PreviewColour()));
    // Passing d before its picture came: its failure is no news, only c's picture counts.
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(w.Grid(), Qt::Key_Up);
    QCOMPARE(w.MarkedSlot(), 3);
    memory->ReleaseReads();
    w.SettlePicture();
    QVERIFY(IsPictureRed(w.PreviewColour()));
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

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
