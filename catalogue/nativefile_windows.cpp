/*
 * The Windows side of reading a file whole: UTF-8 names become UTF-16 paths, and a HANDLE is kept
 * in FileHandle's integer. Each GetLastError code passes through ErrnoOfWindowsError before a
 * FileReadError is thrown, so messages and failure kinds come out as on POSIX.
 */
#include "catalogue/nativefile_windows.h"

#include "catalogue/nativefile.h"

#include <algorithm>
#include <cerrno>
#include <windows.h>

namespace catalogue {

namespace {

// FileHandle stores the handle as its integer Native value; this turns it back into a HANDLE for
// the Win32 calls.
HANDLE AsHandle(const FileHandle& file)
{
    return reinterpret_cast<HANDLE>(file.get());
}

} // namespace

void FileHandle::Reset()
{
    if (file_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(file_));
    file_ = kNone;
}

int ErrnoOfWindowsError(unsigned long code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DELETE_PENDING:
        return ENOENT;
    case ERROR_DIRECTORY: // what NtCreateFile's STATUS_NOT_A_DIRECTORY becomes
        return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    default:
        // A drive with no medium, a bad sector, a network that went away.
        return EIO;
    }
}

std::filesystem::path NativePath(std::string_view utf8)
{
    // An empty name returns an empty path at once, without asking the converter to measure
    // nothing.
    if (utf8.empty()) return {};
    // Bytes that are no UTF-8 become U+FFFD, which names no file on the disc.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // The first call only measured the result in wide characters: for example, a three-letter
    // Cyrillic name of 6 bytes gives n = 3. The second call fills them.
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return std::filesystem::path(std::move(wide));
}

std::string Utf8Of(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    if (wide.empty()) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    // The first call measures the result in bytes: each Cyrillic UTF-16 unit becomes two bytes, so
    // a three-letter name needs 6.
    std::string utf8(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                          nullptr, nullptr);
    return utf8;
}

FileHandle OpenForReading(const std::filesystem::path& path)
{
    // Backup semantics lets a folder open, so that it is refused as a folder, as on POSIX;
    // others may go on reading, writing or deleting the file meanwhile.
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // The Windows code becomes an errno, which ThrowOpenFailure then sorts into Missing,
    // AccessDenied or CannotOpen.
    if (h == INVALID_HANDLE_VALUE) ThrowOpenFailure(ErrnoOfWindowsError(::GetLastError()));
    return FileHandle(reinterpret_cast<FileHandle::Native>(h));
}

std::uintmax_t RegularFileSize(const FileHandle& file)
{
    ::SetLastError(ERROR_SUCCESS);
    // GetFileType returns FILE_TYPE_UNKNOWN both for an unknown type and on failure; clearing the
    // last error beforehand is what tells the two apart.
    const DWORD type = ::GetFileType(AsHandle(file));
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS)
        throw FileReadError(FileReadFailure::CannotStat, ErrnoOfWindowsError(::GetLastError()));
    // A pipe or a console, which would block the read or never end it.
    if (type != FILE_TYPE_DISK) throw FileReadError(FileReadFailure::NotRegular, 0);
    FILE_STANDARD_INFO info{};
    if (!::GetFileInformationByHandleEx(AsHandle(file), FileStandardInfo, &info, sizeof info))
        throw FileReadError(FileReadFailure::CannotStat, ErrnoOfWindowsError(::GetLastError()));
    // Folders are caught by the standard information rather than by the file type checked above.
    if (info.Directory) throw FileReadError(FileReadFailure::Folder, 0);
    return static_cast<std::uintmax_t>(info.EndOfFile.QuadPart);
}

std::size_t ReadSome(const FileHandle& file, char* into, std::size_t n)
{
    DWORD got = 0;
    // ReadFile takes a 32-bit DWORD count, so asking for at most 1 GiB keeps a larger n from
    // wrapping around; the caller's loop reads the rest.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
    if (!::ReadFile(AsHandle(file), into, asked, &got, nullptr)) {
        const DWORD error = ::GetLastError();
        // Both end-of-file and a pipe whose writer has gone count as the end, returning 0 as POSIX
        // read does.
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
        throw FileReadError(FileReadFailure::ReadFailed, ErrnoOfWindowsError(error));
    }
    return got;
}

} // namespace catalogue
