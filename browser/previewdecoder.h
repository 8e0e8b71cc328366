#pragma once
// The previews, looked for, read and decoded on the window's disc worker, so that a slow drive
// or a large picture never holds up the window: the selection, the mark and the description
// move at once, and the picture (or the word that there is none) follows when it is in. Only
// the newest request counts: one overtaken before it starts never runs, one overtaken half-way
// stops between chunks of its file or rows of its picture, and its outcome is never shown.
// Once the wanted picture is done, the worker decodes the ones the window expects next (the
// neighbours of the selection) into a small cache, so that browsing in order finds each next
// picture ready.

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DiscFiles;
class DiscWorker;
} // namespace platform

namespace browser {

// The size a picture of `picture` pixels is decoded at for a frame of `frame`: the size it is
// shown at (PhotoShownSize), rounded up, and never larger than the picture itself.
QSize DecodeSizeFor(QSize picture, QSize frame, bool stretch, bool proportional);

class PreviewDecoder
{
public:
    struct Request
    {
        std::string windowsPath;
        QSize frame;
        bool stretch = false;
        bool proportional = true;
    };
    struct Outcome
    {
        QImage image;         // null when the picture could not be had
        QSize full;           // the picture's size at full scale
        QString error;        // why a picture that is there would not decode
        bool missing = false; // no file there (or it went while it was read): nothing to tell
    };

    // Asks `worker` on its lane `lane` for the pictures of `files`.
    PreviewDecoder(std::shared_ptr<platform::DiscFiles> files, platform::DiscWorker& worker,
                   int lane);
    ~PreviewDecoder();
    PreviewDecoder(const PreviewDecoder&) = delete;
    PreviewDecoder& operator=(const PreviewDecoder&) = delete;

    // Looks for the picture and decodes it (unless the cache has it), then the pictures of
    // `ahead` that are there and not in the cache yet; `done`, when given, runs on the window's
    // thread with the outcome, unless another Ask() or a Cancel() came first.
    void Ask(Request request, std::function<void(const Outcome&)> done,
             std::vector<Request> ahead = {});
    void Cancel();
    // The outcome of a request decoded ahead, if the cache still holds it for this disc.
    std::optional<Outcome> Cached(const Request& request);
    // Empties the cache: the disc may have changed. A decode under way is not kept either.
    void Forget();

    // What the cache may hold: a few previews of the frame's size, or one or two pictures drawn
    // at their own size. Only pictures are kept, never a failure: the file may be mended.
    static constexpr qsizetype kCacheBytes = 16 << 20;
    // True from an Ask() until its outcome is delivered or dropped.
    bool Busy() const;

private:
    struct Cache;

    std::shared_ptr<platform::DiscFiles> files_;
    platform::DiscWorker& worker_;
    int lane_;
    std::shared_ptr<Cache> cache_; // shared with the jobs under way
};

} // namespace browser
