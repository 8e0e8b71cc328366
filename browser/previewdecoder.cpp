#include "browser/previewdecoder.h"

#include "browser/widgets.h"
#include "platform/desktop.h"
#include "platform/discworker.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace browser {

QSize DecodeSizeFor(QSize picture, QSize frame, bool stretch, bool proportional)
{
    // As large as it is shown, but never more than the picture holds: a picture shown larger
    // is scaled up after its decode.
    if (picture.isEmpty()) return picture;
    const QSizeF shown = PhotoShownSize(picture, frame, stretch, proportional);
    return QSize(int(std::ceil(shown.width())), int(std::ceil(shown.height()))).boundedTo(picture);
}

namespace {

bool Same(const PreviewDecoder::Request& a, const PreviewDecoder::Request& b)
{
    return a.windowsPath == b.windowsPath && a.frame == b.frame && a.stretch == b.stretch &&
           a.proportional == b.proportional;
}

qsizetype BytesOf(const PreviewDecoder::Outcome& outcome)
{
    return outcome.image.sizeInBytes() + 64;
}

bool Found(const catalogue::ResolvedDiscPath& r)
{
    return (r.status == catalogue::DiscPathStatus::Found ||
            r.status == catalogue::DiscPathStatus::FoundOtherCase) &&
           r.kind == catalogue::DiscEntryKind::File;
}

} // namespace

// What the window and the jobs on the worker share: the pictures decoded, and what the newest
// request wants, which decides whether a decode under way is still worth finishing.
struct PreviewDecoder::Cache
{
    struct Entry
    {
        Request request;
        Outcome outcome;
    };

    std::mutex mutex;
    // The disc the pictures came from, as each load of the catalogue sees it afresh: a picture
    // decoded before the last Forget() is of another disc, or of a file mended since.
    unsigned disc = 0;
    std::list<Entry> entries; // the most recently used first
    qsizetype bytes = 0;
    std::optional<Request> wanted; // the newest request and what it wants ahead
    std::vector<Request> ahead;

    std::optional<Outcome> Find(const Request& r, unsigned fromDisc)
    {
        const std::lock_guard lock(mutex);
        if (fromDisc != disc) return std::nullopt;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (Same(it->request, r)) {
                entries.splice(entries.begin(), entries, it);
                return it->outcome;
            }
        return std::nullopt;
    }

    void Keep(const Request& r, const Outcome& outcome, unsigned fromDisc)
    {
        if (outcome.image.isNull()) return; // a failure is asked again next time
        const std::lock_guard lock(mutex);
        if (fromDisc != disc) return;
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (Same(it->request, r)) {
                bytes -= BytesOf(it->outcome);
                entries.erase(it);
                break;
            }
        const qsizetype size = BytesOf(outcome);
        if (size > kCacheBytes) return;
        entries.push_front({r, outcome});
        bytes += size;
        while (bytes > kCacheBytes) {
            bytes -= BytesOf(entries.back().outcome);
            entries.pop_back();
        }
    }

    void Forget(const Request& r)
    {
        const std::lock_guard lock(mutex);
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (Same(it->request, r)) {
                bytes -= BytesOf(it->outcome);
                entries.erase(it);
                return;
            }
    }

    // Whether the newest request still wants `r`, itself or ahead: a picture half decoded ahead
    // is then finished rather than begun again by the next job.
    bool Wants(const Request& r)
    {
        const std::lock_guard lock(mutex);
        if (!wanted) return false;
        return Same(*wanted, r) ||
               std::any_of(ahead.begin(), ahead.end(), [&](const Request& a) { return Same(a, r); });
    }
};

namespace {

// Decodes the picture that Resolve() found as `file`, as long as `stillWanted` says so; nothing
// when it was given up.
std::optional<PreviewDecoder::Outcome> Decode(platform::DiscFiles& files,
                                              const catalogue::ResolvedDiscPath& file,
                                              const PreviewDecoder::Request& r,
                                              const std::function<bool()>& stillWanted)
{
    const catalogue::WhileWanted wanted(stillWanted);
    PreviewDecoder::Outcome outcome;
    try {
        outcome.image = platform::LoadPreviewFitting(
            files, file, r.windowsPath,
            [&](QSize full) { return DecodeSizeFor(full, r.frame, r.stretch, r.proportional); },
            outcome.full);
    } catch (const catalogue::Abandoned&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        outcome.image = QImage();
        // A file gone from the disc since it was found is only missing; one that is there and
        // will not decode is told.
        try {
            outcome.missing = !Found(files.Resolve(r.windowsPath));
        } catch (const std::exception&) {
        }
        if (!outcome.missing) outcome.error = QString::fromUtf8(e.what());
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

PreviewDecoder::Outcome Missing()
{
    PreviewDecoder::Outcome outcome;
    outcome.missing = true;
    return outcome;
}

} // namespace

PreviewDecoder::PreviewDecoder(std::shared_ptr<platform::DiscFiles> files,
                               platform::DiscWorker& worker, int lane)
    : files_(std::move(files)), worker_(worker), lane_(lane), cache_(std::make_shared<Cache>())
{
}

PreviewDecoder::~PreviewDecoder()
{
    // A decode under way for a window that has gone stops at its next chunk or row.
    const std::lock_guard lock(cache_->mutex);
    cache_->wanted.reset();
    cache_->ahead.clear();
}

void PreviewDecoder::Ask(Request request, std::function<void(const Outcome&)> done,
                         std::vector<Request> ahead)
{
    unsigned disc = 0;
    {
        const std::lock_guard lock(cache_->mutex);
        cache_->wanted = request;
        cache_->ahead = ahead;
        disc = cache_->disc;
    }
    worker_.Ask(lane_, [files = files_, cache = cache_, request = std::move(request),
                        ahead = std::move(ahead), done = std::move(done),
                        disc](platform::DiscWorker::Reply& reply) {
        // Goes on while this is the newest request, or the newest still wants the picture.
        const auto wanted = [&](const Request& r) {
            return [&reply, &cache, &r] { return reply.Wanted() || cache->Wants(r); };
        };
        // Whether it is there is asked even of a picture decoded ahead: it may have gone since.
        std::optional<Outcome> outcome;
        const catalogue::ResolvedDiscPath file = files->Resolve(request.windowsPath);
        if (!Found(file)) {
            cache->Forget(request);
            outcome = Missing();
        } else {
            outcome = cache->Find(request, disc);
        }
        if (!outcome) {
            outcome = Decode(*files, file, request, wanted(request));
            if (!outcome) return; // overtaken half-way
            cache->Keep(request, *outcome, disc);
        }
        if (done) reply.Answer([done, outcome = std::move(*outcome)] { done(outcome); });

        // Then the pictures expected next, until the window asks for something else.
        for (const Request& next : ahead) {
            if (!reply.Wanted()) break;
            if (cache->Find(next, disc)) continue;
            const catalogue::ResolvedDiscPath file = files->Resolve(next.windowsPath);
            if (!Found(file)) continue;
            const std::optional<Outcome> decoded = Decode(*files, file, next, wanted(next));
            if (!decoded) break;
            cache->Keep(next, *decoded, disc);
        }
    });
}

void PreviewDecoder::Cancel()
{
    {
        const std::lock_guard lock(cache_->mutex);
        cache_->wanted.reset();
        cache_->ahead.clear();
    }
    worker_.Cancel(lane_);
}

std::optional<PreviewDecoder::Outcome> PreviewDecoder::Cached(const Request& request)
{
    unsigned disc = 0;
    {
        const std::lock_guard lock(cache_->mutex);
        disc = cache_->disc;
    }
    return cache_->Find(request, disc);
}

void PreviewDecoder::Forget()
{
    const std::lock_guard lock(cache_->mutex);
    ++cache_->disc;
    cache_->entries.clear();
    cache_->bytes = 0;
}

bool PreviewDecoder::Busy() const
{
    return worker_.Busy(lane_);
}

} // namespace browser
