// packprogram: packs the disc's Linux browser and the files it reads behind its starter, as the
// disc carries it (bundle/packedprogram.h), or takes them out again.
//
//   packprogram [--level N] STARTER PROGRAM OUT [NAME=FILE]...
//   packprogram --unpack PACKED OUT_PROGRAM [OUT_FOLDER]
//   packprogram --front PACKED
//
// Packing writes OUT: STARTER, then the header and the entries, then each FILE and PROGRAM
// compressed as one zstd frame each (level N, 19 by default; with its checksum, so that a bad
// read from a disc is told, never run). NAME is the file's name for the program
// ("fonts/DejaVuSans.ttf"). Unpacking writes the program PACKED carries to OUT_PROGRAM, as the
// starter would run it, and its files below OUT_FOLDER when given. --front prints how many
// bytes of PACKED come before the program's frame: what a start reads when it has the program
// unpacked already.

#include "bundle/packedprogram.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include <zstd.h>

namespace {

namespace fs = std::filesystem;

bool Slurp(const fs::path& path, std::vector<char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Write(const fs::path& path, const std::vector<char>& bytes, bool executable)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) return false;
    if (!executable) return true;
    std::error_code ec;
    using fs::perms;
    fs::permissions(path,
                    perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                        perms::others_exec,
                    ec);
    return !ec;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "packprogram: %s\n", message.c_str());
    return 1;
}

// One zstd frame of `bytes`, or an empty vector with the reason in `problem`.
std::vector<char> Compress(const std::vector<char>& bytes, int level, std::string& problem)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
    std::vector<char> frame(ZSTD_compressBound(bytes.size()));
    const size_t size =
        ZSTD_compress2(context, frame.data(), frame.size(), bytes.data(), bytes.size());
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(size)) {
        problem = std::string("zstd: ") + ZSTD_getErrorName(size);
        return {};
    }
    frame.resize(size);
    return frame;
}

int Pack(int level, const char* starterPath, const char* programPath, const char* outPath,
         const std::vector<std::pair<std::string, fs::path>>& files)
{
    std::vector<char> starter, program;
    if (!Slurp(starterPath, starter)) return Fail(std::string("cannot read ") + starterPath);
    if (!Slurp(programPath, program) || program.empty())
        return Fail(std::string("cannot read ") + programPath);
    // The header goes where the starter's ELF image ends; a starter with bytes of its own past
    // that (a program packed already) would not find it.
    const std::uint64_t end =
        packed::ElfImageEnd(reinterpret_cast<const unsigned char*>(starter.data()), starter.size());
    if (end != starter.size())
        return Fail(std::string(starterPath) + " is not a program alone (its ELF image ends at " +
                    std::to_string(end) + " of its " + std::to_string(starter.size()) + " bytes)");
    if (files.size() > packed::kMaxFiles) return Fail("too many files");

    std::string problem;
    std::vector<std::vector<char>> frames;
    std::vector<packed::FileEntry> entries;
    for (const auto& [name, path] : files) {
        std::vector<char> bytes;
        if (!Slurp(path, bytes)) return Fail("cannot read " + path.string());
        packed::FileEntry entry{};
        if (name.empty() || name.size() >= sizeof entry.name)
            return Fail("the name " + name + " is empty or too long");
        std::memcpy(entry.name, name.data(), name.size());
        entry.size = bytes.size();
        frames.push_back(Compress(bytes, level, problem));
        entry.frameSize = frames.back().size();
        entries.push_back(entry);
    }
    frames.push_back(Compress(program, level, problem));
    if (!problem.empty()) return Fail(problem);

    packed::Header header{};
    std::memcpy(header.magic, packed::kMagic, sizeof header.magic);
    header.frameSize = frames.back().size();
    header.programSize = program.size();
    header.fileCount = static_cast<std::uint32_t>(entries.size());
    header.programHash = packed::ProgramHash(program.data(), program.size());
    std::vector<char> out = std::move(starter);
    const auto append = [&out](const void* data, std::size_t size) {
        const char* at = static_cast<const char*>(data);
        out.insert(out.end(), at, at + size);
    };
    append(&header, sizeof header);
    for (const packed::FileEntry& entry : entries)
        append(&entry, sizeof entry);
    std::size_t packedBytes = 0;
    for (const std::vector<char>& frame : frames) {
        append(frame.data(), frame.size());
        packedBytes += frame.size();
    }
    if (!Write(outPath, out, true)) return Fail(std::string("cannot write ") + outPath);
    std::printf("packprogram: %zu bytes and %zu files packed into %zu (level %d), %zu in all\n",
                program.size(), entries.size(), packedBytes, level, out.size());
    return 0;
}

bool Decompress(const char* frame, std::size_t frameSize, std::vector<char>& out)
{
    const size_t size = ZSTD_decompress(out.data(), out.size(), frame, frameSize);
    return !ZSTD_isError(size) && size == out.size();
}

// The header and entries of PACKED's bytes `file`, and where its frames start; a message when
// it holds no packed program.
struct Layout
{
    packed::Header header{};
    std::vector<packed::FileEntry> entries;
    std::uint64_t frames = 0;  // the first file's frame
    std::uint64_t program = 0; // the program's frame
};
std::string Read(const std::vector<char>& file, Layout& layout)
{
    const std::uint64_t at =
        packed::ElfImageEnd(reinterpret_cast<const unsigned char*>(file.data()), file.size());
    if (at == 0 || at > file.size() || file.size() - at < sizeof layout.header)
        return "no program packed in it";
    std::memcpy(&layout.header, file.data() + at, sizeof layout.header);
    if (!packed::Valid(layout.header, at, file.size())) return "no program packed in it";
    layout.entries.resize(layout.header.fileCount);
    std::memcpy(layout.entries.data(), file.data() + at + sizeof layout.header,
                layout.entries.size() * sizeof(packed::FileEntry));
    layout.frames = at + sizeof layout.header + layout.entries.size() * sizeof(packed::FileEntry);
    layout.program = file.size() - layout.header.frameSize;
    if (!packed::ValidFiles(layout.entries.data(), layout.entries.size(),
                            layout.program - layout.frames))
        return "its files are not as its header says";
    return "";
}

int Unpack(const char* packedPath, const char* programPath, const char* folder)
{
    std::vector<char> file;
    if (!Slurp(packedPath, file)) return Fail(std::string("cannot read ") + packedPath);
    Layout layout;
    if (const std::string problem = Read(file, layout); !problem.empty())
        return Fail(std::string(packedPath) + ": " + problem);

    std::vector<char> program(layout.header.programSize);
    if (!Decompress(file.data() + layout.program, layout.header.frameSize, program) ||
        packed::ProgramHash(program.data(), program.size()) != layout.header.programHash)
        return Fail(std::string(packedPath) + ": the packed program is damaged");
    if (!Write(programPath, program, true)) return Fail(std::string("cannot write ") + programPath);
    std::uint64_t frame = layout.frames;
    for (const packed::FileEntry& entry : layout.entries) {
        std::vector<char> bytes(entry.size);
        if (!Decompress(file.data() + frame, entry.frameSize, bytes))
            return Fail(std::string(packedPath) + ": the packed file " + entry.name +
                        " is damaged");
        frame += entry.frameSize;
        if (!folder) continue;
        const fs::path out = fs::path(folder) / entry.name;
        std::error_code ec;
        fs::create_directories(out.parent_path(), ec);
        if (!Write(out, bytes, false)) return Fail("cannot write " + out.string());
    }
    return 0;
}

int Front(const char* packedPath)
{
    std::vector<char> file;
    if (!Slurp(packedPath, file)) return Fail(std::string("cannot read ") + packedPath);
    Layout layout;
    if (const std::string problem = Read(file, layout); !problem.empty())
        return Fail(std::string(packedPath) + ": " + problem);
    std::printf("%llu\n", static_cast<unsigned long long>(layout.program));
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: packprogram [--level N] STARTER PROGRAM OUT [NAME=FILE]...\n"
                         "       packprogram --unpack PACKED OUT_PROGRAM [OUT_FOLDER]\n"
                         "       packprogram --front PACKED\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--front") return Front(argv[2]);
    if (!args.empty() && args[0] == "--unpack") {
        if (args.size() != 3 && args.size() != 4) return Usage();
        return Unpack(argv[2], argv[3], args.size() == 4 ? argv[4] : nullptr);
    }
    int level = 19;
    size_t first = 0;
    if (args.size() >= 2 && args[0] == "--level") {
        level = std::atoi(args[1].c_str());
        if (level < 1 || level > ZSTD_maxCLevel()) return Usage();
        first = 2;
    }
    if (args.size() < first + 3) return Usage();
    std::vector<std::pair<std::string, fs::path>> files;
    for (size_t k = first + 3; k < args.size(); ++k) {
        const auto equals = args[k].find('=');
        if (equals == std::string::npos || equals == 0) return Usage();
        files.emplace_back(args[k].substr(0, equals), args[k].substr(equals + 1));
    }
    return Pack(level, argv[first + 1], argv[first + 2], argv[first + 3], files);
}
