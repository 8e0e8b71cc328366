/*
 * Turns requests for SVG artwork into images, cached per resource, size, scale and band. Each
 * cache entry is a shared future: Prefetch inserts unfulfilled ones and fulfils them on a
 * background thread, while Get either waits on an existing entry or makes the picture on the spot
 * and stores it ready. Make prefers a baked resource whose pixel size matches and otherwise falls
 * back to Rasterise. Baked pictures are a fixed header followed by rows of 32-bit pixels, written
 * by Serialise and checked by Deserialise.
 */
#include "browser/artwork.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QResource>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

namespace browser::artwork {

namespace {

// resource, width, height, scale × 100, band
using Key = std::tuple<QString, int, int, int, int, int, int, int>;

// Normalises the band first, so an empty band and the full rectangle share a key. The scale is
// rounded to hundredths, so 1.249 and 1.251 both become 125.
Key KeyOf(const QString& resource, QSize size, qreal scale, QRect band)
{
    band = BandOf({resource, size, band});
    return {resource, size.width(), size.height(), qRound(scale * 100),
            band.x(), band.y(),     band.width(),  band.height()};
}

// A baked picture starts with this header, in the byte order of the machine that built it,
// which is the one that runs it.
struct Header
{
    char magic[4];
    quint32 width;
    quint32 height;
    quint32 format; // QImage::Format_RGB32 or Format_ARGB32_Premultiplied
};
constexpr char kMagic[4] = {'D', 'B', 'A', '1'};

QImage Make(const Request& request, qreal scale)
{
    QResource baked(BakedResource(request, scale));
    if (baked.isValid()) {
        QImage image = Deserialise(baked.uncompressedData());
        if (image.size() == PixelSize(request, scale)) {
            image.setDevicePixelRatio(scale);
            return image;
        }
    }
    return Rasterise(request, scale);
}

struct Cache
{
    std::mutex mutex;
    // Entries are never erased, so each key is made at most once per process; an exception thrown
    // while making it stays cached in its future.
    std::map<Key, std::shared_future<QImage>> pictures;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

// Runs `work` on a thread of its own, which the application object waits for as it goes, so
// that no such thread is still inside Qt while the program's statics are destroyed.
void InBackground(std::function<void()> work)
{
    static std::mutex mutex;
    static std::vector<std::thread> threads;
    const std::lock_guard lock(mutex);
    // The post routine is registered when the list is empty, as on the first call; it takes the
    // threads out under the lock and joins them outside it.
    if (threads.empty()) {
        qAddPostRoutine([] {
            std::vector<std::thread> finishing;
            {
                const std::lock_guard lock(mutex);
                finishing.swap(threads);
            }
            for (std::thread& t : finishing)
                t.join();
        });
    }
    threads.emplace_back(std::move(work));
}

} // namespace

QRect BandOf(const Request& request)
{
    return request.band.isEmpty() ? QRect(QPoint(), request.size) : request.band;
}

QSize PixelSize(const Request& request, qreal scale)
{
    // Rounds to whole device pixels: a 100×50 band at 1.25 is 125×62.5, which toSize makes 125×63.
    return (QSizeF(BandOf(request).size()) * scale).toSize();
}

QString BakedFileName(const Request& request, qreal scale)
{
    const QRect band = BandOf(request);
    return QStringLiteral("%1-%2x%3-%4,%5,%6x%7@%8.img")
        .arg(QFileInfo(request.resource).completeBaseName())
        .arg(request.size.width())
        .arg(request.size.height())
        .arg(band.x())
        .arg(band.y())
        .arg(band.width())
        .arg(band.height())
        .arg(qRound(scale * 100));
}

QString BakedResource(const Request& request, qreal scale)
{
    return QStringLiteral(":/baked/") + BakedFileName(request, scale);
}

QByteArray Serialise(const QImage& image)
{
    if (image.isNull()) return {};
    // Anything but RGB32 is converted to premultiplied ARGB32, the only other format Deserialise
    // accepts.
    const QImage pixels = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<quint32>(pixels.width());
    header.height = static_cast<quint32>(pixels.height());
    header.format = static_cast<quint32>(pixels.format());
    // Rows are copied one at a time with no padding, so a 150×75 picture takes 16 + 600 × 75 =
    // 45016 bytes.
    const qsizetype line = qsizetype(pixels.width()) * 4;
    QByteArray bytes(static_cast<qsizetype>(sizeof header) + line * pixels.height(),
                     Qt::Uninitialized);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(bytes.data() + sizeof header + line * y, pixels.constScanLine(y),
                    static_cast<size_t>(line));
    return bytes;
}

QImage Deserialise(const QByteArray& bytes)
{
    Header header{};
    if (bytes.size() < static_cast<qsizetype>(sizeof header)) return {};
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return {};
    const auto format = static_cast<QImage::Format>(header.format);
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return {};
    // The 16384 bound keeps the size arithmetic below small. The length must then match exactly,
    // so a truncated or padded resource is rejected.
    if (header.width == 0 || header.height == 0 || header.width > 16384 || header.height > 16384)
        return {};
    const qsizetype line = qsizetype(header.width) * 4;
    if (bytes.size() != static_cast<qsizetype>(sizeof header) + line * header.height) return {};
    // The image reads the pixels where they are; the copy of the array it keeps (shared, not
    // duplicated) lives as long as the image.
    auto* keep = new QByteArray(bytes);
    return QImage(
        reinterpret_cast<const uchar*>(keep->constData() + sizeof header), int(header.width),
        int(header.height), line, format, [](void* p) { delete static_cast<QByteArray*>(p); },
        keep);
}

void Prefetch(std::vector<Request> requests, qreal scale)
{
    Cache& cache = TheCache();
    std::vector<std::pair<Request, std::promise<QImage>>> work;
    {
        const std::lock_guard lock(cache.mutex);
        for (Request& r : requests) {
            const Key key = KeyOf(r.resource, r.size, scale, r.band);
            // A key already present is skipped, whether it is made, in progress, or earlier in
            // this same batch. Each new key gets its future before the thread starts, so a Get in
            // the meantime waits instead of making it again.
            if (cache.pictures.count(key)) continue;
            std::promise<QImage> promise;
            cache.pictures.emplace(key, promise.get_future().share());
            work.emplace_back(std::move(r), std::move(promise));
        }
    }
    if (work.empty()) return;
    // The promises it fulfils live in the thread itself; the cache it feeds outlives it.
    InBackground([work = std::make_shared<decltype(work)>(std::move(work)), scale] {
        for (auto& [request, promise] : *work) {
            try {
                // An exception from Make is stored in the future, and Get turns it into a null
                // image.
                promise.set_value(Make(request, scale));
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        }
    });
}

QImage Get(const QString& resource, QSize size, qreal scale, QRect band)
{
    Cache& cache = TheCache();
    std::shared_future<QImage> picture;
    {
        const std::lock_guard lock(cache.mutex);
        const Key key = KeyOf(resource, size, scale, band);
        auto it = cache.pictures.find(key);
        if (it == cache.pictures.end()) {
            std::promise<QImage> now;
            // A picture that was never prefetched is made here, under the cache lock, and stored
            // as a ready future.
            now.set_value(Make({resource, size, band}, scale));
            it = cache.pictures.emplace(key, now.get_future().share()).first;
        }
        // The future is copied so that the wait below happens after the lock is released, and
        // other callers can use the cache meanwhile.
        picture = it->second;
    }
    try {
        return picture.get();
    } catch (...) {
        return QImage();
    }
}

} // namespace browser::artwork
