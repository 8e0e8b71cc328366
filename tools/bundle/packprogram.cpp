// packprogram: packs the disc's Linux browser behind its starter, as the disc carries it
// (tools/bundle/packedprogram.h), or takes it out again.
//
//   packprogram [--level N] STARTER PROGRAM OUT
//   packprogram --unpack PACKED OUT
//
// Packing writes OUT: STARTER, then the header, then PROGRAM compressed as one zstd frame
// (level N, 19 by default; with its checksum, so that a bad read from a disc is told, never
// run). Unpacking writes the program PACKED carries to OUT, as the starter would run it.

#include "tools/bundle/packedprogram.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <zstd.h>

namespace {

bool Slurp(const char* path, std::vector<char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Write(const char* path, const std::vector<char>& bytes, bool executable)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) return false;
    if (!executable) return true;
    std::error_code ec;
    using std::filesystem::perms;
    std::filesystem::permissions(path,
                                 perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec,
                                 ec);
    return !ec;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "packprogram: %s\n", message.c_str());
    return 1;
}

int Pack(int level, const char* starterPath, const char* programPath, const char* outPath)
{
    std::vector<char> starter, program;
    if (!Slurp(starterPath, starter)) return Fail(std::string("cannot read ") + starterPath);
    if (!Slurp(programPath, program) || program.empty())
        return Fail(std::string("cannot read ") + programPath);

    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
    std::vector<char> frame(ZSTD_compressBound(program.size()));
    const size_t size =
        ZSTD_compress2(context, frame.data(), frame.size(), program.data(), program.size());
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(size)) return Fail(std::string("zstd: ") + ZSTD_getErrorName(size));
    frame.resize(size);

    // The header goes where the starter's ELF image ends; a starter with bytes of its own past
    // that (a program packed already) would not find it.
    const std::uint64_t end =
        packed::ElfImageEnd(reinterpret_cast<const unsigned char*>(starter.data()), starter.size());
    if (end != starter.size())
        return Fail(std::string(starterPath) + " is not a program alone (its ELF image ends at " +
                    std::to_string(end) + " of its " + std::to_string(starter.size()) + " bytes)");
    packed::Header header{};
    std::memcpy(header.magic, packed::kMagic, sizeof header.magic);
    header.frameSize = frame.size();
    header.programSize = program.size();
    std::vector<char> out = std::move(starter);
    const char* h = reinterpret_cast<const char*>(&header);
    out.insert(out.end(), h, h + sizeof header);
    out.insert(out.end(), frame.begin(), frame.end());
    if (!Write(outPath, out, true)) return Fail(std::string("cannot write ") + outPath);
    std::printf("packprogram: %zu bytes packed into %zu (level %d), %zu in all\n", program.size(),
                frame.size(), level, out.size());
    return 0;
}

int Unpack(const char* packedPath, const char* outPath)
{
    std::vector<char> file;
    if (!Slurp(packedPath, file)) return Fail(std::string("cannot read ") + packedPath);
    const std::uint64_t at =
        packed::ElfImageEnd(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    packed::Header header{};
    if (at == 0 || at > file.size() || file.size() - at < sizeof header)
        return Fail(std::string(packedPath) + ": no program packed in it");
    std::memcpy(&header, file.data() + at, sizeof header);
    if (!packed::Valid(header, at, file.size()))
        return Fail(std::string(packedPath) + ": no program packed in it");
    std::vector<char> program(header.programSize);
    const size_t size = ZSTD_decompress(program.data(), program.size(),
                                        file.data() + at + sizeof header, header.frameSize);
    if (ZSTD_isError(size) || size != program.size())
        return Fail(std::string(packedPath) + ": the packed program is damaged");
    if (!Write(outPath, program, true)) return Fail(std::string("cannot write ") + outPath);
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: packprogram [--level N] STARTER PROGRAM OUT\n"
                         "       packprogram --unpack PACKED OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--unpack") return Unpack(argv[2], argv[3]);
    int level = 19;
    size_t first = 0;
    if (args.size() == 5 && args[0] == "--level") {
        level = std::atoi(args[1].c_str());
        if (level < 1 || level > ZSTD_maxCLevel()) return Usage();
        first = 2;
    }
    if (args.size() - first != 3) return Usage();
    return Pack(level, argv[first + 1], argv[first + 2], argv[first + 3]);
}
