// Sections and sub-items: what a press of each section and a click of each sub-item show, the
// sub-item bar's captions, the hover highlight, the blinking, and the keys that reach them.

#include "tests/browser/fulldiscwindow.h"

#include <QScrollArea>
#include <QTimer>

namespace {
using Window = testsupport::FullDiscWindow;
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

    // What a user sees after pressing a section and then clicking one of its sub-items, cell
    // by cell of the design's section and sub-item tables: the category the list shows, the
    // list across the whole width or beside the preview and description, the sub-item
    // underlined, the preview's two scaling switches, the folder opened in the file manager,
    // and the manuals' about text. A press clicks the section's default sub-item (2 in
    // sections 3 and 4, else 1); a click of sub-item 1 turns both switches off (in section 2
    // on); a folder's sub-item leaves the category, the layout and the underline as they were.
    // A new window: the preview proportional, not stretched.
    struct Row
    {
        int section, subItem, category;
        bool wide;
        int underlined;
        bool stretch, proportional;
        const char* opened;
        bool aboutText;
    };
    // clang-format off
    const Row rows[] = {
        {1, 1,  1, false, 1, false, false, "", false},
        {1, 2,  2, false, 2, false, false, "", false},
        {1, 3,  3, true,  3, false, false, "", false},
        {1, 4,  3, false, 4, false, false, "", false},
        {2, 1,  4, false, 1, true,  true,  "", false},
        {2, 2,  5, false, 2, true,  true,  "", false},
        {2, 3,  6, false, 3, true,  true,  "", false},
        {2, 4,  7, true,  4, true,  true,  "", false},
        {3, 1,  8, false, 2, false, false, "Data/Pictures", false},
        {3, 2,  8, false, 2, false, true,  "", false},
        {3, 3,  9, true,  3, false, true,  "", false},
        {3, 4,  9, false, 4, false, true,  "", false},
        {4, 1, 10, false, 2, false, false, "Data/Video", false},
        {4, 2, 10, false, 2, false, true,  "", false},
        {4, 3, 11, true,  3, false, true,  "", false},
        {4, 4, 11, false, 4, false, true,  "", false},
        {5, 1, 12, false, 1, false, false, "", true},
        {5, 2, 13, false, 2, false, false, "", true},
        {5, 3, 12, false, 3, false, false, "", true},
        {5, 4, 13, false, 4, false, false, "", true},
        {6, 1, 14, false, 1, false, false, "", false},
        {6, 2, 19, false, 2, false, false, "", false},
        {6, 3, 15, true,  3, false, false, "", false},
        {6, 4, 15, false, 4, false, false, "", false},
        {7, 1, 16, false, 1, false, false, "", false},
        {7, 2, 17, false, 2, false, false, "", false},
        {7, 3, 18, true,  3, false, false, "", false},
        {7, 4, 18, false, 4, false, false, "", false},
    };
    // clang-format on
    for (const Row& r : rows)
        QTest::addRow("section %d, sub-item %d", r.section, r.subItem)
            << r.section << r.subItem << r.category << r.wide << r.underlined << r.stretch
            << r.proportional << QString::fromUtf8(r.opened) << r.aboutText;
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

QTEST_MAIN(NavigationTest)
#include "navigation_test.moc"
