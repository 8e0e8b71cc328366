#include "browser/previewdecoder.h"

#include "browser/widgets.h"
#include "platform/desktop.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <sys/resource.h>
#include <unistd.h>

namespace browser {

QSize DecodeSizeFor(QSize picture, QSize frame, bool stretch, bool proportional)
{
    // As large as it is shown, but never more than the picture holds: a picture shown larger
    // is scaled up after its decode.
    if (picture.isEmpty()) return picture;
    const QSizeF shown = PhotoShownSize(picture, frame, stretch, proportional);
    return QSize(int(std::ceil(shown.width())), int(std::ceil(shown.height()))).boundedTo(picture);
}

PreviewDecoder::PreviewDecoder(platform::DiscFiles& files, QObject* parent)
    : QObject(parent), files_(files), worker_([this] { Work(); })
{
}

PreviewDecoder::~PreviewDecoder()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        ++asked_; // a decode under way stops at its next row
        pending_.reset();
        latest_.reset();
    }
    wake_.notify_one();
    worker_.join();
}

namespace {

bool Same(const PreviewDecoder::Request& a, const PreviewDecoder::Request& b)
{
    return a.windowsPath == b.windowsPath && a.frame == b.frame && a.stretch == b.stretch &&
           a.proportional == b.proportional;
}

qsizetype BytesOf(const PreviewDecoder::Outcome& outcome)
{
    return outcome.image.sizeInBytes() + outcome.error.size() * 2 + 64;
}

} // namespace

void PreviewDecoder::Ask(Request request, std::function<void(const Outcome&)> done,
                         std::vector<Request> ahead)
{
    done_ = std::move(done);
    {
        const std::lock_guard lock(mutex_);
        pending_ = Job{std::move(request), std::move(ahead), asked_ + 1};
        latest_ = pending_;
        ++asked_;
    }
    wake_.notify_one();
}

void PreviewDecoder::Cancel()
{
    const std::lock_guard lock(mutex_);
    ++asked_;
    pending_.reset();
    latest_.reset();
    done_ = nullptr;
}

std::optional<PreviewDecoder::Outcome> PreviewDecoder::Cached(const Request& request)
{
    const std::lock_guard lock(mutex_);
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (Same(it->request, request)) {
            cache_.splice(cache_.begin(), cache_, it);
            return it->outcome;
        }
    return std::nullopt;
}

void PreviewDecoder::Forget()
{
    const std::lock_guard lock(mutex_);
    cache_.clear();
    cachedBytes_ = 0;
}

void PreviewDecoder::Keep(const Request& r, const Outcome& outcome)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (Same(it->request, r)) {
            cachedBytes_ -= BytesOf(it->outcome);
            cache_.erase(it);
            break;
        }
    const qsizetype bytes = BytesOf(outcome);
    if (bytes > kCacheBytes) return;
    cache_.push_front({r, outcome});
    cachedBytes_ += bytes;
    while (cachedBytes_ > kCacheBytes) {
        cachedBytes_ -= BytesOf(cache_.back().outcome);
        cache_.pop_back();
    }
}

std::optional<PreviewDecoder::Outcome> PreviewDecoder::Decode(const Request& r, unsigned number)
{
    // Asked before each row: cheap while nothing new was asked; once something was, the picture
    // goes on only if the newest request still wants it, itself or ahead, so that a picture
    // half decoded ahead is not thrown away just to be begun again.
    const platform::WhileWanted wanted([this, &r, seen = number, keep = true]() mutable {
        const unsigned now = asked_;
        if (now == seen) return keep;
        seen = now;
        const std::lock_guard lock(mutex_);
        keep = latest_ && (Same(latest_->wanted, r) ||
                           std::any_of(latest_->ahead.begin(), latest_->ahead.end(),
                                       [&](const Request& a) { return Same(a, r); }));
        return keep;
    });
    Outcome outcome;
    try {
        outcome.image = platform::LoadPreviewFitting(
            files_, r.windowsPath,
            [&](QSize full) { return DecodeSizeFor(full, r.frame, r.stretch, r.proportional); },
            outcome.full);
    } catch (const platform::DecodeAbandoned&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        outcome.image = QImage();
        outcome.error = QString::fromUtf8(e.what());
        return outcome;
    }
    // Brought to the very size the frame shows it at here, so that painting it on the
    // window's thread is a plain copy rather than a smooth scaling of a larger picture.
    const QSize shown = PhotoShownSize(outcome.full, r.frame, r.stretch, r.proportional).toSize();
    if (!outcome.image.isNull() && !shown.isEmpty() && outcome.image.size() != shown)
        outcome.image =
            outcome.image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return outcome;
}

void PreviewDecoder::Work()
{
    // Below the window's thread (and the X server): when the two want the same core, a key
    // press and the paint it causes go first, and the picture decoded ahead waits. On Linux a
    // thread's own id names that thread alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kNice);
    for (;;) {
        std::optional<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) return;
            job.swap(pending_);
        }
        std::optional<Outcome> known = Cached(job->wanted);
        std::optional<Outcome> decoded = known ? known : Decode(job->wanted, job->number);
        if (!decoded) continue; // overtaken half-way
        Outcome outcome = std::move(*decoded);
        if (!known) {
            const std::lock_guard lock(mutex_);
            Keep(job->wanted, outcome);
        }
        // Delivered on the window's thread, where only the newest request's outcome counts.
        QMetaObject::invokeMethod(
            this,
            [this, number = job->number, outcome = std::move(outcome)] {
                if (number != asked_ || !done_) return;
                const auto done = std::move(done_);
                done_ = nullptr;
                done(outcome);
            },
            Qt::QueuedConnection);

        // Then the pictures expected next, until the window asks for something else.
        for (const Request& next : job->ahead) {
            {
                const std::lock_guard lock(mutex_);
                if (stopping_ || pending_) break;
                if (std::any_of(cache_.begin(), cache_.end(),
                                [&](const Entry& e) { return Same(e.request, next); }))
                    continue;
            }
            const std::optional<Outcome> ahead = Decode(next, job->number);
            if (!ahead) break;
            const std::lock_guard lock(mutex_);
            Keep(next, *ahead);
        }
    }
}

} // namespace browser
