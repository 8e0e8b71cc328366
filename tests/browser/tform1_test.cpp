// The main window on a small fixture disc, driven through real mouse and key events.

#include "catalogue/menu.h"
#include "tests/browser/titleswindow.h"
#include "tests/support/charsets.h"
#include "tests/support/jpegbytes.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

using browser::ClickLabel;
using browser::TForm1;
using testsupport::ClickSlot;
using testsupport::TempDisc;
using testsupport::Wheel;

namespace {
using Window = testsupport::TitlesWindow;
using testsupport::WriteTitlesDisc;
} // namespace

// Tests the main window, TForm1, by sending it real mouse, wheel and key events and checking what
// its controls then show. Most tests build a fresh TitlesWindow fixture whose catalogue holds the
// given number of titles, and can reshape that disc first. Others build a MemoryWindow over a disc
// kept in memory, or build TForm1 directly so they can control when reads finish and when the disc
// is found. After each action a test checks captions, slot texts, the grid's row and top row, the
// marked slot and the reporter's messages. Two data-driven tests cover the pure placement function
// PlaceOnScreen.
class TForm1Test : public QObject
{
    Q_OBJECT
private slots:
    void frameIsFixedBorderlessAt110x105();
    void captionsAfterStartUp();
    void subItemsChainTwentyPixelsApart();
    void firstSlotMarkedAmberBold();
    void keysMoveTheMark_data();
    void keysMoveTheMark();
    void wheelAnywhereMovesTheMark();
    void scrollBarShownOnlyWhenTheListScrolls_data();
    void scrollBarShownOnlyWhenTheListScrolls();
    void scrollBarMovesTheWindowNotTheRow();
    void descriptionBarOnlyForALongDescription();
    void clickOnASlotSelectsIt();
    void clickOnBlankSpaceChangesNothing();
    void longTitleIsCutAt590Pixels();
    void tabGoesNowhere();
    void missingFileShowsTheErrorAndNoPlaceholderNames();
    void laterActivationTriesTheLoadAgain();
    void slowStartIsToldAfterAMoment_data();
    void slowStartIsToldAfterAMoment();
    void unreadableFileOfADiscInMemoryIsReported();
    void dragByTheTopBandMovesTheWindow();
    void pressOnTheWorkingAreaDragsNothing_data();
    void pressOnTheWorkingAreaDragsNothing();
    void badFirstPreviewToldOverTheShownWindow();
    void placeOnScreen_data();
    void placeOnScreen();
    void opensWithinTheScreen();
    void closeHotSpotClosesTheWindow();
};

void TForm1Test::frameIsFixedBorderlessAt110x105()
{
    Window w(5);
    // Equal size, minimum and maximum pin the window at 800 x 600, so it cannot be resized.
    QCOMPARE(w.form->size(), QSize(800, 600));
    QCOMPARE(w.form->minimumSize(), QSize(800, 600));
    QCOMPARE(w.form->maximumSize(), QSize(800, 600));
    QVERIFY(w.form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(w.form->pos(), QPoint(110, 105));
    // The client area sits one pixel in from each edge: 800 − 2 = 798 wide and 600 − 2 = 598 high.
    QCOMPARE(w.c().client->geometry(), QRect(1, 1, 798, 598));
}

void TForm1Test::captionsAfterStartUp()
{
    Window w(5);
    QVERIFY(w.reporter.messages.isEmpty());
    // Each section caption is expected to be "m" followed by that section's caption line from
    // kSections; for example, the caption line of section 1 gives "m1", which later tests also
    // check.
    for (int k = 0; k < 7; ++k)
        QCOMPARE(w.c().Menu[k]->text(),
                 QStringLiteral("m%1").arg(catalogue::menu::kSections[k].captionLine));
    QCOMPARE(w.c().ppunkt[0]->text(), QStringLiteral("m2"));
    QCOMPARE(w.c().ppunkt[1]->text(), QString());
    QCOMPARE(w.c().ppunkt[2]->text(), QStringLiteral("m4"));
    QCOMPARE(w.c().ppunkt[3]->text(), QStringLiteral("m5"));
    QCOMPARE(w.Slot(1)->text(), QStringLiteral("Title 001"));
    QCOMPARE(w.Slot(5)->text(), QStringLiteral("Title 005"));
    // With five titles, slots 6 onward stay blank.
    QCOMPARE(w.Slot(6)->text(), QString());
    // The grid has no width, so the titles show only in the slot labels, yet the grid holds the
    // focus and receives the keys.
    QCOMPARE(w.Grid()->width(), 0);
    QCOMPARE(w.form->focusWidget(), static_cast<QWidget*>(w.Grid()));
}

void TForm1Test::subItemsChainTwentyPixelsApart()
{
    Window w(5);
    const auto& p = w.c().ppunkt;
    // The sub-item bar starts at x 192.
    QCOMPARE(p[0]->x(), 192);
    // Each sub-item starts 20 pixels past the previous one's right edge; for example, a first
    // sub-item 40 wide ends at 232, so the second begins at 252.
    for (int k = 1; k < 4; ++k)
        QCOMPARE(p[k]->x(), p[k - 1]->x() + p[k - 1]->width() + 20);
    // At activation an empty caption keeps the width of one blank.
    QVERIFY(p[1]->width() > 0);
    for (auto* sub : p)
        QCOMPARE(sub->y(), 20);
}

void TForm1Test::firstSlotMarkedAmberBold()
{
    Window w(30);
    QCOMPARE(w.MarkedSlot(), 1);
    QCOMPARE(w.form->SelectedSlot(), 1);
    QCOMPARE(w.Grid()->Row(), 0);
    QCOMPARE(w.Grid()->TopRow(), 0);
    // The window shows 25 slots, so this loop covers every slot except the marked one.
    for (int k = 2; k <= 25; ++k) {
        QCOMPARE(w.Slot(k)->FontColour(), browser::colours::kSlot);
        QVERIFY(!w.Slot(k)->font().bold());
    }
}

void TForm1Test::keysMoveTheMark_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QList<int>>("keys"); // key codes; a negative one with Ctrl
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("marked");

    // Row is the item's index from 0, top is the index shown in slot 1, and the marked slot is row
    // − top + 1 while the row lies in the window, else 0.
    QTest::newRow("down") << 30 << QList<int>{Qt::Key_Down} << 1 << 0 << 2;
    QTest::newRow("up at the top") << 30 << QList<int>{Qt::Key_Up} << 0 << 0 << 1;
    // Three Downs reach row 3; with only 10 items PageDown goes to the last item, row 9, and slot
    // 10.
    QTest::newRow("page down, 10 items")
        << 10 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown} << 9 << 0
        << 10;
    // Five Downs reach row 5 in slot 6; PageDown then moves the row and the top by 24 each, to 29
    // and 24, so the mark stays in slot 6.
    QTest::newRow("page down, 100 items from slot 6")
        << 100 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
                             Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown}
        << 29 << 24 << 6;
    // Down from row 24 lands on row 25, the top scrolls from 0 to 1 and the mark stays in slot 25,
    // so Ctrl+PageDown must leave the mark on row 24.
    QTest::newRow("down in slot 25 scrolls")
        << 30 << QList<int>{-Qt::Key_PageDown, Qt::Key_Down} << 25 << 1 << 25;
    // The top is clamped to 30 − 25 = 5, the last full window, so row 24 lands in slot 24 − 5 + 1
    // = 20.
    QTest::newRow("page down, 30 items, window clamped")
        << 30 << QList<int>{Qt::Key_PageDown} << 24 << 5 << 20;
    // Ctrl+Down scrolls the window by one and leaves the row; row 0 is now above top 1, so no slot
    // is marked.
    QTest::newRow("ctrl down scrolls the row out")
        << 30 << QList<int>{-Qt::Key_Down} << 0 << 1 << 0;
    // Ctrl+End goes to the last row, 99, with the top at 100 − 25 = 75, which puts it in slot 25.
    QTest::newRow("ctrl end") << 100 << QList<int>{-Qt::Key_End} << 99 << 75 << 25;
    // With no items the keys change nothing, and slot 1 keeps the mark.
    QTest::newRow("empty category")
        << 0 << QList<int>{Qt::Key_Down, Qt::Key_PageDown} << 0 << 0 << 1;
}

void TForm1Test::keysMoveTheMark()
{
    QFETCH(int, items);
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QFETCH(int, top);
    QFETCH(int, marked);
    Window w(items);
    for (int key : keys)
        w.Key(key < 0 ? -key : key, key < 0 ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(w.Grid()->Row(), row);
    QCOMPARE(w.Grid()->TopRow(), top);
    QCOMPARE(w.MarkedSlot(), marked);
    // When a slot is marked, slot 1 must show item top + 1, zero-padded to three digits; for
    // example, top 24 gives "Title 025".
    if (marked) {
        QCOMPARE(w.form->SelectedSlot(), marked);
        QCOMPARE(w.Slot(1)->text(),
                 items ? QStringLiteral("Title %1").arg(top + 1, 3, 10, QLatin1Char('0'))
                       : QString());
    }
}

void TForm1Test::wheelAnywhereMovesTheMark()
{
    Window w(30);
    // Each wheel step moves the mark one row, positive steps downward, wherever the pointer is: 1
    // + 2 = 3, then 4, then 3, and −5 stops at the first item.
    Wheel(w.Slot(10), 2); // over a slot
    QCOMPARE(w.MarkedSlot(), 3);
    Wheel(w.c().Image2, 1); // over the background
    QCOMPARE(w.MarkedSlot(), 4);
    Wheel(w.c().ScrollBox1->viewport(), -1); // over the description box
    QCOMPARE(w.MarkedSlot(), 3);
    Wheel(w.c().Menu[0], -5); // past the first item: nothing more
    QCOMPARE(w.Grid()->Row(), 0);
    QCOMPARE(w.MarkedSlot(), 1);
}

void TForm1Test::scrollBarShownOnlyWhenTheListScrolls_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("shown");
    // Up to 25 items fill the window without scrolling, so no bar is shown.
    for (int n : {0, 10, 25})
        QTest::newRow(qPrintable(QString::number(n))) << n << false;
    for (int n : {26, 100})
        QTest::newRow(qPrintable(QString::number(n))) << n << true;
}

void TForm1Test::scrollBarShownOnlyWhenTheListScrolls()
{
    QFETCH(int, items);
    QFETCH(bool, shown);
    Window w(items);
    QCOMPARE(w.c().bsSkinScrollBar1->isVisible(), shown);
    // The bar's range counts the possible top rows; for example, 100 items give a maximum of 75.
    if (shown) QCOMPARE(w.c().bsSkinScrollBar1->maximum(), items - 25);
}

void TForm1Test::scrollBarMovesTheWindowNotTheRow()
{
    Window w(40);
    w.Key(Qt::Key_Down);
    w.Key(Qt::Key_Down); // row 2, slot 3
    QScrollBar* bar = w.c().bsSkinScrollBar1;
    // One step moves the top from 0 to 1; row 2 then sits in slot 2 − 1 + 1 = 2.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(w.Grid()->TopRow(), 1);
    QCOMPARE(w.Grid()->Row(), 2);
    QCOMPARE(w.MarkedSlot(), 2); // the mark follows its item
    QCOMPARE(w.form->SelectedSlot(), 2);
    // A top of 10 puts row 2 above the window, and slot 1 shows item 11.
    bar->setValue(10); // the row leaves the window: no mark
    QCOMPARE(w.Grid()->Row(), 2);
    QCOMPARE(w.MarkedSlot(), 0);
    QCOMPARE(w.Slot(1)->text(), QStringLiteral("Title 011"));
    // Back at top 0, row 2 is again in slot 3.
    bar->setValue(0); // and comes back
    QCOMPARE(w.MarkedSlot(), 3);
}

void TForm1Test::descriptionBarOnlyForALongDescription()
{
    std::string longText;
    for (int k = 0; k < 60; ++k)
        longText += "Описание игры, строка за строкой. ";
    // The catalogue gets two entries; the second has a text of 60 repeated sentences, long enough
    // to overflow the description box.
    Window w(0, [&](const TempDisc& d) {
        d.Write("DB/dbjava.mob", "1@Short@s@A line.\n1@Wordy@w@" + longText + "\n");
    });
    QScrollBar* bar = w.c().bsSkinScrollBar2;
    QScrollBar* box = w.c().ScrollBox1->verticalScrollBar();
    QVERIFY(!bar->isVisible());
    // Down selects the long entry, so the skinned bar appears.
    w.Key(Qt::Key_Down);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->styleSheet().contains(QLatin1String("QScrollBar"))); // skinned as it shows
    QVERIFY(bar->maximum() > 0);
    // The skinned bar drives the box's own scroll bar, and the two hold the same value.
    bar->setValue(bar->maximum());
    QCOMPARE(box->value(), bar->maximum());
    // Going back to the short entry hides the bar and returns the box to its top.
    w.Key(Qt::Key_Up);
    QVERIFY(!bar->isVisible());
    QCOMPARE(box->value(), 0);
}

void TForm1Test::clickOnASlotSelectsIt()
{
    Window w(30);
    // With the top at 0, slot 7 is row 6.
    ClickSlot(w.Slot(7));
    QCOMPARE(w.MarkedSlot(), 7);
    QCOMPARE(w.form->SelectedSlot(), 7);
    QCOMPARE(w.Grid()->Row(), 6);
}

void TForm1Test::clickOnBlankSpaceChangesNothing()
{
    Window w(3);
    ClickSlot(w.Slot(2));
    // Only three items exist, so slot 10 is blank: the click reports nothing and leaves the
    // earlier selection of slot 2.
    ClickSlot(w.Slot(10));
    QVERIFY(w.reporter.messages.isEmpty());
    QCOMPARE(w.MarkedSlot(), 2);
    QCOMPARE(w.form->SelectedSlot(), 2);
    QCOMPARE(w.Grid()->Row(), 1);
}

void TForm1Test::longTitleIsCutAt590Pixels()
{
    Window w(1, [](const TempDisc& d) {
        // One title is 300 W characters, far wider than the slot allows; the other is short.
        d.Write("DB/dbjava.mob", "1@" + std::string(300, 'W') + "@f\n1@Short@g\n");
    });
    QCOMPARE(w.Slot(2)->width(), 590);
    QVERIFY(w.Slot(1)->width() < 590);
}

void TForm1Test::tabGoesNowhere()
{
    Window w(30);
    w.Grid()->setFocus();
    // Tab is sent to the form, and focus must stay on the grid.
    QTest::keyClick(w.form.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Grid()));
}

void TForm1Test::missingFileShowsTheErrorAndNoPlaceholderNames()
{
    // Each file is removed in turn on a fresh disc, and each removal must give exactly one
    // message.
    for (const char* missing : {"DB/dbsoft.mob", "DB/Menu.mob"}) {
        Window w(5, [missing](const TempDisc& d) { d.Remove(missing); });
        QCOMPARE(w.reporter.messages, QStringList{QStringLiteral("File not found")});
        // WithFullStop appends the full stop that the recorded message lacks.
        QCOMPARE(platform::WithFullStop(w.reporter.messages.value(0)),
                 QStringLiteral("File not found."));
        // A caption the catalogue never gave stays empty: the controls' own names ("Menu1",
        // "ppunkt1", "Label1") are never shown.
        for (int k = 0; k < 7; ++k)
            QCOMPARE(w.c().Menu[k]->text(), QString());
        for (int k = 0; k < 4; ++k)
            QCOMPARE(w.c().ppunkt[k]->text(), QString());
        for (int k = 1; k <= 25; ++k)
            QCOMPARE(w.Slot(k)->text(), QString());
    }
}

void TForm1Test::slowStartIsToldAfterAMoment_data()
{
    QTest::addColumn<bool>("searching");
    QTest::addColumn<QString>("notice");
    // Each row's notice is the one shown after a moment; searching for the disc and reading the
    // catalogue each have their own text.
    QTest::newRow("catalogue being read") << false << QStringLiteral("Чтение диска…");
    QTest::newRow("disc being looked for") << true << QStringLiteral("Поиск диска…");
}

void TForm1Test::slowStartIsToldAfterAMoment()
{
    QFETCH(bool, searching);
    QFETCH(QString, notice);
    using testsupport::MemoryDisc;
    auto disc = std::make_shared<MemoryDisc>();
    WriteTitlesDisc(*disc, 5);
    // While reads are held the catalogue load cannot finish; while searching, the disc answers at
    // once but the form has not been told it was found.
    if (!searching) disc->HoldReads();
    testsupport::RecordingReporter reporter;
    testsupport::RecordingOpener opener;
    browser::TForm1 form(disc, reporter, opener);
    const browser::MainControls& c = form.Controls();
    QElapsedTimer clock;
    clock.start();
    // The search state has to be entered before Open so the window starts in it.
    if (searching) form.LookingForDisc();
    form.Open();
    // The window comes while the disc is silent, with no control's own name on it and no
    // notice yet: a drive that answers within a moment never flashes one.
    QTRY_VERIFY(form.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int k = 0; k < 7; ++k)
        QCOMPARE(c.Menu[k]->text(), QString());
    for (int k = 0; k < 4; ++k)
        QCOMPARE(c.ppunkt[k]->text(), QString());
    QCOMPARE(c.Label[0]->text(), QString());
    // The notice must stay hidden early on, but this is checked only if the test got here within
    // 450 ms, so a slow run does not fail here.
    if (clock.elapsed() < 450) QVERIFY(!c.LabelReading->isVisible());
    // Longer than a moment, and it says so.
    QTRY_VERIFY_WITH_TIMEOUT(c.LabelReading->isVisible(), 5000);
    // The notice must not appear before 500 ms.
    QVERIFY(clock.elapsed() >= 500);
    QCOMPARE(c.LabelReading->text(), notice);

    // The wait ends either by reporting the disc found or by letting the held reads go.
    if (searching)
        form.DiscFound();
    else
        disc->ReleaseReads();
    QTRY_COMPARE(c.Menu[0]->text(), QStringLiteral("m1"));
    QCOMPARE(c.Label[0]->text(), QStringLiteral("Title 001"));
    QVERIFY(!c.LabelReading->isVisible());
    // The checks wait for the disc work to end, up to 10 s, before confirming nothing was
    // reported.
    QTRY_VERIFY_WITH_TIMEOUT(!form.ReadingDisc(), 10000);
    QCOMPARE(reporter.messages, QStringList());
}

void TForm1Test::laterActivationTriesTheLoadAgain()
{
    // Removing the articles file makes the first load fail with one message.
    Window w(5, [](const TempDisc& d) { d.Remove("DB/dbArticles.mob"); });
    QCOMPARE(w.reporter.messages.size(), 1);
    // An empty articles file lets the next load succeed.
    w.disc.Write("DB/dbArticles.mob", "");
    // The focus coming back from another window of the program runs the activation again;
    // from a window that is not one (the error box) it does not.
    QWidget plain;
    // Focus that comes back from this plain window must not reload: the caption below stays empty.
    plain.show();
    plain.activateWindow();
    QTRY_VERIFY(QGuiApplication::focusWindow() == plain.windowHandle());
    w.form->activateWindow();
    QTRY_VERIFY(QGuiApplication::focusWindow() == w.form->windowHandle());
    // Had the return activated the window, its load would be in once the disc is quiet.
    w.SettlePicture();
    QCOMPARE(w.c().Menu[0]->text(), QString());

    // The screenshot window is released when it closes, before the focus comes back.
    auto* screenshot = new QWidget;
    // A window carrying this property makes the return of focus to the form run the activation
    // again, even after the window is deleted.
    screenshot->setProperty(platform::kReturnActivatesProperty, true);
    screenshot->show();
    screenshot->activateWindow();
    QTRY_VERIFY(QGuiApplication::focusWindow() == screenshot->windowHandle());
    screenshot->close();
    delete screenshot;
    QCoreApplication::processEvents();
    w.form->activateWindow();
    QTRY_COMPARE(w.c().Menu[0]->text(), QStringLiteral("m1"));
    QCOMPARE(w.Slot(1)->text(), QStringLiteral("Title 001"));
    // The reload added no message, so the count stays at the first failure's one.
    QCOMPARE(w.reporter.messages.size(), 1);
}

void TForm1Test::unreadableFileOfADiscInMemoryIsReported()
{
    using catalogue::FileReadFailure;
    using testsupport::MemoryDisc;
    // The returned lambda marks the file as unreadable with the given failure and error number.
    const auto unreadable = [](FileReadFailure failure, int error) {
        return [=](MemoryDisc& m, const std::string& file) {
            m.WriteUnreadable(file, failure, error);
        };
    };
    const struct
    {
        const char* file;
        std::function<void(MemoryDisc&, const std::string&)> spoil;
        const char* message;
    } rows[] = {
        {"DB/dbsoft.mob", [](MemoryDisc& m, const std::string& f) { m.Remove(f); },
         "File not found"},
        {"DB/dbjava.mob", unreadable(FileReadFailure::AccessDenied, EACCES), "Access denied"},
        {"DB/dbMIDI.mob", unreadable(FileReadFailure::ReadFailed, EIO),
         "Read error: Input/output error"},
        {"DB/Menu.mob", unreadable(FileReadFailure::CannotOpen, EMFILE),
         "Cannot open the file: Too many open files"},
        {"DB/AboutManual.mob", unreadable(FileReadFailure::TooLarge, 0),
         "The file is too large to read: a catalogue file may hold at most 256 MiB"},
        {"DB/AboutMIDI.mob", [](MemoryDisc& m, const std::string& f) { m.MakeFolder(f); },
         "Is a folder, not a file"},
        // Saved as UTF-16 (here without a byte-order mark), the file is refused whole rather
        // than shown as nonsense.
        {"DB/dbinstruktion.mob",
         [](MemoryDisc& m, const std::string& f) {
             // The text is encoded as UTF-16LE with no byte-order mark.
             m.Write(f, testsupport::Encoded("C@Инструкция@manual\r\n", "UTF-16LE"));
         },
         "The file DB/dbinstruktion.mob is in UTF-16, which a catalogue file cannot be: save it "
         "as Windows-1251 or UTF-8"},
    };
    // Each row gets a fresh disc and window, so one row's failure cannot carry into the next.
    for (const auto& r : rows) {
        auto disc = std::make_shared<MemoryDisc>();
        WriteTitlesDisc(*disc, 5);
        r.spoil(*disc, r.file);
        testsupport::MemoryWindow w(disc);
        QCOMPARE(w.reporter.messages, QStringList{QString::fromUtf8(r.message)});
        for (int k = 0; k < 7; ++k)
            QCOMPARE(w.c().Menu[k]->text(), QString());
        QCOMPARE(w.Slot(1)->text(), QString());

        // Put right, the disc loads at the next activation.
        disc->Remove(r.file);
        WriteTitlesDisc(*disc, 5);
        // After the reload the message count stays 1, so the good load reported nothing.
        w.Activate();
        QCOMPARE(w.c().Menu[0]->text(), QStringLiteral("m1"));
        QCOMPARE(w.Slot(1)->text(), QStringLiteral("Title 001"));
        QCOMPARE(w.reporter.messages.size(), 1);
    }
}

void TForm1Test::dragByTheTopBandMovesTheWindow()
{
    Window w(5);
    QWidget* client = w.c().client;
    const QPoint start(300, 50);
    // The press at y 50 lies in the top band; a move of (40, 30) takes the window from (110, 105)
    // to (150, 135).
    QTest::mousePress(client, Qt::LeftButton, Qt::NoModifier, start);
    // The move is sent with the left button held and carries its global point, which the drag
    // reads.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 30)),
                     client->mapToGlobal(QPointF(start + QPoint(40, 30))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    QTest::mouseRelease(client, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 30));
    QCOMPARE(w.form->pos(), QPoint(150, 135));

    // A press on the working area moves nothing.
    QTest::mousePress(w.c().Image2, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mouseRelease(w.c().Image2, Qt::LeftButton, Qt::NoModifier, QPoint(350, 350));
    QCOMPARE(w.form->pos(), QPoint(150, 135));
}

void TForm1Test::pressOnTheWorkingAreaDragsNothing_data()
{
    // Points in the client area, on controls that take no press of their own.
    QTest::addColumn<QPoint>("at");
    QTest::newRow("left column's background") << QPoint(60, 109 + 400);
    QTest::newRow("a section button's bar") << QPoint(150, 109 + 50);
    QTest::newRow("the sub-item bar's edge") << QPoint(186, 109 + 18);
    QTest::newRow("the list frame's edge") << QPoint(185, 109 + 300);
    QTest::newRow("the description box") << QPoint(600, 109 + 400);
    QTest::newRow("the corner artwork between the hot spots") << QPoint(748 + 24, 35);
}

void TForm1Test::pressOnTheWorkingAreaDragsNothing()
{
    QFETCH(QPoint, at);
    Window w(5);
    QWidget* client = w.c().client;
    const QPoint start = w.form->pos();
    // The press goes to whatever control lies there, as the mouse's would, and travels up
    // from it as far as no control takes it.
    QTest::mousePress(client->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      client->mapTo(w.form.get(), at));
    const QPoint to = at + QPoint(-40, 30);
    // The move is 40 left and 30 down; if any point started a drag, the position would change.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), client->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    QTest::mouseRelease(client->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        client->mapTo(w.form.get(), to));
    QCOMPARE(w.form->pos(), start);
}

void TForm1Test::badFirstPreviewToldOverTheShownWindow()
{
    // The first item's preview will not decode: the box must come over the window, not alone
    // on an empty screen before it.
    struct Reporter : testsupport::RecordingReporter
    {
        std::function<bool()> windowOnScreen;
        QList<bool> onScreen;
        void Report(const QString& message) override
        {
            onScreen << windowOnScreen();
            RecordingReporter::Report(message);
        }
    } reporter;
    testsupport::RecordingOpener opener;
    TempDisc disc;
    WriteTitlesDisc(disc, 5);
    disc.Write("Data/Java/Data/f1/pic1.jpg", "not a picture");
    TForm1 form(disc.Root(), reporter, opener);
    // The check is set before show because the first report can come during the first activation.
    reporter.windowOnScreen = [&form] {
        return form.windowHandle() && form.windowHandle()->isVisible();
    };
    form.show();
    // Nothing is reported while show runs; the box comes later.
    QVERIFY(reporter.messages.isEmpty());
    QTRY_COMPARE(reporter.messages.size(), 1);
    // Exactly one report was made, and the window was on screen when it was made.
    QCOMPARE(reporter.onScreen, QList<bool>{true});
    QVERIFY(reporter.messages[0].contains(QLatin1String("pic1.jpg")));
    // The rest of the first activation went on: the description and the mark are there.
    QCOMPARE(form.Controls().LabelAbout->text(), QStringLiteral("d"));
    QCOMPARE(form.Controls().Label[0]->FontColour(), browser::colours::kAmber);
}

void TForm1Test::placeOnScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");
    // The designed place is (110, 105) for an 800 x 600 window. It is kept while it fits and
    // otherwise moved just enough; for example, 110 + 800 = 910 and 105 + 600 = 705 exactly fill
    // the second row.
    QTest::newRow("room to spare") << QRect(0, 0, 1024, 768) << QPoint(110, 105);
    QTest::newRow("just fits") << QRect(0, 0, 910, 705) << QPoint(110, 105);
    QTest::newRow("a panel on the left") << QRect(200, 0, 1080, 768) << QPoint(200, 105);
    QTest::newRow("a panel at the top") << QRect(0, 150, 1024, 768) << QPoint(110, 150);
    // Since 110 + 800 = 910 exceeds 900, the window moves to 900 − 800 = 100.
    QTest::newRow("too narrow by ten") << QRect(0, 0, 900, 768) << QPoint(100, 105);
    QTest::newRow("too low by five") << QRect(0, 0, 1024, 700) << QPoint(110, 100);
    // Too small on both sides, the window goes to the available area's top-left corner.
    QTest::newRow("640 x 480") << QRect(0, 0, 640, 480) << QPoint(0, 0);
    QTest::newRow("1366 x 768 at 200 %") << QRect(0, 0, 683, 384) << QPoint(0, 0);
    QTest::newRow("smaller, off the origin") << QRect(1920, 40, 640, 440) << QPoint(1920, 40);
    // x becomes the area's right edge minus the width, 0 − 800 = −800, which is −1280 + 480; y
    // keeps 105 because 1024 ≥ 705.
    QTest::newRow("a second screen to the left")
        << QRect(-1280, 0, 1280, 1024) << QPoint(-1280 + 480, 105);
}

void TForm1Test::placeOnScreen()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(browser::PlaceOnScreen(available, QSize(800, 600), browser::kDesignedPlace), expected);
}

void TForm1Test::opensWithinTheScreen()
{
    // Run on screens of several sizes (tests/support/screens), each named with its logical
    // size in TEST_SCREEN, so that a screen the platform did not take fails here.
    Window w(5);
    // Available geometry excludes panels, so it is the room the window must fit in.
    const QRect room = w.form->screen()->availableGeometry();
    const QString expected = qEnvironmentVariable("TEST_SCREEN");
    // Without TEST_SCREEN the size check is skipped.
    if (!expected.isEmpty())
        QCOMPARE(QStringLiteral("%1x%2").arg(room.width()).arg(room.height()), expected);
    const QPoint at = w.form->frameGeometry().topLeft();
    // If the designed rectangle fits, the window must sit exactly at the designed place.
    if (room.contains(QRect(browser::kDesignedPlace, QSize(800, 600)))) {
        QCOMPARE(at, browser::kDesignedPlace);
        return;
    }
    // Moved just enough: inside along each side it fits, its top-left corner in along each
    // side it does not.
    QVERIFY(room.contains(at));
    // Along a side where 800 or 600 fits, the whole window must be inside; elsewhere only its
    // corner is.
    if (room.width() >= 800) QVERIFY(at.x() + 800 <= room.x() + room.width());
    if (room.height() >= 600) QVERIFY(at.y() + 600 <= room.y() + room.height());
}

void TForm1Test::closeHotSpotClosesTheWindow()
{
    Window w(5);
    // A click inside Image5 at (5, 5) hides the window.
    QTest::mouseClick(w.c().Image5, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!w.form->isVisible());
}

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
