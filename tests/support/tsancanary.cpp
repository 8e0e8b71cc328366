// A race planted for scripts/check.sh's ThreadSanitizer step, which builds and runs this alone
// and fails unless ThreadSanitizer reports it: with the same suppressions as the suite
// (scripts/tsan.supp), inside a QtTest run as the suite's tests are, so that a suppression
// wide enough to hide a race of the project's own cannot pass unnoticed. Never part of the
// suite: it is meant to fail.

#include <QTest>
#include <thread>

class TsanCanary : public QObject
{
    Q_OBJECT
private slots:
    void raceOnAPlainCounter();
};

void TsanCanary::raceOnAPlainCounter()
{
    int counter = 0;
    // Both threads write without a lock: the race ThreadSanitizer must name.
    std::thread other([&counter] { ++counter; });
    ++counter;
    other.join();
    QVERIFY(counter >= 1);
}

QTEST_APPLESS_MAIN(TsanCanary)
#include "tsancanary.moc"
