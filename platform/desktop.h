#pragma once
// The windows' side of the desktop: handing a path or a web address to the desktop's own
// programs, the disc's files by disc path, and turning the disc's JPEGs into QImages.
// The windows never touch the file system or start a program except through here.

#include "catalogue/disc.h"
#include "catalogue/discpath.h"
#include "catalogue/wholefile.h"
#include "platform/jpegdecoder.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Windows of the program whose closing hands the focus back to the main window, and so runs
// its activation again, carry this property set to true.
inline constexpr const char* kReturnActivatesProperty = "discbrowserReturnActivates";

// Hands things to the desktop to open. Tests put a recorder in its place.
class Opener
{
public:
    virtual ~Opener() = default;
    // Opens a file or folder with the desktop's program for it.
    virtual void OpenPath(const std::filesystem::path& absolute) = 0;
    // Opens a web address in the desktop's browser; anything but http and https is ignored.
    virtual void OpenUrl(const QString& url) = 0;
};

// The file:// URL for a path; a relative one is made absolute first. An absolute path always
// gives "file:///…", so a name starting with "-" can never reach a program as an option.
QUrl LocalFileUrl(const std::filesystem::path& path);

// The address parsed strictly; an invalid QUrl unless it is a valid http or https address
// with a host.
QUrl WebUrl(const QString& url);

// The real desktop, through QDesktopServices (xdg-open on Linux, started without a shell).
// Whether the desktop managed to open anything is not examined: there is nothing useful to tell
// the user that the desktop has not already shown.
class DesktopOpener : public Opener
{
public:
    void OpenPath(const std::filesystem::path& absolute) override;
    void OpenUrl(const QString& url) override;
};

// The disc's files as the windows see them, by disc path (".\Data\Soft\abc\foto.jpg", as the
// catalogue writes it): the disc the catalogue reads, and what only the window asks of it.
// Names are found as written or else ignoring letter case; nothing off the disc is ever given
// out: an absolute path, a drive letter, a ".." step or a link that leads out of the disc root
// counts as missing. Tests put a disc in memory in its place.
class DiscFiles : public catalogue::Disc
{
public:
    // True only for an existing regular file: a folder of that name does not count.
    bool FileExists(std::string_view windowsPath);
    // The whole file, of at most `cap` bytes. Throws catalogue::FileReadError.
    catalogue::FileBytes ReadFile(std::string_view windowsPath, std::size_t cap);
    // The absolute path of the file, as FileExists() finds it, where the disc is now: to name
    // the file in messages. Never opened: ReadFile() reads it beneath the disc's folder.
    std::optional<std::filesystem::path> FilePath(std::string_view windowsPath);
    // The absolute path of the file or folder to hand to the Opener. Pipes, devices and
    // sockets are refused: opening one would only hang the program that reads it.
    std::optional<std::filesystem::path> OpenTarget(std::string_view windowsPath);
    // ReadFile() and FilePath() of what Resolve() has found already: one look at the disc for
    // both.
    catalogue::FileBytes ReadFile(const catalogue::ResolvedDiscPath& file, std::size_t cap);
    std::optional<std::filesystem::path> FilePath(const catalogue::ResolvedDiscPath& file);
};

// The disc the windows browse: its folder, found at the start or later (while the window looks
// for it), held open from its first use on, every file opened beneath it through the one
// catalogue::FolderDisc made for it, which remembers the names it found until the catalogue's
// next load clears them. Paths handed out are absolute, where the folder is now. Safe to use
// from several threads.
class BrowsedDisc : public DiscFiles
{
public:
    explicit BrowsedDisc(const std::filesystem::path& discRoot,
                         catalogue::BeneathMethod method = catalogue::BeneathMethod::Automatic);
    // A disc whose folder is not known yet (it is being looked for): nothing is on it until
    // Place() names the folder, once.
    BrowsedDisc();
    void Place(const std::filesystem::path& discRoot);

    catalogue::ResolvedDiscPath Resolve(std::string_view windowsPath) override;
    catalogue::FileBytes Read(const catalogue::ResolvedDiscPath& file, std::size_t cap) override;
    void ClearCache() override;

private:
    std::shared_ptr<catalogue::FolderDisc> Folder() const;

    mutable std::mutex mutex_;
    std::shared_ptr<catalogue::FolderDisc> folder_;
};

// The preview of the picture at a disc path, read through `files` once: its header first, then
// the picture decoded at the smallest DCT scale whose picture still covers what `sizeFor`
// (given the picture's full size) asks for, or at full size when the picture is smaller; `full`
// gets the full size. Throws PictureError whose message starts with the file's path when the
// file does not decode at all; damaged picture data comes out grey where it is lost, without a
// word (disccheck tells the disc's author).
QImage LoadPreviewFitting(DiscFiles& files, std::string_view windowsPath,
                          const std::function<QSize(QSize)>& sizeFor, QSize& full);
// The same for the file `file` that Resolve() found for `windowsPath`: one look at the disc for
// both the question whether it is there and the read.
QImage LoadPreviewFitting(DiscFiles& files, const catalogue::ResolvedDiscPath& file,
                          std::string_view windowsPath, const std::function<QSize(QSize)>& sizeFor,
                          QSize& full);

// The full-size picture at a disc path, read through `files`, for the screenshot window. Throws
// PictureError whose message starts with the file's path, as LoadPreviewFitting does.
QImage LoadFullPicture(DiscFiles& files, std::string_view windowsPath);
QImage LoadFullPicture(DiscFiles& files, const catalogue::ResolvedDiscPath& file,
                       std::string_view windowsPath);

} // namespace platform
