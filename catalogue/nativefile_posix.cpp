/*
 * The POSIX side of reading a file whole: names pass to the system as their bytes, and the handle
 * is a file descriptor. fstat supplies the size and read supplies the bytes, and each failure is
 * thrown as a FileReadError carrying its errno.
 */
#include "catalogue/nativefile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace catalogue {

void FileHandle::Reset()
{
    // Closing and then marking the handle kNone means a second Reset or the destructor never
    // closes the descriptor twice.
    if (file_ != kNone) ::close(static_cast<int>(file_));
    file_ = kNone;
}

std::filesystem::path NativePath(std::string_view utf8)
{
    return std::filesystem::path(std::string(utf8));
}

std::string Utf8Of(const std::filesystem::path& path)
{
    return path.native();
}

FileHandle OpenForReading(const std::filesystem::path& path)
{
    // O_NONBLOCK so that a named pipe on the disc cannot hang us in open(); it changes nothing
    // for a regular file.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.valid()) ThrowOpenFailure(errno);
    return file;
}

std::uintmax_t RegularFileSize(const FileHandle& file)
{
    struct stat st
    {
    };
    if (::fstat(static_cast<int>(file.get()), &st) != 0)
        throw FileReadError(FileReadFailure::CannotStat, errno);
    if (S_ISDIR(st.st_mode)) throw FileReadError(FileReadFailure::Folder, 0);
    // A pipe, device or socket is refused here, before its size is taken as meaningful.
    if (!S_ISREG(st.st_mode)) throw FileReadError(FileReadFailure::NotRegular, 0);
    return static_cast<std::uintmax_t>(st.st_size);
}

std::size_t ReadSome(const FileHandle& file, char* into, std::size_t n)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(file.get()), into, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        // A read interrupted by a signal is simply retried; any other failure is thrown with its
        // errno.
        if (errno != EINTR) throw FileReadError(FileReadFailure::ReadFailed, errno);
    }
}

} // namespace catalogue
