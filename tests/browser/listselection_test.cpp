// The list's nested selection on the real window, as the user sees it: selecting a slot sets the
// grid's row, whose click selects the same slot once more and ends there; a window move
// re-selects the current row's slot, or clears the mark when the row is out of sight, and the
// details show the marked item, or keep the last one when none is marked.

#include "tests/browser/windowfixture.h"

#include <QScrollBar>
#include <QTest>

using testsupport::ClickSlot;
using testsupport::TempDisc;

namespace {

// `first` titles "First 001" … in category 1, `second` titles "Second 001" … in category 2, each
// described as "About " and its title.
void WriteDisc(const TempDisc& disc, int first, int second)
{
    disc.WriteEmptyCatalogue();
    std::string lines;
    for (const auto& [category, name, n] : {std::tuple(1, "First", first), {2, "Second", second}})
        for (int i = 1; i <= n; ++i) {
            char title[32];
            std::snprintf(title, sizeof title, "%s %03d", name, i);
            lines += std::to_string(category) + "@" + title + "@f" + std::to_string(i) +
                     "@About " + title + "\n";
        }
    disc.Write("DB/dbjava.mob", lines);
}

} // namespace

class ListSelectionTest : public QObject
{
    Q_OBJECT
private slots:
    void theMarkAndTheDetailsFollowTheRow_data();
    void theMarkAndTheDetailsFollowTheRow();
};

void ListSelectionTest::theMarkAndTheDetailsFollowTheRow_data()
{
    QTest::addColumn<int>("row"); // the grid's row and window before the action
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("action"); // a slot to click; 0: Down; -1: PageDown; -N: N-item list
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<int>("expectedTop");
    QTest::addColumn<int>("marked");    // the slot with the mark, 0 for none
    QTest::addColumn<QString>("about"); // the description the details show

    QTest::newRow("click on slot 6") << 0 << 0 << 6 << 5 << 0 << 6 << "About First 006";
    QTest::newRow("click on the current slot") << 5 << 0 << 6 << 5 << 0 << 6 << "About First 006";
    QTest::newRow("Down in slot 25") << 24 << 0 << 0 << 25 << 1 << 25 << "About First 026";
    // The window moves first, away from the row: the mark comes off, then back on the row.
    QTest::newRow("PageDown") << 5 << 0 << -1 << 29 << 24 << 6 << "About First 030";
    QTest::newRow("a new list after the row moved")
        << 30 << 10 << -40 << 0 << 0 << 1 << "About Second 001";
    // The row is at the top already, so the window the scroll bar moved stays as far down as
    // the shorter list allows, the row out of sight carries no mark, and the details keep the
    // item they showed.
    QTest::newRow("a new list from row 0, the window scrolled")
        << 0 << 50 << -60 << 0 << 35 << 0 << "About First 001";
}

void ListSelectionTest::theMarkAndTheDetailsFollowTheRow()
{
    QFETCH(int, row);
    QFETCH(int, top);
    QFETCH(int, action);
    QFETCH(int, expectedRow);
    QFETCH(int, expectedTop);
    QFETCH(int, marked);
    QFETCH(QString, about);
    const int second = action < -1 ? -action : 1;
    testsupport::Window w([&](const TempDisc& d) { WriteDisc(d, 100, second); });
    w.Grid()->SetRow(row);
    w.c().bsSkinScrollBar1->setValue(top);
    w.SettlePicture();
    QCOMPARE(w.Grid()->Row(), row);
    QCOMPARE(w.Grid()->TopRow(), top);

    if (action > 0) {
        testsupport::ClickSlot(w.Slot(action));
    } else if (action == 0) {
        w.Key(Qt::Key_Down);
    } else if (action == -1) {
        w.Key(Qt::Key_PageDown);
    } else {
        // Section 1's second sub-item, clicked as the user clicks it: category 2.
        QTest::mouseClick(w.c().ppunkt[1], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    }
    w.SettlePicture();
    QCOMPARE(w.Grid()->Row(), expectedRow);
    QCOMPARE(w.Grid()->TopRow(), expectedTop);
    QCOMPARE(w.MarkedSlot(), marked);
    if (marked) {
        QCOMPARE(w.form->SelectedSlot(), marked);
        // The marked slot shows the item the details describe.
        QCOMPARE(QStringLiteral("About ") + w.Slot(marked)->text(), about);
    }
    QCOMPARE(w.c().LabelAbout->text(), about);
    QVERIFY(w.reporter.messages.isEmpty());
}

QTEST_MAIN(ListSelectionTest)
#include "listselection_test.moc"
