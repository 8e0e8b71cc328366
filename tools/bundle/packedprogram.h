#pragma once
// The disc's Linux browser as it lies on the disc: a small starter program, then this header,
// then the browser compressed as one zstd frame. The starter reads the header and the frame in
// one forward sweep after its own bytes, unpacks the browser into memory and runs it from there
// (tools/bundle/starter.cpp); tools/bundle/packprogram.cpp writes the file. Both are built
// from this one description.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <elf.h>

namespace packed {

inline constexpr char kMagic[8] = {'D', 'B', 'P', 'A', 'C', 'K', '0', '2'};

// Little-endian, as both machines that make and run it are. It lies where the starter's own
// ELF image ends, so that the starter finds it without reading the file's far end first: on a
// disc that would be a seek there and back.
struct Header
{
    char magic[8];
    std::uint64_t frameSize;   // the zstd frame's bytes, right after the header
    std::uint64_t programSize; // the browser's bytes, unpacked
    std::uint64_t reserved;
};
static_assert(sizeof(Header) == 32);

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

// Whether `h`, read at `offset` of a file of `fileSize` bytes, heads a packed program there.
inline bool Valid(const Header& h, std::uint64_t offset, std::uint64_t fileSize)
{
    return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.frameSize > 0 &&
           offset <= fileSize && sizeof(Header) <= fileSize - offset &&
           h.frameSize == fileSize - offset - sizeof(Header) && h.programSize > 0 &&
           h.programSize < (std::uint64_t(1) << 32);
}

} // namespace packed
