#pragma once
// Reading a whole file into memory, the one way the program does it: the catalogue's text files
// and the pictures alike. Free of Qt and of everything else, so that the picture decoder can
// link it without the catalogue.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>

namespace catalogue {

// A block of bytes whose address never changes, so that views into it survive moves of the
// block; the catalogue's tables point into the decoded files.
struct FileBytes
{
    std::unique_ptr<char[]> data;
    size_t size = 0;

    // A block of n bytes, left uninitialised: whoever asks for it fills it.
    static FileBytes WithSize(size_t n);
    std::string_view View() const { return {data.get(), size}; }
    std::span<const std::uint8_t> Bytes() const
    {
        return {reinterpret_cast<const std::uint8_t*>(data.get()), size};
    }
};

// Why a whole file could not be read. Each caller words it for its own readers.
enum class FileReadFailure {
    Missing,      // no such file, or a step of the path is no folder
    AccessDenied, // the file may not be opened
    CannotOpen,   // the open failed otherwise; error() says why
    CannotStat,   // what the file is could not be asked; error() says why
    Folder,       // a folder, not a file
    NotRegular,   // a pipe, a device or a socket, which would block the read or never end it
    TooLarge,     // larger than the cap; size() says how large, as far as it was seen
    ReadFailed,   // a read failed; error() says why
};

class FileReadError : public std::runtime_error
{
public:
    FileReadError(FileReadFailure failure, int error, std::uintmax_t size = 0);

    FileReadFailure failure() const { return failure_; }
    // The errno value, 0 when none applies. Windows' own error codes are told as the errno
    // value nearest to them (ERROR_PATH_NOT_FOUND as ENOENT...), so that every caller words a
    // failure the same on both systems.
    int error() const { return error_; }
    std::uintmax_t size() const { return size_; }

private:
    FileReadFailure failure_;
    int error_;
    std::uintmax_t size_;
};

// Owns an open file and closes it however the work on it ends: a file descriptor on POSIX, a
// HANDLE on Windows, held as a number either way (-1 for none, which neither system hands out
// for an open file), so that nothing above the file's own code needs to know which.
class FileHandle
{
public:
    using Native = std::intptr_t;
    static constexpr Native kNone = -1;

    FileHandle() = default;
    explicit FileHandle(Native file) : file_(file) {}
    ~FileHandle() { Reset(); }
    FileHandle(FileHandle&& other) noexcept : file_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            file_ = other.Release();
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    Native get() const { return file_; }
    bool valid() const { return file_ != kNone; }
    // Hands the file over; this no longer closes it.
    Native Release()
    {
        const Native file = file_;
        file_ = kNone;
        return file;
    }

private:
    void Reset();
    Native file_ = kNone;
};

// Work given up because its result was no longer wanted (a read or a decode for a picture the
// user has moved away from): no fault of the file's.
class Abandoned : public std::exception
{
public:
    const char* what() const noexcept override { return "abandoned: no longer wanted"; }
};

// While one lives, the reads of its thread ask `wanted` before each chunk of a file (and the
// picture decoder before each row), and stop with Abandoned once it says no: a file the user
// has moved away from costs nothing more once the chunk under way is in. A read the kernel
// itself keeps waiting can only be left, by whoever waits for its thread.
class WhileWanted
{
public:
    explicit WhileWanted(std::function<bool()> wanted);
    ~WhileWanted();
    WhileWanted(const WhileWanted&) = delete;
    WhileWanted& operator=(const WhileWanted&) = delete;

private:
    std::function<bool()> wanted_;
    const std::function<bool()>* outer_;
};

// What the innermost WhileWanted of this thread says; true where there is none.
bool StillWanted();

// The size of one read of a whole file: between two, an abandoned read stops. A picture of a
// few megabytes takes a few dozen; a chunk from a drive that retries a bad sector takes as
// long as the drive does.
inline constexpr std::size_t kReadChunkBytes = std::size_t{256} << 10;

// No cap: the file is read however large it is, as far as memory allows.
inline constexpr std::size_t kNoSizeCap = SIZE_MAX;

// Reads the whole regular file at `path`, of at most `cap` bytes, in chunks of kReadChunkBytes.
// Throws FileReadError, Abandoned (see WhileWanted), or std::bad_alloc when memory runs out
// first. The file may grow or shrink while it is read:
// what counts is what the reads return, not what the file's size said.
FileBytes ReadWholeFile(const std::filesystem::path& path, std::size_t cap);

// The same for a file already open for reading (opened so that a pipe could not hold up the
// open: O_NONBLOCK on POSIX): a folder, a pipe or a device is refused here.
FileBytes ReadWholeFile(const FileHandle& file, std::size_t cap);

// The failure that an open reported as `error` (an errno value), as ReadWholeFile throws it.
[[noreturn]] void ThrowOpenFailure(int error);

} // namespace catalogue
