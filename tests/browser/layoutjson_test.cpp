// The layout the build writes for the end-to-end tests (tools/layoutjson) against the window's
// real controls: every control it names is there, where it says, in its parent and in the
// window, before the first activation moves anything.

#include "tests/browser/windowfixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using testsupport::TempDisc;

class LayoutJsonTest : public QObject
{
    Q_OBJECT
private slots:
    void everyControlWhereTheLayoutSays();
};

void LayoutJsonTest::everyControlWhereTheLayoutSays()
{
    QFile file(QStringLiteral(LAYOUT_JSON));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QJsonObject layout = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject window = layout.value(QLatin1String("window")).toObject();
    const QJsonObject controls = layout.value(QLatin1String("controls")).toObject();

    TempDisc disc;
    disc.WriteEmptyCatalogue();
    testsupport::RecordingReporter reporter;
    testsupport::RecordingOpener opener;
    browser::TForm1 form(disc.Root(), reporter, opener);
    QCOMPARE(QPoint(window[QLatin1String("x")].toInt(), window[QLatin1String("y")].toInt()),
             browser::kDesignedPlace);
    QCOMPARE(QSize(window[QLatin1String("width")].toInt(), window[QLatin1String("height")].toInt()),
             form.size());

    // Every widget of the window with a name of its own is in the layout: Label1 … Label25,
    // the panels, the hot spots. (Qt's own parts of a control, and the description box's
    // content, which the layout counts as the box itself, have no name or one of their own.)
    int named = 0;
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            name == QLatin1String("ScrollBox1Content"))
            continue;
        ++named;
        QVERIFY2(controls.contains(name), qPrintable(name + " is not in the layout"));
    }
    QCOMPARE(named, int(controls.size()));

    for (auto it = controls.begin(); it != controls.end(); ++it) {
        const QString name = it.key();
        const QJsonObject c = it.value().toObject();
        const auto* w = form.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name + " is not a control of the window"));
        const QWidget* parent = w->parentWidget();
        // The description's text lies in the box's content, which the box scrolls.
        if (parent->objectName() == QLatin1String("ScrollBox1Content"))
            parent = parent->parentWidget()->parentWidget();
        const QString expectedParent = c[QLatin1String("parent")].toString();
        QCOMPARE(parent == &form ? QStringLiteral("Form1") : parent->objectName(), expectedParent);
        QCOMPARE(w->pos(), QPoint(c[QLatin1String("x")].toInt(), c[QLatin1String("y")].toInt()));
        QCOMPARE(w->mapTo(&form, QPoint(0, 0)),
                 QPoint(c[QLatin1String("windowX")].toInt(), c[QLatin1String("windowY")].toInt()));
        // Captions fit themselves to their texts; every other control keeps its size.
        if (!qobject_cast<const browser::ClickLabel*>(w))
            QCOMPARE(w->size(),
                     QSize(c[QLatin1String("width")].toInt(), c[QLatin1String("height")].toInt()));
    }
}

QTEST_MAIN(LayoutJsonTest)
#include "layoutjson_test.moc"
