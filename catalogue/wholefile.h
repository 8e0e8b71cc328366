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
    CannotOpen,   // open() failed otherwise; error() says why
    CannotStat,   // fstat() failed; error() says why
    Folder,       // a folder, not a file
    NotRegular,   // a pipe, a device or a socket, which would block the read or never end it
    TooLarge,     // larger than the cap; size() says how large, as far as it was seen
    ReadFailed,   // read() failed; error() says why
};

class FileReadError : public std::runtime_error
{
public:
    FileReadError(FileReadFailure failure, int error, std::uintmax_t size = 0);

    FileReadFailure failure() const { return failure_; }
    int error() const { return error_; } // the errno value, 0 when none applies
    std::uintmax_t size() const { return size_; }

private:
    FileReadFailure failure_;
    int error_;
    std::uintmax_t size_;
};

// Owns an open file descriptor and closes it however the work on it ends.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Hands the descriptor over; this no longer closes it.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    void Reset();
    int fd_ = -1;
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

// The same for a file already open for reading (opened with O_NONBLOCK, so that a pipe could not
// hold up the open): a folder, a pipe or a device is refused here.
FileBytes ReadWholeFile(const FileDescriptor& file, std::size_t cap);

// The failure that open() or openat() reported as `error`, as ReadWholeFile throws it.
[[noreturn]] void ThrowOpenFailure(int error);

} // namespace catalogue
