// What screen readers find of the window: its controls' roles and names, the list with every
// title, the selection as it moves, what they hear of it and of an activation, and the presses
// they make. The tests of what is heard run on the desktop's accessibility bus
// (accessibility_test_bus), where Qt sends its events.

#include "tests/browser/accessibleevents.h"
#include "tests/browser/fulldiscwindow.h"
#include "tests/browser/titleswindow.h"
#include "tests/support/jpegbytes.h"

#include <QAccessible>

using testsupport::FullDiscWindow;
using testsupport::TempDisc;
using testsupport::TitlesWindow;

namespace {

// The item a screen reader takes as the list's current one: the only one selected.
int SelectedItem(QAccessibleInterface* list)
{
    int selected = -1;
    for (int k = 0; k < list->childCount(); ++k)
        if (list->child(k)->state().selected) {
            if (selected >= 0) return -2;
            selected = k;
        }
    return selected;
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT
private slots:
    void controlsTellScreenReadersWhatTheyAre();
    void screenReaderPressesAControl();
    void screenReaderListHasEveryTitle();
    void screenReaderSeesTheSelectionMove();
    void screenReaderHearsTheSelectionMove();
    void screenReaderHearsOnlyWhatTheActivationShows();
};

void AccessibilityTest::controlsTellScreenReadersWhatTheyAre()
{
    FullDiscWindow w;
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

void AccessibilityTest::screenReaderPressesAControl()
{
    FullDiscWindow w;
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

void AccessibilityTest::screenReaderListHasEveryTitle()
{
    TitlesWindow w(30);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.Grid());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    // All 30 titles, though the slots show 25; those out of sight are off the screen.
    QCOMPARE(list->childCount(), 30);
    QAccessibleInterface* last = list->child(29);
    QCOMPARE(last->role(), QAccessible::ListItem);
    QCOMPARE(last->text(QAccessible::Name), QStringLiteral("Title 030"));
    QCOMPARE(last->parent(), list);
    QCOMPARE(list->indexOfChild(last), 29);
    QVERIFY(last->state().offscreen);
    QCOMPARE(list->child(0)->rect(), QRect(w.Slot(1)->mapToGlobal(QPoint()), w.Slot(1)->size()));
    QCOMPARE(list->child(30), nullptr);
    QCOMPARE(SelectedItem(list), 0);

    // Category 2's three items in place of category 1's; an empty category has none, not the
    // grid's one blank row.
    w.form->ppunktClick(2); // section 1's second sub-item: category 2
    QCOMPARE(list->childCount(), 3);
    QCOMPARE(list->child(2)->text(QAccessible::Name), QStringLiteral("Second C"));
    QVERIFY(!last->isValid());
    w.form->ppunktClick(4); // and its fourth: category 3
    QCOMPARE(list->childCount(), 0);

    // The slots stand for the items: a screen reader does not meet them twice.
    QVERIFY(QAccessible::queryAccessibleInterface(w.Slot(1))->state().invisible);
}

void AccessibilityTest::screenReaderSeesTheSelectionMove()
{
    TitlesWindow w(30);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.Grid());
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int row;
        const char* title;
    } moves[] = {{Qt::Key_Down, Qt::NoModifier, 1, "Title 002"},
                 {Qt::Key_End, Qt::ControlModifier, 29, "Title 030"},
                 {Qt::Key_Up, Qt::NoModifier, 28, "Title 029"}};
    for (const auto& m : moves) {
        w.Key(m.key, m.mods);
        QCOMPARE(SelectedItem(list), m.row);
        QAccessibleInterface* item = list->child(m.row);
        QCOMPARE(item->text(QAccessible::Name), QString::fromUtf8(m.title));
        QVERIFY(!item->state().offscreen);
        QCOMPARE(item->state().focused, w.Grid()->hasFocus());
    }
}

void AccessibilityTest::screenReaderHearsTheSelectionMove()
{
    // Qt sends accessibility events only where a screen reader listens: the offscreen
    // platform has none, so this runs again as accessibility_test_bus.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("no accessibility bus: see accessibility_test_bus");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000); // once Qt has found the bus
    testsupport::AccessibleEvents events;
    TitlesWindow w(30);
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QTRY_VERIFY(w.Grid()->hasFocus());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.Grid());

    for (const auto& [key, row] : {std::pair(Qt::Key_Down, 1), {Qt::Key_PageDown, 25}}) {
        w.Key(key);
        QTRY_COMPARE(events.LastChild(QAccessible::Focus, w.Grid()), row);
        QCOMPARE(list->focusChild(), list->child(row));
    }
    // What a screen reader hears from here on: each move once, not once for each of the nested
    // steps that made it; nothing of a key that moves nothing; a new list from its first item.
    const qsizetype before = events.Children(QAccessible::Focus, w.Grid()).size();
    w.Key(Qt::Key_Up);
    QTRY_COMPARE(events.LastChild(QAccessible::Focus, w.Grid()), 24);
    w.Key(Qt::Key_Left);    // moves nothing
    w.form->ppunktClick(2); // section 1's second sub-item: category 2
    QTRY_COMPARE(events.LastChild(QAccessible::Focus, w.Grid()), 0);
    // One key more, whose news comes after anything still to be told of those before.
    w.Key(Qt::Key_Down);
    QTRY_COMPARE(events.LastChild(QAccessible::Focus, w.Grid()), 1);
    QCOMPARE(events.Children(QAccessible::Focus, w.Grid()).mid(before), QList<int>({24, 0, 1}));
}

void AccessibilityTest::screenReaderHearsOnlyWhatTheActivationShows()
{
    // On the accessibility bus only, as above.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        QSKIP("no accessibility bus: see accessibility_test_bus");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    // Category 1's 30 titles, and section 7's category 16 with 40 items, each with a
    // description of its own; the last of category 16 has its pictures.
    TitlesWindow w(30, [](const TempDisc& d) {
        std::string titles, tools;
        const auto two = [](int i) { return std::to_string(100 + i).substr(1); };
        for (int i = 1; i <= 30; ++i)
            titles += "1@Title " + two(i) + "@f" + two(i) + "@About title " + two(i) + "\n";
        for (int i = 1; i <= 40; ++i)
            tools += "G@Tool " + two(i) + "@t" + two(i) + "@About tool " + two(i) + "\n";
        d.Write("DB/dbjava.mob", titles);
        d.Write("DB/dbsoft.mob", tools);
        const std::string red = testsupport::JpegBytes(64, 48, [](int, int, std::uint8_t* rgb) {
            rgb[0] = 200;
            rgb[1] = rgb[2] = 40;
        });
        d.Write("Data/Soft/t40/Resize of foto.jpg", red);
        d.Write("Data/Soft/t40/foto.jpg", red);
    });
    testsupport::ScreenshotWatcher screenshots(*w.form, w.reporter);
    w.form->activateWindow();
    QTRY_VERIFY(QGuiApplication::focusWindow() == w.form->windowHandle());

    // The user goes to section 7, to the end of its list, and opens the last tool's picture.
    w.PressSection(7);
    w.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.c().LabelAbout->text(), QStringLiteral("About tool 40"));
    testsupport::AccessibleEvents events;
    QTest::mouseClick(w.c().ImageShot, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    w.SettleScreenshot();
    QCOMPARE(screenshots.pictures.size(), 1);
    // Closed, the focus back: the activation shows category 1 from its first title.
    w.form->activateWindow();
    QTRY_COMPARE(w.Slot(1)->text(), QStringLiteral("Title 01"));
    w.SettlePicture();
    QTRY_COMPARE(events.LastChild(QAccessible::Focus, w.Grid()), 0);
    // One key more, whose news comes after all the activation's.
    w.Key(Qt::Key_Down);
    QTRY_COMPARE(events.LastChild(QAccessible::Focus, w.Grid()), 1);

    // The description pane told the first title's description and then the second's, and no
    // other: not those of the tools the list passed through on its way to category 1 (a list
    // filled three times over told it tool 30's and tool 01's, which nobody was shown). And the
    // list told its new first item once.
    QCOMPARE(events.TextsTold(w.c().LabelAbout),
             QStringList({QStringLiteral("About title 01"), QStringLiteral("About title 02")}));
    QList<int> itemsTold = events.Children(QAccessible::Focus, w.Grid());
    itemsTold.removeAll(-1); // the list itself, as the focus came back to the window
    QCOMPARE(itemsTold, QList<int>({0, 1}));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
