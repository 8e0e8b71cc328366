// The disc's Linux browser, as the disc's autorun starts it: this small program, with the browser
// and its fonts packed behind it in the same file (bundle/packedprogram.h).
//
// A CD or DVD drive pays for every seek with as much time as it takes to read half a megabyte
// or more, and a program run straight from a disc is paged in as it runs: a seek for each page
// the start touches, and more whenever a window opens later. So the browser lies on the disc
// compressed, behind this starter, and is read in one forward sweep, unpacked into memory
// (memfd_create) and run from there (fexecve): no later page of it is read from the disc, and a
// disc ejected while it runs cannot end it. Its fonts are unpacked likewise, each into a file
// in memory that the browser reads by its descriptor.
//
// Unpacking takes some tens of milliseconds, as long as the rest of a start from memory. So the
// unpacked browser is also kept in the user's runtime folder ($XDG_RUNTIME_DIR, in memory and
// private to the user, emptied at logout), under a name made of its bytes' hash, and a later
// start from the same disc runs that copy: it reads only the fonts from the disc. Where there is
// no such folder, or it does not let programs run, every start unpacks. Nothing is written
// anywhere else; only where the system forbids running a file in memory is a copy made in a
// temporary folder, unlinked before it runs.
//
// The browser is told where this file lies (platform::kStarterFileVariable) and where its fonts
// are (platform::kStarterFilesVariable). The starter links nothing of C++'s runtime, so that it
// needs of the desktop only the C library.

#include "bundle/packedprogram.h"
#include "platform/program.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

extern char** environ;

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U // since Linux 6.3: says that the file is meant to run
#endif

namespace {

constexpr char kCopyPrefix[] = "discbrowser-";

int Fail(const char* what, const char* why)
{
    fprintf(stderr, "discbrowser: %s: %s\n", what, why);
    return 127;
}

bool ReadAll(int fd, void* buffer, size_t length, off_t offset)
{
    auto* at = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t n = pread(fd, at, length, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO; // the file is shorter than its header says
            return false;
        }
        at += n;
        length -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t length)
{
    const auto* at = static_cast<const char*>(buffer);
    while (length > 0) {
        const ssize_t n = write(fd, at, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// Unpacks the frame at [offset, offset + size) of `fd` into `out`, `capacity` bytes, which it
// must fill exactly.
const char* Unpack(int fd, off_t offset, size_t size, void* out, size_t capacity)
{
    ZSTD_DCtx* context = ZSTD_createDCtx();
    if (!context) return strerror(ENOMEM);
    const size_t chunk = 1 << 20;
    void* in = malloc(chunk);
    if (!in) {
        ZSTD_freeDCtx(context);
        return strerror(ENOMEM);
    }
    ZSTD_outBuffer output = {out, capacity, 0};
    const char* problem = nullptr;
    size_t left = 1; // what the frame still needs, by zstd's count; 0 when it is whole
    for (size_t done = 0; done < size && !problem;) {
        const size_t n = size - done < chunk ? size - done : chunk;
        if (!ReadAll(fd, in, n, offset + static_cast<off_t>(done))) {
            problem = strerror(errno);
            break;
        }
        done += n;
        ZSTD_inBuffer input = {in, n, 0};
        while (input.pos < input.size) {
            left = ZSTD_decompressStream(context, &output, &input);
            if (ZSTD_isError(left) ||
                (output.pos == output.size && input.pos < input.size && left != 0)) {
                problem = "the program on the disc is damaged";
                break;
            }
        }
    }
    if (!problem && (left != 0 || output.pos != capacity))
        problem = "the program on the disc is damaged";
    free(in);
    ZSTD_freeDCtx(context);
    return problem;
}

// A file in memory named `name`, of `size` bytes, mapped for writing at *map; -1 when there can
// be none. The program's own is closed as it starts; a file it reads is left open for it.
int MemoryFile(const char* name, size_t size, bool program, void** map)
{
    const unsigned flags = MFD_ALLOW_SEALING | (program ? MFD_CLOEXEC | MFD_EXEC : 0);
    int fd = memfd_create(name, flags);
    if (fd < 0 && errno == EINVAL && program)
        fd = memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    *map = size ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : nullptr;
    if (*map == MAP_FAILED) {
        close(fd);
        return -1;
    }
    return fd;
}

// Unmaps the file's writable mapping and seals it: it can no longer change under the program
// that reads it or runs from it.
bool Seal(int fd, void* map, size_t size)
{
    return (!map || munmap(map, size) == 0) &&
           fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
}

// The user's runtime folder, when it is one only the user may enter, as the freedesktop rules
// have it; else null.
const char* RuntimeFolder()
{
    const char* folder = getenv("XDG_RUNTIME_DIR");
    struct stat st
    {
    };
    if (!folder || folder[0] != '/' || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return nullptr;
    return folder;
}

// The path of the unpacked copy of the program whose header is `h`, in `folder`.
bool CopyPath(const char* folder, const packed::Header& h, char* path, size_t size)
{
    return snprintf(path, size, "%s/%s%016llx", folder, kCopyPrefix,
                    static_cast<unsigned long long>(h.programHash)) < int(size);
}

// The unpacked copy of the program an earlier start left, open; -1 when there is none that
// can be trusted to be it: the user's own, written by no one else, of the program's size.
int OpenCopy(const char* folder, const packed::Header& h)
{
    char path[PATH_MAX];
    if (!folder || !CopyPath(folder, h, path, sizeof path)) return -1;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st
    {
    };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 0222) != 0 || std::uint64_t(st.st_size) != h.programSize) {
        close(fd);
        return -1;
    }
    return fd;
}

// Leaves the unpacked program in `folder` for the starts after this one, in place of the copies
// of other programs (another disc, another version): one copy at most is kept. It appears
// whole or not at all.
void KeepCopy(const char* folder, const packed::Header& h, const void* program, size_t size)
{
    char path[PATH_MAX], partial[PATH_MAX];
    if (!folder || !CopyPath(folder, h, path, sizeof path) ||
        snprintf(partial, sizeof partial, "%s.XXXXXX", path) >= int(sizeof partial))
        return;
    if (DIR* listing = opendir(folder)) {
        const char* ours = strrchr(path, '/') + 1;
        while (const dirent* entry = readdir(listing))
            if (strncmp(entry->d_name, kCopyPrefix, sizeof kCopyPrefix - 1) == 0 &&
                strcmp(entry->d_name, ours) != 0)
                unlinkat(dirfd(listing), entry->d_name, 0);
        closedir(listing);
    }
    const int fd = mkostemp(partial, O_CLOEXEC);
    if (fd < 0) return;
    const bool written = fchmod(fd, 0500) == 0 && WriteAll(fd, program, size);
    if (close(fd) != 0 || !written || rename(partial, path) != 0) unlink(partial);
}

// Where the system will not run a file in memory: a copy in the first folder that lets it,
// unlinked once open, so that nothing is left behind however the browser ends.
int RunCopy(const void* program, size_t size, char** argv)
{
    const char* folders[] = {getenv("XDG_RUNTIME_DIR"), "/dev/shm", getenv("TMPDIR"), "/tmp"};
    for (const char* folder : folders) {
        if (!folder || folder[0] != '/') continue;
        char path[PATH_MAX];
        if (snprintf(path, sizeof path, "%s/discbrowser.XXXXXX", folder) >= int(sizeof path))
            continue;
        const int out = mkostemp(path, O_CLOEXEC);
        if (out < 0) continue;
        const bool written = fchmod(out, 0700) == 0 && WriteAll(out, program, size);
        close(out);
        const int in = written ? open(path, O_RDONLY | O_CLOEXEC) : -1;
        unlink(path);
        if (in < 0) continue;
        fexecve(in, argv, environ);
        close(in); // this folder does not let programs run: the next one may
    }
    return -1;
}

} // namespace

int main(int, char** argv)
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    int fd = -1;
    if (length > 0) {
        self[length] = '\0';
        fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    } else if (const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN))) {
        // No /proc: the path this was started by.
        if (!realpath(started, self)) snprintf(self, sizeof self, "%s", started);
        fd = open(self, O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return Fail("cannot open its own file", strerror(errno));

    // The file's first bytes, which the system read to start this program: where its ELF
    // image ends, the header follows.
    struct stat st
    {
    };
    unsigned char first[4096];
    const size_t firstBytes =
        fstat(fd, &st) == 0 && st.st_size > 0
            ? size_t(st.st_size < off_t(sizeof first) ? st.st_size : off_t(sizeof first))
            : 0;
    if (firstBytes == 0 || !ReadAll(fd, first, firstBytes, 0))
        return Fail(self, errno ? strerror(errno) : "empty");
    const off_t at = off_t(packed::ElfImageEnd(first, firstBytes));
    packed::Header header{};
    if (at <= 0 || at + off_t(sizeof header) > st.st_size ||
        !ReadAll(fd, &header, sizeof header, at) ||
        !packed::Valid(header, std::uint64_t(at), std::uint64_t(st.st_size)))
        return Fail(self, "no program packed in it");
    packed::FileEntry files[packed::kMaxFiles];
    const size_t count = header.fileCount;
    const off_t front = at + off_t(sizeof header + count * sizeof(packed::FileEntry));
    const off_t programFrame = st.st_size - off_t(header.frameSize);
    if ((count &&
         !ReadAll(fd, files, count * sizeof(packed::FileEntry), at + off_t(sizeof header))) ||
        !packed::ValidFiles(files, count, std::uint64_t(programFrame - front)))
        return Fail(self, "no program packed in it");

    // What is left of this program's own bytes, the header and the fonts, asked for at once: the
    // drive reads them in one forward sweep rather than seeking between the pages the starter
    // touches and the frames.
    posix_fadvise(fd, 0, st.st_size, POSIX_FADV_SEQUENTIAL);
    posix_fadvise(fd, 0, programFrame, POSIX_FADV_WILLNEED);

    // The fonts, each a file in memory left open for the browser, which reads them by their
    // descriptors, as "/proc/self/fd/N": none of them is read from the disc later.
    char list[packed::kMaxFiles * (sizeof files[0].name + 16)];
    size_t listed = 0;
    list[0] = '\0';
    off_t frame = front;
    for (size_t k = 0; k < count; ++k) {
        void* map = nullptr;
        const size_t bytes = static_cast<size_t>(files[k].size);
        const int file = MemoryFile(files[k].name, bytes, false, &map);
        if (file < 0) return Fail("no memory for the program", strerror(errno));
        if (const char* problem =
                Unpack(fd, frame, static_cast<size_t>(files[k].frameSize), map, bytes))
            return Fail("cannot read the program from the disc", problem);
        frame += off_t(files[k].frameSize);
        if (!Seal(file, map, bytes))
            return Fail("cannot keep the program's files", strerror(errno));
        listed += size_t(snprintf(list + listed, sizeof list - listed, "%s%d %s",
                                  listed ? "\n" : "", file, files[k].name));
    }
    setenv(platform::kStarterFileVariable, self, 1);
    if (count) setenv(platform::kStarterFilesVariable, list, 1);

    // The copy an earlier start unpacked, where there is one: the browser starts from it at
    // once, and the rest of this file is not read.
    const char* folder = RuntimeFolder();
    const int copy = OpenCopy(folder, header);
    if (copy >= 0) {
        fexecve(copy, argv, environ);
        close(copy); // a folder that does not let programs run: unpack as there were none
    }

    posix_fadvise(fd, programFrame, st.st_size - programFrame, POSIX_FADV_WILLNEED);
    const size_t size = static_cast<size_t>(header.programSize);
    void* program = nullptr;
    const int memory = MemoryFile("discbrowser", size, true, &program);
    if (memory < 0) return Fail("no memory for the program", strerror(errno));
    if (const char* problem =
            Unpack(fd, programFrame, static_cast<size_t>(header.frameSize), program, size))
        return Fail("cannot read the program from the disc", problem);
    close(fd);
    if (copy < 0) KeepCopy(folder, header, program, size);

    if (Seal(memory, program, size)) fexecve(memory, argv, environ);
    const int error = errno;
    // Not allowed to run from memory (a system that forbids it): from a copy.
    void* again = mmap(nullptr, size, PROT_READ, MAP_SHARED, memory, 0);
    if (again != MAP_FAILED) RunCopy(again, size, argv);
    return Fail("cannot start the browser", strerror(error));
}
