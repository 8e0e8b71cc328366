// The disc worker: only the newest question of a lane is answered, a question stuck in the
// kernel (here, on a latch) holds neither its lane nor the worker's end, an overtaken read stops
// between chunks, and errands are all answered in order.

#include "catalogue/wholefile.h"
#include "platform/discworker.h"
#include "tests/support/tempdisc.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using platform::DiscWorker;

namespace {

// A gate that jobs wait at until the test opens it; shared, so that it outlives a worker.
struct Latch
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> waiting = 0;

    void Wait()
    {
        ++waiting;
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void Open()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

} // namespace

class DiscWorkerTest : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheNewestQuestionIsAnswered()
    {
        DiscWorker worker;
        auto latch = std::make_shared<Latch>();
        QStringList answered;
        worker.Ask(0, [latch, &answered](DiscWorker::Reply& reply) {
            latch->Wait();
            reply.Answer([&answered] { answered << "old"; });
        });
        QTRY_COMPARE(latch->waiting.load(), 1);
        worker.Ask(0, [&answered](DiscWorker::Reply& reply) {
            reply.Answer([&answered] { answered << "new"; });
        });
        latch->Open();
        QTRY_VERIFY(!worker.Busy(0));
        // An errand asked after both: its answer comes after whatever they sent.
        bool after = false;
        worker.Errand([&after](DiscWorker::Reply& reply) {
            reply.Answer([&after] { after = true; });
        });
        QTRY_VERIFY(after);
        QCOMPARE(answered, QStringList{"new"});
    }

    void aStuckQuestionHoldsNeitherItsLaneNorTheEnd()
    {
        auto latch = std::make_shared<Latch>();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        {
            DiscWorker worker;
            worker.Ask(0, [latch, ended](DiscWorker::Reply&) {
                latch->Wait(); // a read the kernel keeps
                *ended = true;
            });
            QTRY_COMPARE(latch->waiting.load(), 1);
            bool answered = false;
            worker.Ask(0, [&answered](DiscWorker::Reply& reply) {
                reply.Answer([&answered] { answered = true; });
            });
            // Once the stuck one has been overtaken long enough, the lane goes on beside it.
            QTRY_VERIFY(answered);
            QVERIFY(!*ended);
        } // the worker goes with the question still stuck: it does not wait for it
        QVERIFY(!*ended);
        latch->Open();
        QTRY_VERIFY(*ended);
    }

    void anOvertakenReadStopsBetweenChunks()
    {
        testsupport::TempDisc disc;
        disc.Write("big", std::string(8 * catalogue::kReadChunkBytes, 'x'));
        const std::string path = (disc.Root() / "big").string();
        DiscWorker worker;
        auto latch = std::make_shared<Latch>();
        auto outcome = std::make_shared<std::atomic<int>>(0); // 1 read whole, 2 abandoned
        worker.Ask(0, [latch, outcome, path](DiscWorker::Reply&) {
            latch->Wait();
            try {
                catalogue::ReadWholeFile(path, catalogue::kNoSizeCap);
                *outcome = 1;
            } catch (const catalogue::Abandoned&) {
                *outcome = 2;
            }
        });
        QTRY_COMPARE(latch->waiting.load(), 1);
        worker.Ask(0, [](DiscWorker::Reply&) {});
        latch->Open();
        QTRY_COMPARE(outcome->load(), 2);
        // Wanted, the same file is read whole.
        worker.Ask(0, [outcome, path](DiscWorker::Reply&) {
            *outcome = catalogue::ReadWholeFile(path, catalogue::kNoSizeCap).size ==
                               8 * catalogue::kReadChunkBytes
                           ? 1
                           : 3;
        });
        QTRY_COMPARE(outcome->load(), 1);
    }

    void everyErrandIsAnsweredInOrder()
    {
        DiscWorker worker;
        QList<int> answered;
        for (int k = 1; k <= 5; ++k)
            worker.Errand([k, &answered](DiscWorker::Reply& reply) {
                reply.Answer([k, &answered] { answered << k; });
            });
        QVERIFY(worker.Busy());
        QTRY_VERIFY(!worker.Busy());
        QCOMPARE(answered, (QList<int>{1, 2, 3, 4, 5}));
    }
};

QTEST_GUILESS_MAIN(DiscWorkerTest)
#include "discworker_test.moc"
