// The disc changed under the running window: an item's folder replaced by a link that leads off
// the disc, pictures, the DB folder or the whole disc folder deleted, the disc folder moved.
// The main window and the screenshot window are the real ones, wired by the program's own wiring
// (app/startup);
// each case runs on the kernel's opening beneath the disc folder and on the walk.

#include "browser/itemdetails.h"
#include "catalogue/discroot.h"
#include "tests/browser/windowfixture.h"
#include "tests/support/jpegbytes.h"
#include "viewer/Unit2Talvern.h"
#include "viewer/screenshotpicture.h"

#include <QPointer>
#include <filesystem>
#include <functional>

using catalogue::BeneathMethod;
using testsupport::TempDisc;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(catalogue::BeneathMethod)

namespace {

// Pictures of one colour: the disc's are red, those off the disc green.
std::string Picture(int w, int h, bool onDisc)
{
    return testsupport::JpegBytes(w, h, [onDisc](int, int, std::uint8_t* rgb) {
        rgb[0] = onDisc ? 200 : 40;
        rgb[1] = onDisc ? 40 : 200;
        rgb[2] = 40;
    });
}

// Category 1 with three items; a and b have both pictures, c none.
void WriteDisc(const TempDisc& disc)
{
    disc.WriteEmptyCatalogue();
    disc.Write("DB/dbjava.mob", "1@Item a@a@About a\n1@Item b@b@About b\n1@Item c@c@About c\n");
    disc.WriteNumberedMenu();
    for (const char* item : {"a", "b"}) {
        disc.Write(std::string("Data/Java/Data/") + item + "/pic1.jpg", Picture(400, 300, true));
        disc.Write(std::string("Data/Java/Data/") + item + "/foto.jpg", Picture(64, 48, true));
    }
    disc.MakeFolder("Data/Java/Data/c");
}

// The colour in the middle of the preview (WindowOnDisc::PreviewColour): red for the disc's
// pictures, green for those off it, the frame's teal for none.
bool IsRed(const QColor& c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}
bool IsGreen(const QColor& c)
{
    return c.green() > 150 && c.red() < 100 && c.blue() < 100;
}

// The window on a disc in a folder, with a folder off the disc beside it holding pictures of
// its own, and the screenshot window opened on a click as the program opens it.
struct ChangingWindow : testsupport::WindowOnDisc
{
    TempDisc disc;
    TempDisc elsewhere;
    fs::path root; // where the disc's folder is now
    std::unique_ptr<testsupport::ScreenshotWatcher> screenshots;

    explicit ChangingWindow(BeneathMethod method) : root(disc.Root())
    {
        WriteDisc(disc);
        elsewhere.Write("a/pic1.jpg", Picture(300, 200, false));
        elsewhere.Write("a/foto.jpg", Picture(80, 60, false));
        Show(std::make_shared<platform::BrowsedDisc>(disc.Root(), method));
        screenshots = std::make_unique<testsupport::ScreenshotWatcher>(*form, reporter);
        form->activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow() == form->windowHandle());
    }
    ~ChangingWindow()
    {
        screenshots.reset();
        form.reset();
    }

    int Screenshots() const { return int(screenshots->pictures.size()); }
    QImage ScreenshotPicture() const { return screenshots->pictures.value(0); }

    // A click on the preview; the screenshot window, if one opens, is closed again and the
    // focus comes back to the main window, which runs its activation.
    void ClickPreview()
    {
        QTest::mouseClick(c().ImageShot, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        SettleScreenshot();
        form->activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow() == form->windowHandle());
        SettlePicture();
    }
    // The focus goes to another window of the program whose closing activates the main
    // window, as the screenshot window's does, and comes back.
    void ReturnFromAnotherWindow()
    {
        auto* other = new QWidget;
        other->setProperty(platform::kReturnActivatesProperty, true);
        other->show();
        other->activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow() == other->windowHandle());
        delete other;
        form->activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow() == form->windowHandle());
        SettlePicture();
    }
    // The pointer over the preview once the mouse has moved there and the disc answered.
    bool HandOverPreview()
    {
        QTest::mouseMove(c().ImageShot, QPoint(60, 60));
        form->Details().ImageShotMouseMove();
        SettlePicture();
        return c().ImageShot->cursor().shape() == Qt::PointingHandCursor;
    }
    bool NoticeShown() const
    {
        return !c().ImageShot->isVisibleTo(form.get()) &&
               c().LabelPodScreenwotom->isVisibleTo(form.get());
    }
    // What Enter opens on the selected item, as the desktop would get it.
    QString OpenedOnEnter()
    {
        opener.opened.clear();
        Key(Qt::Key_Return);
        return opener.opened.value(0);
    }
    QString OnDisc(const std::string& relative) const
    {
        return QString::fromStdString((fs::canonical(root) / relative).string());
    }
};

} // namespace

class DiscChangeTest : public QObject
{
    Q_OBJECT
private slots:
    void folderReplacedByALinkOffTheDisc_data() { Methods(); }
    void folderReplacedByALinkOffTheDisc();
    void picturesDeleted_data() { Methods(); }
    void picturesDeleted();
    void catalogueFolderDeleted_data() { Methods(); }
    void catalogueFolderDeleted();
    void discFolderMoved_data() { Methods(); }
    void discFolderMoved();
    void discFolderDeleted_data() { Methods(); }
    void discFolderDeleted();

private:
    static void Methods()
    {
        QTest::addColumn<BeneathMethod>("method");
        QTest::newRow("automatic") << BeneathMethod::Automatic;
        QTest::newRow("walk") << BeneathMethod::Walk;
    }
};

void DiscChangeTest::folderReplacedByALinkOffTheDisc()
{
    QFETCH(BeneathMethod, method);
    for (const bool absolute : {true, false}) {
        ChangingWindow w(method);
        QVERIFY(IsRed(w.PreviewColour()));
        QVERIFY(w.HandOverPreview());

        // After its preview was shown, item a's folder is swapped for a link to a folder
        // elsewhere that holds pictures of the same names.
        const fs::path item = w.disc.Root() / "Data/Java/Data/a";
        fs::rename(item, w.disc.Root() / "Data/Java/Data/a-moved");
        const fs::path target = w.elsewhere.Root() / "a";
        fs::create_directory_symlink(
            absolute ? target : target.lexically_relative(item.parent_path()), item);

        // No full-size picture any more: the hand goes, and a click opens nothing.
        QVERIFY(!w.HandOverPreview());
        w.ClickPreview();
        QCOMPARE(w.Screenshots(), 0);
        // Shown again, item a is an item without a picture.
        w.Key(Qt::Key_Down);
        QVERIFY(IsRed(w.PreviewColour()));
        w.Key(Qt::Key_Up);
        QVERIFY(w.NoticeShown());
        QVERIFY(!IsGreen(w.PreviewColour()));
        // Nor is the folder elsewhere handed to the desktop.
        QCOMPARE(w.OpenedOnEnter(), QString());
        QVERIFY(w.reporter.messages.isEmpty());
    }
}

void DiscChangeTest::picturesDeleted()
{
    QFETCH(BeneathMethod, method);
    ChangingWindow w(method);
    // Item b's preview goes while a is shown: b then shows as an item without one, untold.
    w.disc.Remove("Data/Java/Data/b/pic1.jpg");
    w.Key(Qt::Key_Down);
    QVERIFY(w.NoticeShown());
    QVERIFY(w.reporter.messages.isEmpty());

    // Item a's full-size picture goes after the hand showed: no hand, and a click opens nothing.
    w.Key(Qt::Key_Up);
    QVERIFY(w.HandOverPreview());
    w.disc.Remove("Data/Java/Data/a/foto.jpg");
    QVERIFY(!w.HandOverPreview());
    w.ClickPreview();
    QCOMPARE(w.Screenshots(), 0);
    QVERIFY(w.reporter.messages.isEmpty());

    // Item b's goes after the hand showed, before the click: the window opens on the answer
    // held, empty, and tells of the missing file.
    w.Key(Qt::Key_Down);
    QVERIFY(w.HandOverPreview());
    w.disc.Remove("Data/Java/Data/b/foto.jpg");
    w.ClickPreview();
    QCOMPARE(w.Screenshots(), 1);
    QVERIFY(w.ScreenshotPicture().isNull());
    QCOMPARE(w.reporter.messages, QStringList{QStringLiteral("File not found")});
    // Back in the main window, the activation has loaded the catalogue again.
    QCOMPARE(w.Slot(1)->text(), QStringLiteral("Item a"));
    QCOMPARE(w.form->SelectedSlot(), 1);
}

void DiscChangeTest::catalogueFolderDeleted()
{
    QFETCH(BeneathMethod, method);
    ChangingWindow w(method);
    w.disc.Remove("DB");
    // Changing sections reads nothing from the catalogue's files.
    w.PressSection(2);
    QCOMPARE(w.form->CurrentCategory(), 4);
    w.PressSection(1);
    QCOMPARE(w.Slot(3)->text(), QStringLiteral("Item c"));

    // The screenshot window opens and closes; the activation that follows fails as a load
    // without its files does, and the window keeps the last good catalogue.
    w.ClickPreview();
    QCOMPARE(w.Screenshots(), 1);
    QCOMPARE(w.ScreenshotPicture().size(), QSize(64, 48));
    QCOMPARE(w.reporter.messages, QStringList{QStringLiteral("File not found")});
    QCOMPARE(w.c().Menu[1]->text(), QStringLiteral("m7"));
    QCOMPARE(w.Slot(2)->text(), QStringLiteral("Item b"));
    w.Key(Qt::Key_Down);
    QCOMPARE(w.form->SelectedSlot(), 2);
    QVERIFY(IsRed(w.PreviewColour()));
    w.PressSection(2);
    QCOMPARE(w.form->CurrentCategory(), 4);
    QCOMPARE(w.reporter.messages.size(), 1);
}

void DiscChangeTest::discFolderMoved()
{
    QFETCH(BeneathMethod, method);
    ChangingWindow w(method);
    const fs::path moved = w.elsewhere.Root() / "moved-disc";
    fs::rename(w.disc.Root(), moved);
    w.root = moved;
    // Something else at the old name, which must never be read.
    w.disc.Write("DB/dbjava.mob", "1@Not the disc@x@\n");

    // The window goes on with the disc it opened: previews, the screenshot window, the
    // activation after it, and what Enter hands to the desktop all come from where it is now.
    w.Key(Qt::Key_Down);
    QVERIFY(IsRed(w.PreviewColour()));
    w.ClickPreview();
    QCOMPARE(w.Screenshots(), 1);
    QCOMPARE(w.ScreenshotPicture().size(), QSize(64, 48));
    QVERIFY(w.reporter.messages.isEmpty());
    QCOMPARE(w.Slot(1)->text(), QStringLiteral("Item a"));
    QCOMPARE(w.OpenedOnEnter(), w.OnDisc("Data/Java/Data/a"));
}

void DiscChangeTest::discFolderDeleted()
{
    QFETCH(BeneathMethod, method);
    ChangingWindow w(method);
    w.disc.Remove("");
    fs::create_directories(w.disc.Root()); // another folder at its name, as a new mount would be
    WriteDisc(w.disc);

    // Nothing more is found on the disc: previews are missing, untold; the hand and Enter have
    // nothing to give.
    w.Key(Qt::Key_Down);
    QVERIFY(w.NoticeShown());
    QVERIFY(!w.HandOverPreview());
    QCOMPARE(w.OpenedOnEnter(), QString());
    w.PressSection(2);
    w.PressSection(1);
    QVERIFY(w.reporter.messages.isEmpty());

    // The activation tells the missing file and keeps the last good catalogue.
    w.ReturnFromAnotherWindow();
    QCOMPARE(w.reporter.messages, QStringList{QStringLiteral("File not found")});
    QCOMPARE(w.Slot(2)->text(), QStringLiteral("Item b"));
    w.Key(Qt::Key_Down);
    w.Key(Qt::Key_Down);
    QCOMPARE(w.form->SelectedSlot(), 3);
    QCOMPARE(w.reporter.messages.size(), 1);
}

QTEST_MAIN(DiscChangeTest)
#include "discchange_test.moc"
