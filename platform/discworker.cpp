#include "platform/discworker.h"

#include "catalogue/wholefile.h"
#include "platform/detachedthread.h"
#include "platform/threadpriority.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct Task
{
    int lane = 0;
    unsigned number = 0;
    DiscWorker::Job job;
};

struct Lane
{
    // The newest question's number: read by the jobs, without the lock, as they go.
    std::atomic<unsigned> asked = 0;
    // Under the lock: the question of this lane that runs now, if one does, and since when it
    // has been overtaken by a newer one.
    bool running = false;
    unsigned runningNumber = 0;
    bool overtaken = false;
    Clock::time_point overtakenAt;
};

} // namespace

// What the worker and its threads share. The threads hold it too, so that one the kernel
// releases long after the worker has gone finds it still there, sees that it is to stop, and
// touches nothing else.
struct DiscWorker::Shared
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    Lane lanes[kLanes + 1]; // the last is the errands'

    int threads = 0;
    int idle = 0;
    std::atomic<bool> stopping = false;
    DiscWorker* receiver = nullptr; // under the lock; null once the worker is gone
    // Answers handed back, taken by the worker's thread under the same lock: what a job wrote
    // is then seen by the window's thread through this lock, not through Qt's event queue.
    struct Delivery
    {
        int lane;
        unsigned number;
        DiscWorker::Answer answer;
    };
    std::deque<Delivery> delivered;

    // The first queued task that may start now: its lane runs nothing, or only a question
    // overtaken long enough ago to count as stuck. Tasks overtaken while queued are dropped.
    std::deque<Task>::iterator Next(Clock::time_point now)
    {
        for (auto it = queue.begin(); it != queue.end();) {
            Lane& lane = lanes[it->lane];
            if (it->lane != kErrandLane && it->number != lane.asked) {
                it = queue.erase(it);
                continue;
            }
            if (!lane.running || (lane.overtaken && now - lane.overtakenAt >= kStuckAfter))
                return it;
            ++it;
        }
        return queue.end();
    }

    static void Run(const std::shared_ptr<Shared>& s);
};

class DiscWorker::TaskReply : public DiscWorker::Reply
{
public:
    TaskReply(std::shared_ptr<Shared> shared, int lane, unsigned number)
        : shared_(std::move(shared)), lane_(lane), number_(number)
    {
    }

    void Answer(DiscWorker::Answer answer) override
    {
        if (answered_) return;
        answered_ = true;
        Post(std::move(answer));
    }

    bool Wanted() const override
    {
        return !shared_->stopping &&
               (lane_ == kErrandLane || shared_->lanes[lane_].asked == number_);
    }

    // A job that ended without an answer still ends its question.
    void Finish()
    {
        if (!answered_) Answer(nullptr);
    }

private:
    void Post(DiscWorker::Answer answer)
    {
        // Under the lock, so that the worker cannot go between the look and the post; once it
        // has gone, Qt drops what was posted to it.
        const std::lock_guard lock(shared_->mutex);
        DiscWorker* receiver = shared_->receiver;
        if (!receiver) return;
        shared_->delivered.push_back({lane_, number_, std::move(answer)});
        // A signal, not an invokeMethod of the slot: the call that crosses to the window's
        // thread is Qt's own, made from the connection the window's thread set up, so nothing
        // this thread builds travels in Qt's event queue, whose locks ThreadSanitizer cannot
        // see in an uninstrumented Qt.
        emit receiver->AnswersWaiting(QPrivateSignal());
    }

    std::shared_ptr<Shared> shared_;
    int lane_;
    unsigned number_;
    bool answered_ = false;
};

void DiscWorker::Shared::Run(const std::shared_ptr<Shared>& s)
{
    LowerThisThreadsPriority(kNice);
    std::unique_lock lock(s->mutex);
    for (;;) {
        if (s->stopping) {
            --s->threads;
            return;
        }
        const auto next = s->Next(Clock::now());
        if (next == s->queue.end()) {
            ++s->idle;
            // A task held behind its lane's question waits until that one ends, or counts as
            // stuck.
            if (s->queue.empty())
                s->wake.wait(lock);
            else
                s->wake.wait_for(lock, kStuckAfter / 4);
            --s->idle;
            continue;
        }
        Task task = std::move(*next);
        s->queue.erase(next);
        Lane& lane = s->lanes[task.lane];
        lane.running = true;
        lane.runningNumber = task.number;
        lane.overtaken = false;
        lock.unlock();
        {
            TaskReply reply(s, task.lane, task.number);
            const catalogue::WhileWanted wanted([&reply] { return reply.Wanted(); });
            try {
                task.job(reply);
            } catch (...) {
                // A job tells its own failures in its answer; anything else ends it unanswered.
            }
            reply.Finish();
            task.job = nullptr; // what the job held goes here, not under the lock
        }
        lock.lock();
        if (lane.running && lane.runningNumber == task.number) lane.running = false;
        s->wake.notify_all();
    }
}

DiscWorker::DiscWorker(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->receiver = this;
    connect(this, &DiscWorker::AnswersWaiting, this, &DiscWorker::TakeAnswers,
            Qt::QueuedConnection);
}

DiscWorker::~DiscWorker()
{
    std::deque<Task> dropped;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->receiver = nullptr;
        for (Lane& lane : shared_->lanes)
            ++lane.asked;
        errands_ = 0;
        shared_->delivered.clear();
        dropped.swap(shared_->queue);
    }
    shared_->wake.notify_all();
}

void DiscWorker::Ask(int lane, Job job)
{
    bool start = false;
    {
        const std::lock_guard lock(shared_->mutex);
        Lane& l = shared_->lanes[lane];
        const unsigned number = ++l.asked;
        awaited_[lane] = number;
        if (l.running && !l.overtaken) {
            l.overtaken = true;
            l.overtakenAt = Clock::now();
        }
        shared_->queue.push_back({lane, number, std::move(job)});
        if (shared_->idle == 0 && shared_->threads < kMaxThreads) {
            ++shared_->threads;
            start = true;
        }
    }
    if (start) RunDetached([shared = shared_] { Shared::Run(shared); });
    shared_->wake.notify_all();
}

void DiscWorker::Errand(Job job)
{
    bool start = false;
    {
        const std::lock_guard lock(shared_->mutex);
        const unsigned number = ++shared_->lanes[kErrandLane].asked;
        ++errands_;
        shared_->queue.push_back({kErrandLane, number, std::move(job)});
        if (shared_->idle == 0 && shared_->threads < kMaxThreads) {
            ++shared_->threads;
            start = true;
        }
    }
    if (start) RunDetached([shared = shared_] { Shared::Run(shared); });
    shared_->wake.notify_all();
}

void DiscWorker::Cancel(int lane)
{
    const std::lock_guard lock(shared_->mutex);
    Lane& l = shared_->lanes[lane];
    ++l.asked;
    awaited_[lane] = 0;
    if (l.running && !l.overtaken) {
        l.overtaken = true;
        l.overtakenAt = Clock::now();
    }
}

bool DiscWorker::Busy(int lane) const
{
    return awaited_[lane] != 0;
}

bool DiscWorker::Busy() const
{
    if (errands_ > 0) return true;
    for (const unsigned a : awaited_)
        if (a) return true;
    return false;
}

void DiscWorker::TakeAnswers()
{
    std::deque<Shared::Delivery> answers;
    {
        const std::lock_guard lock(shared_->mutex);
        answers.swap(shared_->delivered);
    }
    for (const Shared::Delivery& d : answers)
        Deliver(d.lane, d.number, d.answer);
}

void DiscWorker::Deliver(int lane, unsigned number, const Answer& answer)
{
    if (lane == kErrandLane) {
        --errands_;
        if (answer) answer();
        return;
    }
    if (awaited_[lane] != number) return;
    awaited_[lane] = 0;
    if (answer) answer();
}

} // namespace platform
