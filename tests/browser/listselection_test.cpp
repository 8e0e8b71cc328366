// The list's nested selection on the real window: selecting a slot sets the grid's row, whose
// click selects the same slot once more and ends there; a window move re-selects the current
// row's slot, or clears the mark when the row is out of sight.

#include "tests/browser/windowfixture.h"

#include <QScrollBar>
#include <QTest>

using testsupport::ClickSlot;
using testsupport::TempDisc;

namespace {

// `first` titles "First 001" … in category 1, `second` titles "Second 001" … in category 2.
void WriteDisc(const TempDisc& disc, int first, int second)
{
    disc.WriteEmptyCatalogue();
    std::string lines;
    for (const auto& [category, name, n] : {std::tuple(1, "First", first), {2, "Second", second}})
        for (int i = 1; i <= n; ++i) {
            char title[32];
            std::snprintf(title, sizeof title, "%s %03d", name, i);
            lines += std::to_string(category) + "@" + title + "@f" + std::to_string(i) + "@d\n";
        }
    disc.Write("DB/dbjava.mob", lines);
}

// Counts how often the mark is put on a slot and taken off one: each time a slot's caption
// turns bold, or plain.
class MarkCounter : public QObject
{
public:
    explicit MarkCounter(const testsupport::Window& w)
    {
        for (int k = 1; k <= 25; ++k)
            w.Slot(k)->installEventFilter(this);
    }
    int marks = 0;
    int unmarks = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            ++(static_cast<QWidget*>(watched)->font().bold() ? marks : unmarks);
        return false;
    }
};

} // namespace

class ListSelectionTest : public QObject
{
    Q_OBJECT
private slots:
    void nestedSelectionEndsAfterOneMorePass_data();
    void nestedSelectionEndsAfterOneMorePass();
};

void ListSelectionTest::nestedSelectionEndsAfterOneMorePass_data()
{
    QTest::addColumn<int>("row"); // the grid's row and window before the action
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("action");  // a slot to click; 0: Down; -1: PageDown; -N: N-item list
    QTest::addColumn<int>("marks");   // how often a slot was marked
    QTest::addColumn<int>("unmarks"); // how often a mark was taken off
    QTest::addColumn<int>("expectedRow");
    QTest::addColumn<int>("expectedTop");
    QTest::addColumn<int>("marked"); // the slot with the mark, 0 for none

    QTest::newRow("click on slot 6") << 0 << 0 << 6 << 2 << 2 << 5 << 0 << 6;
    QTest::newRow("click on the current slot") << 5 << 0 << 6 << 1 << 1 << 5 << 0 << 6;
    QTest::newRow("Down in slot 25") << 24 << 0 << 0 << 2 << 2 << 25 << 1 << 25;
    // The window moves first, away from the row: the mark comes off, then back on the row.
    QTest::newRow("PageDown") << 5 << 0 << -1 << 1 << 1 << 29 << 24 << 6;
    QTest::newRow("a new list after the row moved") << 30 << 10 << -40 << 3 << 3 << 0 << 0 << 1;
    // The row is at the top already, so the window the scroll bar moved stays as far down as
    // the shorter list allows, and the row out of sight carries no mark.
    QTest::newRow("a new list from row 0, the window scrolled")
        << 0 << 50 << -60 << 0 << 0 << 0 << 35 << 0;
}

void ListSelectionTest::nestedSelectionEndsAfterOneMorePass()
{
    QFETCH(int, row);
    QFETCH(int, top);
    QFETCH(int, action);
    QFETCH(int, marks);
    QFETCH(int, unmarks);
    QFETCH(int, expectedRow);
    QFETCH(int, expectedTop);
    QFETCH(int, marked);
    const int second = action < -1 ? -action : 1;
    testsupport::Window w([&](const TempDisc& d) { WriteDisc(d, 100, second); });
    w.Grid()->SetRow(row);
    w.c().bsSkinScrollBar1->setValue(top);
    QCOMPARE(w.Grid()->Row(), row);
    QCOMPARE(w.Grid()->TopRow(), top);

    MarkCounter counter(w);
    if (action > 0) {
        ClickSlot(w.Slot(action));
    } else if (action == 0) {
        w.Key(Qt::Key_Down);
    } else if (action == -1) {
        w.Key(Qt::Key_PageDown);
    } else {
        w.form->ppunktClick(2); // section 1's second sub-item: category 2
    }
    QCOMPARE(counter.marks, marks);
    QCOMPARE(counter.unmarks, unmarks);
    QCOMPARE(w.Grid()->Row(), expectedRow);
    QCOMPARE(w.Grid()->TopRow(), expectedTop);
    QCOMPARE(w.MarkedSlot(), marked);
    if (marked) QCOMPARE(w.form->SelectedSlot(), marked);
    QVERIFY(w.reporter.messages.isEmpty());
}

QTEST_MAIN(ListSelectionTest)
#include "listselection_test.moc"
