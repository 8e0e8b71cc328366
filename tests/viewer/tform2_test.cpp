// The screenshot window on the offscreen platform, shown modally as the main window shows it.

#include "demo/jpegwriter.h"
#include "platform/desktop.h"
#include "platform/errorreporter.h"
#include "tests/support/memorydisc.h"
#include "tests/support/tempdisc.h"
#include "viewer/Unit2Talvern.h"
#include "viewer/screenshotpicture.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>
#include <qpa/qwindowsysteminterface.h>
#include <string>
#include <vector>

using viewer::TForm2;
namespace fs = std::filesystem;

namespace {

// The test pictures as a disc.
std::shared_ptr<platform::DiscFiles> TestData()
{
    static const auto data = std::make_shared<platform::BrowsedDisc>(TEST_DATA_DIR);
    return data;
}

class RecordingReporter : public platform::ErrorReporter
{
public:
    void Report(const QString& message) override { messages << message; }
    QStringList messages;
};

// Reports as the message box does: a modal window of its own takes the focus, and gives it
// back when it closes. Past a few reports it stops showing anything, so that a window that
// reports in a loop fails the test instead of hanging it.
class FocusTakingReporter : public platform::ErrorReporter
{
public:
    void Report(const QString& message) override
    {
        messages << message;
        if (messages.size() > 3) return;
        QDialog box;
        box.setWindowTitle(message);
        QWidget* const before = QApplication::activeWindow();
        QMetaObject::invokeMethod(
            &box,
            [&box] {
                if (!QTest::qWaitForWindowActive(&box)) qWarning("the box was never activated");
                box.accept();
            },
            Qt::QueuedConnection);
        box.exec();
        // What the window manager does once the box has gone; the offscreen platform does not.
        if (before) before->activateWindow();
    }
    QStringList messages;
};

// A picture of that size in solid grey, as a file holds it.
std::string JpegText(QSize size)
{
    demo::RgbImage image(size.width(), size.height());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.Set(x, y, 128, 128, 128);
    const std::vector<std::uint8_t> bytes = demo::EncodeJpeg(image);
    return std::string(bytes.begin(), bytes.end());
}

// A disc holding one picture cut short in its header, which never decodes: each time the
// window reads it, the drive sees a read and the user an error box.
std::shared_ptr<testsupport::MemoryDisc> UndecodableDisc()
{
    const auto disc = std::make_shared<testsupport::MemoryDisc>();
    disc->Write("broken.jpg", JpegText({70, 40}).substr(0, 20));
    return disc;
}

// Writes a picture of that size in solid grey, and returns its disc path.
std::string WritePicture(const testsupport::TempDisc& disc, const char* name, QSize size)
{
    std::ofstream(disc.Root() / name, std::ios::binary) << JpegText(size);
    return name;
}

// Waits until the picture an activation asked for is in (or its failure told).
bool Loaded(const TForm2& form)
{
    return QTest::qWaitFor([&form] { return !form.Loading(); }, 10000);
}

// Runs the window modally; `whileShown` runs once the window is active and its first
// activation's picture is in, then the window is closed by its close command, as the user
// closes it.
void RunModal(TForm2& form, const std::function<void(TForm2&)>& whileShown)
{
    QMetaObject::invokeMethod(
        &form,
        [&form, whileShown] {
            if (QTest::qWaitForWindowActive(&form) && Loaded(form))
                whileShown(form);
            else
                QTest::qFail("the window was never activated", __FILE__, __LINE__);
            form.close();
        },
        Qt::QueuedConnection);
    form.exec();
}

// The window's controls, found as a screen reader or a style sheet finds them: by name.
viewer::ScreenshotPicture* Image1(const TForm2& w)
{
    return w.findChild<viewer::ScreenshotPicture*>(QStringLiteral("Image1"));
}
QScrollArea* ScrollArea(const TForm2& w)
{
    return w.findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
}
const QImage& Picture(const TForm2& w)
{
    return Image1(w)->Picture();
}

// Another window of the program, made active, then the screenshot window again: its next
// activation, as the user makes it.
void ActivateAgain(TForm2& form, QWidget& other)
{
    other.show();
    other.activateWindow();
    // Not qWaitForWindowActive: a window counts as active while a window it owns is.
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    form.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    QVERIFY(Loaded(form));
}

QSize ClientSize(const QWidget& w)
{
    return w.geometry().size();
}

} // namespace

class TForm2Test : public QObject
{
    Q_OBJECT

private slots:
    void ShowsThePictureAtItsOwnSize_data();
    void ShowsThePictureAtItsOwnSize();
    void ShrunkByTheUserItScrolls();
    void LargerThanTheScreenScrolls_data();
    void LargerThanTheScreenScrolls();
    void AFailedLoadIsReportedAndLeavesTheEmptySize_data();
    void AFailedLoadIsReportedAndLeavesTheEmptySize();
    void TheErrorBoxGivingBackTheFocusReportsNoMore();
    void DamagedPictureDataShowsWhatDecodes();
    void ShowsAtOnceAndTakesItsPictureWhenRead();
    void ClosedWhileItsReadHangsItGoesAtOnce();
    void ComingBackFromAnotherApplicationLoadsNothing();
    void EachActivationLoadsFromTheSource();
    void ReleasedWithItsPictureOnceClosed_data();
    void ReleasedWithItsPictureOnceClosed();
    void OnlyEscapeClosesIt_data();
    void OnlyEscapeClosesIt();
};

void TForm2Test::ShowsThePictureAtItsOwnSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("640x480") << QSize(640, 480);
    QTest::newRow("smaller than the empty window") << QSize(40, 24);
    QTest::newRow("one pixel high") << QSize(300, 1);
}

void TForm2Test::ShowsThePictureAtItsOwnSize()
{
    QFETCH(QSize, size);
    testsupport::TempDisc disc;
    const std::string file = WritePicture(disc, "foto.jpg", size);
    const auto files = std::make_shared<platform::BrowsedDisc>(disc.Root());
    RecordingReporter reporter;
    TForm2 form(
        files, [&] { return file; }, reporter);
    // Wherever the previous window was left, a new one opens at the corner.
    form.move(300, 200);
    RunModal(form, [&](TForm2& f) {
        QCOMPARE(f.windowTitle(), QStringLiteral("Screenshot"));
        QCOMPARE(f.objectName(), QStringLiteral("Form2"));
        QCOMPARE(f.property(platform::kReturnActivatesProperty).toBool(), true);
        QCOMPARE(QApplication::activeModalWidget(), &f);
        QCOMPARE(f.windowModality(), Qt::ApplicationModal);
        QCOMPARE(f.frameGeometry().topLeft(), QPoint(0, 0));
        QCOMPARE(ClientSize(f), size);
        QCOMPARE(Picture(f).size(), size);
        QCOMPARE(Image1(f)->geometry(), QRect(QPoint(0, 0), size));
        QCOMPARE(ScrollArea(f)->viewport()->size(), size);
        QVERIFY(!ScrollArea(f)->horizontalScrollBar()->isVisible());
        QVERIFY(!ScrollArea(f)->verticalScrollBar()->isVisible());
        // Drawn as it is: what the window shows is the picture, pixel for pixel.
        const QImage shown = f.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), size);
        QCOMPARE(shown, Picture(f));
    });
    QVERIFY(reporter.messages.isEmpty());
}

void TForm2Test::ShrunkByTheUserItScrolls()
{
    testsupport::TempDisc disc;
    const std::string file = WritePicture(disc, "foto.jpg", {400, 300});
    const auto files = std::make_shared<platform::BrowsedDisc>(disc.Root());
    RecordingReporter reporter;
    TForm2 form(
        files, [&] { return file; }, reporter);
    RunModal(form, [&](TForm2& f) {
        auto* h = ScrollArea(f)->horizontalScrollBar();
        auto* v = ScrollArea(f)->verticalScrollBar();
        f.resize(200, 150);
        QTRY_VERIFY(h->isVisible() && v->isVisible());
        QCOMPARE(Image1(f)->size(), QSize(400, 300)); // still at its own size
        // Back at the picture's size, the bars go: they must not keep taking room.
        f.resize(400, 300);
        QTRY_COMPARE(ScrollArea(f)->viewport()->size(), QSize(400, 300));
        QVERIFY(!h->isVisible() && !v->isVisible());
    });
}

void TForm2Test::LargerThanTheScreenScrolls_data()
{
    // Relative to the client area that the screen leaves; the scroll bars' extent is `bar`.
    QTest::addColumn<QSize>("over");  // added to the room
    QTest::addColumn<bool>("across"); // a horizontal scroll bar is wanted
    QTest::addColumn<bool>("down");
    QTest::newRow("both ways") << QSize(700, 500) << true << true;
    QTest::newRow("too wide") << QSize(300, -300) << true << false;
    QTest::newRow("too high") << QSize(-300, 300) << false << true;
    // Fits across, but not once the vertical bar takes its room.
    QTest::newRow("too high, nearly too wide") << QSize(-2, 300) << true << true;
    QTest::newRow("too wide, nearly too high") << QSize(300, -2) << true << true;
}

void TForm2Test::LargerThanTheScreenScrolls()
{
    QFETCH(QSize, over);
    QFETCH(bool, across);
    QFETCH(bool, down);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    testsupport::TempDisc disc;
    RecordingReporter reporter;
    // It opens on a picture that fits, and the large one comes at a later activation: the
    // frame that the screen's room is measured without is known only once the window shows.
    std::string file = WritePicture(disc, "small.jpg", {64, 48});
    const auto files = std::make_shared<platform::BrowsedDisc>(disc.Root());
    QSize size;
    TForm2 form(
        files, [&] { return file; }, reporter);
    QWidget other(&form, Qt::Window);
    RunModal(form, [&](TForm2& f) {
        const QMargins frame = f.windowHandle()->frameMargins();
        const QSize room = available.size().shrunkBy(frame);
        size = room + over;
        file = WritePicture(disc, "foto.jpg", size);
        QCOMPARE(ClientSize(f), QSize(64, 48));
        ActivateAgain(f, other);

        QVERIFY(available.contains(f.frameGeometry()));
        QCOMPARE(Picture(f).size(), size);
        QCOMPARE(Image1(f)->size(), size);
        auto* h = ScrollArea(f)->horizontalScrollBar();
        auto* v = ScrollArea(f)->verticalScrollBar();
        QCOMPARE(h->isVisible(), across);
        QCOMPARE(v->isVisible(), down);
        const QSize viewport = ScrollArea(f)->viewport()->size();
        // The window uses no more room than it needs on a side that fits.
        if (!across) QCOMPARE(ClientSize(f).width(), size.width() + v->sizeHint().width());
        if (!down) QCOMPARE(ClientSize(f).height(), size.height() + h->sizeHint().height());
        if (across) QCOMPARE(ClientSize(f).width(), room.width());
        if (down) QCOMPARE(ClientSize(f).height(), room.height());
        // Scrolled to the far corner, the picture's last pixels show, still at its own size.
        QCOMPARE(h->maximum(), std::max(0, size.width() - viewport.width()));
        QCOMPARE(v->maximum(), std::max(0, size.height() - viewport.height()));
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        QCOMPARE(Image1(f)->pos(), QPoint(-h->maximum(), -v->maximum()));
    });
    QVERIFY(!size.isEmpty());
    QVERIFY(reporter.messages.isEmpty());
}

void TForm2Test::AFailedLoadIsReportedAndLeavesTheEmptySize_data()
{
    QTest::addColumn<QString>("name");    // in tests/data
    QTest::addColumn<QString>("message"); // how the report starts
    const QString data = QString::fromStdString(fs::path(TEST_DATA_DIR).string()) + '/';
    QTest::newRow("cut in its header")
        << QStringLiteral("truncated-in-header.jpg") << data + "truncated-in-header.jpg: ";
    QTest::newRow("not a picture")
        << QStringLiteral("not-a-jpeg.jpg") << data + "not-a-jpeg.jpg: Not a JPEG file";
    QTest::newRow("too large") << QStringLiteral("60000x60000-header.jpg")
                               << data + "60000x60000-header.jpg: picture too large";
    // Told as the catalogue tells a missing file.
    QTest::newRow("gone from the folder")
        << QStringLiteral("no-such-file.jpg") << QStringLiteral("File not found");
    QTest::newRow("no picture path") << QString() << QStringLiteral("File not found");
    QTest::newRow("a folder") << QStringLiteral(".") << QStringLiteral("File not found");
}

void TForm2Test::AFailedLoadIsReportedAndLeavesTheEmptySize()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    RecordingReporter reporter;
    TForm2 form(
        TestData(), [&] { return name.toStdString(); }, reporter);
    RunModal(form, [&](TForm2& f) {
        QCOMPARE(reporter.messages.size(), 1);
        QVERIFY2(reporter.messages.front().startsWith(message),
                 qPrintable(reporter.messages.front()));
        QVERIFY(f.isVisible());
        QVERIFY(Picture(f).isNull());
        QCOMPARE(ClientSize(f), QSize(168, 165));
        QCOMPARE(f.frameGeometry().topLeft(), QPoint(0, 0));
    });
    QCOMPARE(reporter.messages.size(), 1);
}

void TForm2Test::DamagedPictureDataShowsWhatDecodes()
{
    // Cut in its picture data: the window shows the picture at its size, grey where it is
    // lost, and no box; disccheck is where the author hears of it.
    RecordingReporter reporter;
    TForm2 form(
        TestData(), [] { return std::string("truncated.jpg"); }, reporter);
    RunModal(form, [&](TForm2& f) {
        QCOMPARE(Picture(f).size(), QSize(48, 32));
        QCOMPARE(ClientSize(f), QSize(48, 32));
    });
    QVERIFY(reporter.messages.isEmpty());
}

void TForm2Test::ShowsAtOnceAndTakesItsPictureWhenRead()
{
    // The picture is read on a thread of the window's own: on a drive that takes its time, the
    // window is there at once, at its empty size, and takes the picture's size once it is in.
    const auto disc = std::make_shared<testsupport::MemoryDisc>();
    disc->Write("foto.jpg", JpegText({70, 40}));
    disc->HoldReads();
    RecordingReporter reporter;
    TForm2 form(
        disc, [] { return std::string("foto.jpg"); }, reporter);
    QMetaObject::invokeMethod(
        &form,
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTRY_COMPARE(disc->ReadsBegun(), 1);
            QVERIFY(form.Loading());
            QCOMPARE(ClientSize(form), QSize(168, 165));
            QVERIFY(Picture(form).isNull());
            disc->ReleaseReads();
            QTRY_COMPARE(ClientSize(form), QSize(70, 40));
            QCOMPARE(Picture(form).size(), QSize(70, 40));
            form.close();
        },
        Qt::QueuedConnection);
    form.exec();
    disc->ReleaseReads();
    QVERIFY(reporter.messages.isEmpty());
}

void TForm2Test::ClosedWhileItsReadHangsItGoesAtOnce()
{
    // A read the drive never finishes keeps neither the window nor its closing: the window is
    // released with the read still under way, and the read's end later finds no one.
    const auto disc = std::make_shared<testsupport::MemoryDisc>();
    disc->Write("foto.jpg", JpegText({70, 40}));
    disc->HoldReads();
    RecordingReporter reporter;
    QPointer<TForm2> form = new TForm2(
        disc, [] { return std::string("foto.jpg"); }, reporter);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::invokeMethod(
        form,
        [&] {
            QVERIFY(QTest::qWaitForWindowActive(form));
            QTRY_COMPARE(disc->ReadsBegun(), 1);
            form->close();
        },
        Qt::QueuedConnection);
    form->exec();
    QTRY_VERIFY(form.isNull());
    disc->ReleaseReads();
    QVERIFY(reporter.messages.isEmpty());
}

void TForm2Test::ComingBackFromAnotherApplicationLoadsNothing()
{
    // Switching to another program and back is no activation: the drive is not asked again,
    // and a failure's box does not come again.
    FocusTakingReporter reporter;
    const auto disc = UndecodableDisc();
    TForm2 form(
        disc, [] { return std::string("broken.jpg"); }, reporter);
    RunModal(form, [&](TForm2& f) {
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QCoreApplication::processEvents();
        QCOMPARE(disc->ReadsBegun(), 1);
        // The desktop gives the focus to another application, then back.
        QWindowSystemInterface::handleWindowActivated(nullptr);
        QTRY_VERIFY(QGuiApplication::focusWindow() == nullptr);
        QWindowSystemInterface::handleWindowActivated(f.windowHandle());
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QCoreApplication::processEvents();
        QVERIFY(!f.Loading());
        QCOMPARE(disc->ReadsBegun(), 1);
        QCOMPARE(reporter.messages.size(), 1);
    });
}

void TForm2Test::TheErrorBoxGivingBackTheFocusReportsNoMore()
{
    FocusTakingReporter reporter;
    const auto disc = UndecodableDisc();
    TForm2 form(
        disc, [] { return std::string("broken.jpg"); }, reporter);
    QWidget other(&form, Qt::Window); // a window that may take the focus under the modal one
    RunModal(form, [&](TForm2& f) {
        // Back from the box, the window settles active with the one report.
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QCoreApplication::processEvents();
        QCOMPARE(reporter.messages.size(), 1);
        QCOMPARE(disc->ReadsBegun(), 1);

        // Leaving the window and coming back is a new activation: it reads and reports again.
        ActivateAgain(f, other);
        QCoreApplication::processEvents();
        QCOMPARE(disc->ReadsBegun(), 2);
        QCOMPARE(reporter.messages.size(), 2);
    });
}

void TForm2Test::EachActivationLoadsFromTheSource()
{
    // Each activation shows the picture of the item chosen at that moment, read afresh; making
    // the window or losing the focus reads nothing.
    const auto disc = std::make_shared<testsupport::MemoryDisc>();
    disc->Write("first.jpg", JpegText({200, 100}));
    disc->Write("second.jpg", JpegText({120, 300}));
    RecordingReporter reporter;
    std::string current = "first.jpg";
    TForm2 form(
        disc, [&] { return current; }, reporter);
    QCOMPARE(disc->ReadsBegun(), 0);
    QWidget other(&form, Qt::Window);
    RunModal(form, [&](TForm2& f) {
        QCOMPARE(disc->ReadsBegun(), 1);
        QCOMPARE(ClientSize(f), QSize(200, 100));

        current = "second.jpg";
        other.show();
        other.activateWindow();
        // Not qWaitForWindowActive: a window counts as active while a window it owns is.
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QCOMPARE(disc->ReadsBegun(), 1);
        QCOMPARE(ClientSize(f), QSize(200, 100));
        f.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QVERIFY(Loaded(f));
        QCOMPARE(disc->ReadsBegun(), 2);
        QCOMPARE(ClientSize(f), QSize(120, 300));
        QCOMPARE(Picture(f).size(), QSize(120, 300));
        // Resizing never moves the window.
        QCOMPARE(f.frameGeometry().topLeft(), QPoint(0, 0));
    });
    QVERIFY(reporter.messages.isEmpty());
}

void TForm2Test::ReleasedWithItsPictureOnceClosed_data()
{
    QTest::addColumn<bool>("deleteOnClose");
    QTest::newRow("deleted on closing, as the program makes it") << true;
    QTest::newRow("the caller deletes it once closed") << false;
}

void TForm2Test::ReleasedWithItsPictureOnceClosed()
{
    QFETCH(bool, deleteOnClose);
    testsupport::TempDisc disc;
    const std::string file = WritePicture(disc, "foto.jpg", {64, 48});
    const auto files = std::make_shared<platform::BrowsedDisc>(disc.Root());
    RecordingReporter reporter;
    QWidget mainWindow; // what the real one is: the screenshot window's parent
    QPointer<TForm2> form = new TForm2(
        files, [&] { return file; }, reporter, &mainWindow);
    form->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
    QImage picture;
    RunModal(*form, [&](TForm2& f) {
        picture = Picture(f);
        QVERIFY(!picture.isDetached()); // shared with the window
    });
    QVERIFY(!picture.isNull());
    // Back from the modal run, nothing is modal any more.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (!deleteOnClose) {
        QVERIFY(form);
        QVERIFY(!form->isVisible());
        delete form.data();
    }
    QVERIFY(form.isNull());
    QVERIFY(mainWindow.findChildren<TForm2*>().isEmpty());
    // The window's share of the picture went with it; the thread that read the picture lets go
    // of its own copy when its task ends, which a slow (sanitized) run may see a moment later.
    QTRY_VERIFY(picture.isDetached());
}

void TForm2Test::OnlyEscapeClosesIt_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << true;
    // No default button to press: Enter leaves the window as it is.
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false;
}

void TForm2Test::OnlyEscapeClosesIt()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, closes);
    testsupport::TempDisc disc;
    const std::string file = WritePicture(disc, "foto.jpg", {64, 48});
    const auto files = std::make_shared<platform::BrowsedDisc>(disc.Root());
    RecordingReporter reporter;
    TForm2 form(
        files, [&] { return file; }, reporter);
    bool visibleAfterKey = false;
    RunModal(form, [&](TForm2& f) {
        // Through the window, to whichever of its controls has the focus, as a key press goes.
        QTest::keyClick(f.windowHandle(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
        visibleAfterKey = f.isVisible();
    });
    QCOMPARE(visibleAfterKey, !closes);
}

QTEST_MAIN(TForm2Test)
#include "tform2_test.moc"
