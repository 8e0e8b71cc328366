#include "browser/previewdecoder.h"

#include "platform/desktop.h"

#include <QMetaObject>
#include <cmath>

namespace browser {

QSize DecodeSizeFor(QSize picture, QSize frame, bool stretch, bool proportional)
{
    if (!proportional && !stretch) return picture;
    if (stretch && !proportional) return frame.boundedTo(picture);
    const double fit = std::min(double(frame.width()) / picture.width(),
                                double(frame.height()) / picture.height());
    const double scale = stretch ? fit : std::min(1.0, fit);
    if (scale >= 1.0) return picture;
    return QSize(int(std::ceil(picture.width() * scale)), int(std::ceil(picture.height() * scale)));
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
        pending_.reset();
    }
    wake_.notify_one();
    worker_.join();
}

void PreviewDecoder::Ask(Request request, std::function<void(const Outcome&)> done)
{
    done_ = std::move(done);
    busy_ = true;
    {
        const std::lock_guard lock(mutex_);
        pending_.emplace(std::move(request), ++asked_);
    }
    wake_.notify_one();
}

void PreviewDecoder::Cancel()
{
    const std::lock_guard lock(mutex_);
    ++asked_;
    pending_.reset();
    done_ = nullptr;
    busy_ = false;
}

void PreviewDecoder::Work()
{
    for (;;) {
        std::optional<std::pair<Request, unsigned>> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || pending_; });
            if (stopping_) return;
            job.swap(pending_);
        }
        const Request& r = job->first;
        Outcome outcome;
        try {
            const auto header = platform::ReadPictureHeader(files_, r.windowsPath);
            outcome.full = QSize(header.width, header.height);
            outcome.image = platform::LoadPreview(
                files_, r.windowsPath,
                DecodeSizeFor(outcome.full, r.frame, r.stretch, r.proportional));
        } catch (const std::exception& e) {
            outcome.image = QImage();
            outcome.error = QString::fromUtf8(e.what());
        }
        // Delivered on the window's thread, where only the newest request's outcome counts.
        QMetaObject::invokeMethod(
            this,
            [this, number = job->second, outcome = std::move(outcome)] {
                if (number != asked_ || !done_) return;
                busy_ = false;
                const auto done = std::move(done_);
                done_ = nullptr;
                done(outcome);
            },
            Qt::QueuedConnection);
    }
}

} // namespace browser
