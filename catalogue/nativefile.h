#pragma once
// What the system itself is asked for when a file is read whole, and how the catalogue's names
// (UTF-8) become the system's paths and back: the few calls that differ between POSIX and
// Windows, one source for each (nativefile_posix.cpp, nativefile_windows.cpp), so that the read
// itself and everything above it are the same on both.

#include "catalogue/wholefile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace catalogue {

// The path of the UTF-8 name or relative path `utf8`. On POSIX the bytes as they are (a disc's
// names need not be UTF-8 there); on Windows UTF-16, never through the system's ANSI code
// page, which cannot hold Cyrillic everywhere.
std::filesystem::path NativePath(std::string_view utf8);

// The path as UTF-8: on POSIX its bytes as they are, on Windows its UTF-16 converted.
std::string Utf8Of(const std::filesystem::path& path);

// Opens the file at `path` to be read, without waiting on a pipe. Throws FileReadError as
// ThrowOpenFailure() does.
FileHandle OpenForReading(const std::filesystem::path& path);

// The size of the open regular file, as the system says it is now. Throws FileReadError for a
// folder (Folder), a pipe, a device or a socket (NotRegular), or when the system cannot say
// (CannotStat).
std::uintmax_t RegularFileSize(const FileHandle& file);

// Reads up to `n` bytes into `into`: how many came, 0 at the end of the file. Throws
// FileReadError (ReadFailed).
std::size_t ReadSome(const FileHandle& file, char* into, std::size_t n);

} // namespace catalogue
