#include "catalogue/wholefile.h"

#include "catalogue/nativefile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace catalogue {

namespace {

const char* Describe(FileReadFailure failure)
{
    switch (failure) {
    case FileReadFailure::Missing:
        return "no such file";
    case FileReadFailure::AccessDenied:
        return "access denied";
    case FileReadFailure::CannotOpen:
        return "cannot open";
    case FileReadFailure::CannotStat:
        return "cannot find out what the file is";
    case FileReadFailure::Folder:
        return "a folder, not a file";
    case FileReadFailure::NotRegular:
        return "not a regular file";
    case FileReadFailure::TooLarge:
        return "file too large";
    case FileReadFailure::ReadFailed:
        return "read error";
    }
    return "cannot read";
}

// The next size of a full buffer: twice as much, but never more than one byte past the cap,
// which is enough to tell that the file passes it.
size_t Grown(size_t capacity, size_t cap)
{
    const size_t limit = cap == kNoSizeCap ? kNoSizeCap : cap + 1;
    return capacity > limit / 2 ? limit : capacity * 2;
}

// The question WhileWanted asks, for the reads and decodes of this thread.
thread_local const std::function<bool()>* stillWanted = nullptr;

} // namespace

WhileWanted::WhileWanted(std::function<bool()> wanted)
    : wanted_(std::move(wanted)), outer_(stillWanted)
{
    stillWanted = &wanted_;
}

WhileWanted::~WhileWanted()
{
    stillWanted = outer_;
}

bool StillWanted()
{
    return !stillWanted || (*stillWanted)();
}

FileReadError::FileReadError(FileReadFailure failure, int error, std::uintmax_t size)
    : std::runtime_error(error ? std::string(Describe(failure)) + ": " + std::strerror(error)
                               : std::string(Describe(failure))),
      failure_(failure), error_(error), size_(size)
{
}

FileBytes FileBytes::WithSize(size_t n)
{
    FileBytes b;
    b.data = std::make_unique_for_overwrite<char[]>(n == 0 ? 1 : n);
    b.size = n;
    return b;
}

void ThrowOpenFailure(int error)
{
    if (error == ENOENT || error == ENOTDIR) throw FileReadError(FileReadFailure::Missing, error);
    if (error == EACCES || error == EPERM)
        throw FileReadError(FileReadFailure::AccessDenied, error);
    throw FileReadError(FileReadFailure::CannotOpen, error);
}

FileBytes ReadWholeFile(const std::filesystem::path& path, std::size_t cap)
{
    return ReadWholeFile(OpenForReading(path), cap);
}

FileBytes ReadWholeFile(const FileHandle& file, std::size_t cap)
{
    const std::uintmax_t statSize = RegularFileSize(file);
    if (statSize > cap) throw FileReadError(FileReadFailure::TooLarge, 0, statSize);

    // The size is only a hint: a file on a disc does not change, but one elsewhere may. One
    // byte more than it says lets the end of the file show without growing the buffer.
    size_t capacity = static_cast<size_t>(statSize) + 1;
    FileBytes buffer = FileBytes::WithSize(capacity);
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            if (size > cap) throw FileReadError(FileReadFailure::TooLarge, 0, size);
            const size_t grown = Grown(capacity, cap);
            FileBytes bigger = FileBytes::WithSize(grown);
            std::memcpy(bigger.data.get(), buffer.data.get(), size);
            buffer = std::move(bigger);
            capacity = grown;
        }
        if (!StillWanted()) throw Abandoned();
        const size_t n =
            ReadSome(file, buffer.data.get() + size, std::min(capacity - size, kReadChunkBytes));
        if (n == 0) break;
        size += n;
    }
    buffer.size = size;
    return buffer;
}

} // namespace catalogue
