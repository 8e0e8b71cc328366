#pragma once
// The threads that ask the disc on behalf of a window, so that the window's own thread never
// waits on it: a slow or failing drive slows what comes from the disc, never keys, the mouse or
// closing.
//
// Each question goes on a lane (the catalogue's load, the selected item's preview, ...). The
// questions of one lane run one at a time, and only the newest counts: a question asked again
// abandons the one before (its reads stop between chunks and its decodes between rows, see
// catalogue::WhileWanted), a question waiting behind a newer one never runs, and the answer of
// an older one is dropped. So every answer the window gets answers the last question it asked.
//
// A question the kernel keeps waiting (a drive retrying a bad sector, a hung mount) keeps its
// thread and nothing else: once it has been overtaken for a while, its lane goes on on another
// thread, and nobody ever waits for it, not even the worker's destructor. Such a thread ends on
// its own once the kernel lets it go, and touches nothing then but what its job holds itself.

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class DiscWorker : public QObject
{
    Q_OBJECT
public:
    // What a job hands back: runs later on the worker's thread (the window's), and only while
    // the question it answers is still the newest of its lane.
    using Answer = std::function<void()>;

    // What a job is given: a way to hand back its answer before it has finished (to go on
    // with work ahead of time, while it is still wanted), and whether it is still wanted.
    class Reply
    {
    public:
        virtual ~Reply() = default;
        // The first answer counts; a job that gives none just ends the question.
        virtual void Answer(DiscWorker::Answer answer) = 0;
        // False once the lane has been asked again, or the worker is gone.
        virtual bool Wanted() const = 0;
    };
    using Job = std::function<void(Reply& reply)>;

    // The lanes a window may use.
    static constexpr int kLanes = 8;
    // The threads the worker keeps at most; more are made only while some are stuck.
    static constexpr int kMaxThreads = 6;
    // How long a lane's overtaken question may go on before the lane's next one is started on
    // another thread beside it: more than a healthy picture takes to finish a chunk or a row.
    static constexpr std::chrono::milliseconds kStuckAfter{250};
    // The threads' niceness: below the window's thread (and the X server), so that when both
    // want a core, a key press and its paint go first and a picture decoded ahead waits.
    static constexpr int kNice = 10;

    explicit DiscWorker(QObject* parent = nullptr);
    // Never waits for a job: one stuck in the kernel is left to end on its own.
    ~DiscWorker() override;

    // Asks a question on `lane` (0 .. kLanes - 1), which abandons the lane's earlier ones.
    // Around the job, the thread's catalogue::WhileWanted asks Reply::Wanted(); a job may put
    // a WhileWanted of its own inside it.
    void Ask(int lane, Job job);
    // Abandons the lane's question, whose answer then never comes.
    void Cancel(int lane);
    // An errand: a question that no other overtakes (opening what the user chose), answered
    // whatever comes after it. Errands run one at a time, in the order asked.
    void Errand(Job job);
    // True from an Ask() until its job has answered (the answer run) or ended without one.
    bool Busy(int lane) const;
    // True while any lane is busy, or an errand is under way.
    bool Busy() const;

signals:
    // Raised by the worker's threads, under its lock, when answers wait; connected, queued, to
    // TakeAnswers on the worker's own thread.
    void AnswersWaiting(QPrivateSignal);

private:
    struct Shared;
    class TaskReply;
    static constexpr int kErrandLane = kLanes; // the errands' own lane, after the others
    // Runs the answers handed back since the last time, on the worker's thread.
    void TakeAnswers();
    void Deliver(int lane, unsigned number, const Answer& answer);

    std::shared_ptr<Shared> shared_;
    unsigned awaited_[kLanes] = {}; // the question each lane awaits the answer of; 0 none
    int errands_ = 0;               // errands not yet answered
};

} // namespace platform
