#pragma once
// The previews are decoded on a thread of their own, so that a large or slow picture never holds
// up the window: the selection, the mark and the description move at once, and the picture
// follows when it is ready. One picture at a time, the newest asked for: a request that a later
// one overtakes before it starts is dropped, and the outcome of one that finishes after it was
// overtaken is never shown. Once the wanted picture is done, the thread decodes the ones the
// window expects next (the neighbours of the selection) into a small cache, so that browsing in
// order finds each next picture ready.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class DiscFiles;
}

namespace browser {

// The size a picture of `picture` pixels is decoded at for a frame of `frame`: the size it is
// shown at (PhotoShownSize), rounded up, and never larger than the picture itself.
QSize DecodeSizeFor(QSize picture, QSize frame, bool stretch, bool proportional);

class PreviewDecoder : public QObject
{
    Q_OBJECT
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
        QImage image; // null when the picture could not be had
        QSize full;   // the picture's size at full scale
        QString error;
    };

    explicit PreviewDecoder(platform::DiscFiles& files, QObject* parent = nullptr);
    ~PreviewDecoder() override;

    // Decodes the picture (unless the cache has it), then the pictures of `ahead` that are not
    // in the cache yet; `done`, when given, runs on this object's thread with the outcome,
    // unless another Ask() or a Cancel() came first.
    void Ask(Request request, std::function<void(const Outcome&)> done,
             std::vector<Request> ahead = {});
    void Cancel();
    // The outcome of a request decoded ahead, if the cache still holds it.
    std::optional<Outcome> Cached(const Request& request);
    // Empties the cache: the disc may have changed.
    void Forget();

    // What the cache may hold: a few previews of the frame's size, or one or two pictures drawn
    // at their own size.
    static constexpr qsizetype kCacheBytes = 16 << 20;
    // The decoding thread's niceness: well below the window's thread.
    static constexpr int kNice = 10;
    // True from an Ask() until its outcome is delivered or dropped.
    bool Busy() const { return done_ != nullptr; }

private:
    struct Job
    {
        Request wanted;
        std::vector<Request> ahead;
        unsigned number = 0;
    };
    void Work();
    // Empty when the decode was given up because request `number` was overtaken by one that
    // no longer wants this picture, not even ahead.
    std::optional<Outcome> Decode(const Request& r, unsigned number);
    void Keep(const Request& r, const Outcome& outcome); // under mutex_

    struct Entry
    {
        Request request;
        Outcome outcome;
    };

    platform::DiscFiles& files_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> pending_;
    std::optional<Job> latest_; // what the window wants now: the newest Ask()
    std::list<Entry> cache_;    // the most recently used first
    qsizetype cachedBytes_ = 0;
    // The number of the newest request; read by the decodes, which stop once it moves on.
    std::atomic<unsigned> asked_ = 0;
    bool stopping_ = false;
    std::function<void(const Outcome&)> done_;
    std::thread worker_;
};

} // namespace browser
