#pragma once
// The disc's Linux browser as it lies on the disc: a small starter program, then this header,
// then the files the browser reads (its fonts) and the browser itself, each compressed as one
// zstd frame. The starter reads them in one forward sweep after its own bytes, unpacks them into
// memory and runs the browser from there (bundle/starter.cpp); bundle/packprogram.cpp
// writes the file. Both are built from this one description.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <elf.h>

namespace packed {

inline constexpr char kMagic[8] = {'D', 'B', 'P', 'A', 'C', 'K', '0', '3'};

// Little-endian, as both machines that make and run it are. It lies where the starter's own
// ELF image ends, so that the starter finds it without reading the file's far end first: on a
// disc that would be a seek there and back. `fileCount` entries follow it, then each file's
// frame in the entries' order, then the program's: a start that has the program at hand
// already (unpacked by an earlier one) reads only the front.
struct Header
{
    char magic[8];
    std::uint64_t frameSize;   // the program's zstd frame
    std::uint64_t programSize; // the program's bytes, unpacked
    std::uint32_t fileCount;
    std::uint32_t reserved;
    std::uint64_t programHash; // ProgramHash() of the program's bytes
};
static_assert(sizeof(Header) == 40);

struct FileEntry
{
    std::uint64_t frameSize;
    std::uint64_t size;
    char name[48]; // relative, "/"-separated ("fonts/DejaVuSans.ttf"), NUL-terminated
};
static_assert(sizeof(FileEntry) == 64);

inline constexpr std::uint32_t kMaxFiles = 64;
inline constexpr std::uint64_t kMaxSize = std::uint64_t(1) << 32;

// Where the ELF image whose first `size` bytes are at `data` ends: past its program headers,
// segments and section headers, whichever lies last. 0 when those bytes are not the start of
// a 64-bit ELF image whose program headers they hold.
inline std::uint64_t ElfImageEnd(const unsigned char* data, std::size_t size)
{
    Elf64_Ehdr e;
    if (size < sizeof e) return 0;
    std::memcpy(&e, data, sizeof e);
    if (std::memcmp(e.e_ident, ELFMAG, SELFMAG) != 0 || e.e_ident[EI_CLASS] != ELFCLASS64 ||
        e.e_phentsize != sizeof(Elf64_Phdr))
        return 0;
    const std::uint64_t headers = e.e_phoff + std::uint64_t(e.e_phnum) * e.e_phentsize;
    if (e.e_phoff > size || headers > size) return 0;
    std::uint64_t end = headers;
    for (unsigned k = 0; k < e.e_phnum; ++k) {
        Elf64_Phdr p;
        std::memcpy(&p, data + e.e_phoff + std::uint64_t(k) * sizeof p, sizeof p);
        if (p.p_offset + p.p_filesz > end) end = p.p_offset + p.p_filesz;
    }
    const std::uint64_t sections = e.e_shoff + std::uint64_t(e.e_shnum) * e.e_shentsize;
    return sections > end ? sections : end;
}

// Whether `h` heads a packed program at `offset` of a file of `fileSize` bytes: the magic, and
// room for its entries and the program's frame. The entries are checked on their own.
inline bool Valid(const Header& h, std::uint64_t offset, std::uint64_t fileSize)
{
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.fileCount > kMaxFiles ||
        h.frameSize == 0 || h.programSize == 0 || h.programSize >= kMaxSize || offset > fileSize)
        return false;
    const std::uint64_t headers = sizeof(Header) + h.fileCount * sizeof(FileEntry);
    return headers <= fileSize - offset && h.frameSize <= fileSize - offset - headers;
}

// Whether the entries, read after a valid header, describe exactly what lies between them and
// the program's frame, `left` bytes, with names that stay where they are put and fit on a line.
inline bool ValidFiles(const FileEntry* files, std::uint64_t count, std::uint64_t left)
{
    for (std::uint64_t k = 0; k < count; ++k) {
        const FileEntry& f = files[k];
        const std::size_t length = strnlen(f.name, sizeof f.name);
        if (length == 0 || length == sizeof f.name || f.name[0] == '/' ||
            std::strstr(f.name, "..") || f.size >= kMaxSize || f.frameSize == 0 ||
            f.frameSize > left)
            return false;
        for (std::size_t c = 0; c < length; ++c)
            if (static_cast<unsigned char>(f.name[c]) < 0x20) return false;
        left -= f.frameSize;
    }
    return left == 0;
}

// FNV-1a of the program's bytes: what names an unpacked copy of it, so that a copy of another
// program is never taken for it.
inline std::uint64_t ProgramHash(const void* data, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto* at = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k)
        hash = (hash ^ at[k]) * 0x100000001b3ULL;
    return hash;
}

} // namespace packed
