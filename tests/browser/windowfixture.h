#pragma once
// The main window on a disc written by the test, in a folder or in memory, with the desktop
// replaced by recorders.

#include "app/startup.h"
#include "browser/Unit1Talvern.h"
#include "browser/itemdetails.h"
#include "browser/listgridwidget.h"
#include "browser/widgets.h"
#include "catalogue/catalogue.h"
#include "platform/desktop.h"
#include "platform/errorreporter.h"
#include "tests/support/memorydisc.h"
#include "tests/support/tempdisc.h"
#include "viewer/Unit2Talvern.h"
#include "viewer/screenshotpicture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

using browser::ClickLabel;
using browser::TForm1;

class RecordingReporter : public platform::ErrorReporter
{
public:
    void Report(const QString& message) override { messages << message; }
    QStringList messages;
};

// What the window asked the desktop to open.
class RecordingOpener : public platform::Opener
{
public:
    void OpenPath(const std::filesystem::path& absolute) override
    {
        opened << QString::fromStdString(absolute.string());
    }
    void OpenUrl(const QString& url) override { opened << url; }
    QStringList opened;
};

// The main window with its desktop replaced by recorders, on the disc a test gives it.
struct WindowOnDisc
{
    RecordingReporter reporter;
    RecordingOpener opener;
    std::unique_ptr<TForm1> form;

    const browser::MainControls& c() const { return form->Controls(); }
    ClickLabel* Slot(int k) const { return c().Label[k - 1]; }
    browser::ListGridWidget* Grid() const { return c().bsSkinStringGrid1; }
    // The one slot carrying the amber bold mark, or 0.
    int MarkedSlot() const
    {
        int marked = 0;
        for (int k = 1; k <= 25; ++k)
            if (Slot(k)->FontColour() == browser::colours::kAmber && Slot(k)->font().bold()) {
                if (marked) return -1;
                marked = k;
            }
        return marked;
    }
    // A key to the list; what it asks of the disc is waited for.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QTest::keyClick(Grid(), static_cast<Qt::Key>(key), mods);
        SettlePicture();
    }
    // Waits until a click on the preview has its answer whether the full-size picture is
    // there, and the screenshot window, if one opened, is gone again.
    void SettleScreenshot() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!form->Details().ScreenshotComing(), 10000);
        SettlePicture();
    }
    // Waits until everything the window asked of the disc is answered: the catalogue of an
    // activation, the preview (shown, or told as missing), the full-size picture's question, a
    // folder to open.
    void SettlePicture() const { QTRY_VERIFY_WITH_TIMEOUT(!form->ReadingDisc(), 10000); }
    // An activation, as the focus coming back from the screenshot window runs it, waited for.
    void Activate() const
    {
        form->FormActivate();
        SettlePicture();
    }
    // A click on section s of the menu, with the preview it asks for waited for.
    void PressSection(int s, Qt::MouseButton button = Qt::LeftButton) const
    {
        QTest::mousePress(c().Menu[s - 1], button, Qt::NoModifier, QPoint(3, 3));
        QTest::mouseRelease(c().Menu[s - 1], button, Qt::NoModifier, QPoint(3, 3));
        SettlePicture();
    }
    // The colour on the screen in the middle of the preview frame.
    QColor PreviewColour() const
    {
        const QWidget* shot = c().ImageShot;
        const QPoint middle = shot->mapTo(form.get(), shot->rect().center());
        return form->grab(QRect(middle, QSize(1, 1))).toImage().pixelColor(0, 0);
    }

protected:
    // `disc` is the disc's folder, or the disc itself.
    template <class Disc> void Show(Disc&& disc)
    {
        form = std::make_unique<TForm1>(std::forward<Disc>(disc), reporter, opener);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        SettlePicture();
    }
};

// The window on a disc in a folder the test writes.
struct Window : WindowOnDisc
{
    TempDisc disc;

    explicit Window(const std::function<void(const TempDisc&)>& write)
    {
        write(disc);
        Show(disc.Root());
    }
    ~Window() { form.reset(); } // before its disc goes
};

// The window on a disc held wholly in memory, which the test may change as the window runs.
struct MemoryWindow : WindowOnDisc
{
    std::shared_ptr<MemoryDisc> disc;

    explicit MemoryWindow(std::shared_ptr<MemoryDisc> onDisc) : disc(std::move(onDisc))
    {
        Show(disc);
    }
};

// The screenshot windows that the window opens, wired as the program wires them
// (app::OpenScreenshotsFrom): each is waited for until its picture is in or its failure told,
// what it shows is kept, and it is closed again, as the user closes it.
class ScreenshotWatcher : public QObject
{
public:
    ScreenshotWatcher(TForm1& form, platform::ErrorReporter& reporter)
    {
        app::OpenScreenshotsFrom(form, reporter);
        auto* look = new QTimer(this);
        look->setInterval(5);
        connect(look, &QTimer::timeout, this, [this] {
            auto* open = qobject_cast<viewer::TForm2*>(QApplication::activeModalWidget());
            if (!open || open->Loading() || !open->isVisible()) return;
            pictures << open->findChild<viewer::ScreenshotPicture*>(QStringLiteral("Image1"))
                            ->Picture();
            if (beforeClose) beforeClose(*open);
            open->close();
        });
        look->start();
    }
    QList<QImage> pictures; // what each window showed, in the order they opened
    // Runs on each window once its picture is in, before it closes.
    std::function<void(viewer::TForm2&)> beforeClose;
};

inline void ClickSlot(ClickLabel* slot)
{
    QTest::mouseClick(slot, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
}

inline void Wheel(QWidget* over, int notchesTowardsUser)
{
    const QPoint at(over->width() / 2, over->height() / 2);
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120 * notchesTowardsUser),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &event);
}

} // namespace testsupport
