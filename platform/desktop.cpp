/*
 * Links the disc catalogue and the JPEG decoder to the Qt desktop. It turns local paths and web
 * addresses into URLs for the desktop opener, and answers whether and where a disc file exists.
 * Every DiscFiles lookup resolves the Windows-style path first and then accepts only found entries
 * of a suitable kind. BrowsedDisc keeps its FolderDisc behind a mutex, and readers use a shared
 * copy taken under the lock. Pictures are read through UsePictureFile and decoded inside its
 * callback; Adopt then hands the pixels to a QImage.
 */
#include "platform/desktop.h"

#include "catalogue/nativefile.h"
#include "platform/jpegdecoder.h"
#include "platform/pathtext.h"

#include <QDesktopServices>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

namespace fs = std::filesystem;
using catalogue::DiscEntryKind;
using catalogue::DiscPathStatus;

QUrl LocalFileUrl(const fs::path& path)
{
    // A relative path is made absolute against the current directory; if that fails it is rooted
    // at "/" instead, so "pics/a.jpg" becomes "/pics/a.jpg" and fromLocalFile still gets an
    // absolute path.
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ec);
    if (ec) absolute = fs::path("/") / path;
    return QUrl::fromLocalFile(PathText(absolute));
}

QUrl WebUrl(const QString& url)
{
    // StrictMode rejects malformed text instead of repairing it. Only http or https with a host
    // passes; anything else, such as "mailto:x", yields an invalid QUrl, which OpenUrl treats as
    // nothing to open.
    QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme(); // QUrl keeps schemes in lower case
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return parsed;
}

void DesktopOpener::OpenPath(const fs::path& absolute)
{
    QDesktopServices::openUrl(LocalFileUrl(absolute));
}

void DesktopOpener::OpenUrl(const QString& url)
{
    const QUrl web = WebUrl(url);
    if (web.isValid()) QDesktopServices::openUrl(web);
}

namespace {

bool Found(const catalogue::ResolvedDiscPath& r)
{
    // A name that matches only when case is ignored still counts as present.
    return r.status == DiscPathStatus::Found || r.status == DiscPathStatus::FoundOtherCase;
}

} // namespace

bool DiscFiles::FileExists(std::string_view windowsPath)
{
    return FilePath(windowsPath).has_value();
}

catalogue::FileBytes DiscFiles::ReadFile(std::string_view windowsPath, std::size_t cap)
{
    return ReadFile(Resolve(windowsPath), cap);
}

catalogue::FileBytes DiscFiles::ReadFile(const catalogue::ResolvedDiscPath& file, std::size_t cap)
{
    // What is off the disc is as missing as what is nowhere.
    if (!Found(file)) throw catalogue::FileReadError(catalogue::FileReadFailure::Missing, ENOENT);
    // A folder or a pipe of that name: the read itself refuses it, and says which.
    return Read(file, cap);
}

std::optional<fs::path> DiscFiles::FilePath(std::string_view windowsPath)
{
    return FilePath(Resolve(windowsPath));
}

std::optional<fs::path> DiscFiles::FilePath(const catalogue::ResolvedDiscPath& file)
{
    // Only plain files have a usable path here, while OpenTarget below also accepts folders.
    if (!Found(file) || file.kind != DiscEntryKind::File) return std::nullopt;
    return file.path;
}

std::optional<fs::path> DiscFiles::OpenTarget(std::string_view windowsPath)
{
    const auto r = Resolve(windowsPath);
    // Folders are allowed so the desktop can open them in its file browser; pipes and other kinds
    // are refused.
    if (!Found(r) || (r.kind != DiscEntryKind::File && r.kind != DiscEntryKind::Folder))
        return std::nullopt;
    return r.path;
}

BrowsedDisc::BrowsedDisc(const fs::path& discRoot, catalogue::BeneathMethod method)
    : folder_(std::make_shared<catalogue::FolderDisc>(discRoot, method))
{
}

BrowsedDisc::BrowsedDisc() = default;

void BrowsedDisc::Place(const fs::path& discRoot)
{
    // The folder is built before the lock is taken, so construction never holds the mutex.
    auto folder = std::make_shared<catalogue::FolderDisc>(discRoot);
    const std::lock_guard lock(mutex_);
    // Only the first placement takes effect, and a disc given to the constructor is never
    // replaced; later folders are dropped.
    if (!folder_) folder_ = std::move(folder);
}

std::shared_ptr<catalogue::FolderDisc> BrowsedDisc::Folder() const
{
    const std::lock_guard lock(mutex_);
    return folder_;
}

catalogue::ResolvedDiscPath BrowsedDisc::Resolve(std::string_view windowsPath)
{
    // The copy taken under the lock keeps the folder alive for the whole call without holding the
    // mutex during it.
    if (const auto folder = Folder()) return folder->Resolve(windowsPath);
    catalogue::ResolvedDiscPath none;
    // With no disc placed, only the display path is filled in, so messages can still name the
    // file.
    none.relative = catalogue::DisplayPath(windowsPath);
    return none;
}

catalogue::FileBytes BrowsedDisc::Read(const catalogue::ResolvedDiscPath& file, std::size_t cap)
{
    if (const auto folder = Folder()) return folder->Read(file, cap);
    throw catalogue::FileReadError(catalogue::FileReadFailure::Missing, ENOENT);
}

void BrowsedDisc::ClearCache()
{
    if (const auto folder = Folder()) folder->ClearCache();
}

namespace {

// Hands the decoder's pixels to a QImage without copying them: a full-size picture may be
// large, and a copy would double what it costs while both exist.
QImage Adopt(DecodedPicture&& picture)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
        throw PictureError("the decoded picture has no pixels");
    // The vector moves to the heap so its buffer keeps one address and the clean-up lambda can
    // delete it when the image lets it go.
    auto pixels = std::make_unique<std::vector<std::uint32_t>>(std::move(picture.pixels));
    // Each pixel is one 32-bit word, so a line is width * 4 bytes; 292 pixels wide gives 1168.
    QImage image(
        reinterpret_cast<uchar*>(pixels->data()), picture.width, picture.height,
        static_cast<qsizetype>(picture.width) * 4, QImage::Format_RGB32,
        [](void* info) { delete static_cast<std::vector<std::uint32_t>*>(info); }, pixels.get());
    // A QImage that refused the buffer never calls the clean-up, so the buffer stays ours.
    if (image.isNull()) throw PictureError("the decoded picture cannot be shown");
    // Released only once the image owns the buffer; up to here the unique_ptr frees it on any
    // throw.
    pixels.release();
    return image;
}

} // namespace

namespace {

// A disc file as UsePictureFile reads it: its name for messages is its absolute path where it
// has one, else the disc path as the author wrote it.
void UseDiscPicture(DiscFiles& files, const catalogue::ResolvedDiscPath& resolved,
                    std::string_view windowsPath,
                    const std::function<void(std::span<const std::uint8_t>)>& use)
{
    // With no path (missing, or not a plain file) the author's disc path names it instead.
    const auto file = files.FilePath(resolved);
    UsePictureFile(
        file ? catalogue::Utf8Of(*file) : catalogue::DisplayPath(windowsPath),
        [&] { return files.ReadFile(resolved, kMaxFileBytes); }, use);
}

} // namespace

QImage LoadPreviewFitting(DiscFiles& files, std::string_view windowsPath,
                          const std::function<QSize(QSize)>& sizeFor, QSize& full)
{
    return LoadPreviewFitting(files, files.Resolve(windowsPath), windowsPath, sizeFor, full);
}

QImage LoadPreviewFitting(DiscFiles& files, const catalogue::ResolvedDiscPath& file,
                          std::string_view windowsPath, const std::function<QSize(QSize)>& sizeFor,
                          QSize& full)
{
    DecodedPicture picture;
    UseDiscPicture(files, file, windowsPath, [&](std::span<const std::uint8_t> bytes) {
        // The header is read first so sizeFor can choose the preview size from the full size; full
        // is set even if the decode then throws.
        const JpegHeader header = ReadJpegHeader(bytes);
        full = QSize(header.width, header.height);
        const QSize size = sizeFor(full);
        // A negative size from sizeFor is passed on as 0.
        picture = DecodeJpegScaled(bytes, std::max(0, size.width()), std::max(0, size.height()));
    });
    return Adopt(std::move(picture));
}

QImage LoadFullPicture(DiscFiles& files, std::string_view windowsPath)
{
    return LoadFullPicture(files, files.Resolve(windowsPath), windowsPath);
}

QImage LoadFullPicture(DiscFiles& files, const catalogue::ResolvedDiscPath& file,
                       std::string_view windowsPath)
{
    DecodedPicture picture;
    // DecodeJpeg produces the picture at the header's full size.
    UseDiscPicture(files, file, windowsPath,
                   [&](std::span<const std::uint8_t> bytes) { picture = DecodeJpeg(bytes); });
    return Adopt(std::move(picture));
}

} // namespace platform
