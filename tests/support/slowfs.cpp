// slowfs: a slow drive for the tests and the benchmarks. A FUSE file system that shows a folder
// of this machine, read-only, answering every operation only after a delay, as a drive that
// retries a scratched disc does; and one file whose every read hangs for a long time and then
// fails with an I/O error, as a bad sector does.
//
//   slowfs [--delay-ms MS] [--hang PATH] [--hang-ms MS] SOURCE MOUNTPOINT
//
// PATH is relative to SOURCE ("Data/Java/Data/p010/pic1.jpg"). Runs in the foreground until
// unmounted (fusermount3 -u MOUNTPOINT). The kernel caches nothing: every look-up, every
// attribute and every read comes here. A hanging read given up by the reader (the kernel asks
// when the reader is killed, as a process that ends is) answers at once with EINTR, as the
// kernel's own waits for a network or FUSE file system let a dying process go.

#define FUSE_USE_VERSION 35

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static int source = -1;     // the folder shown, held open
static long delayMs = 300;  // before every answer
static char hang[PATH_MAX]; // the file whose reads hang, as "/relative/path"
static long hangMs = 20000;

// Sleeps `ms`, or less when the request is given up meanwhile; nonzero then.
static int Wait(long ms)
{
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (long waited = 0; waited < ms; waited += 10) {
        if (fuse_interrupted()) return 1;
        nanosleep(&step, NULL);
    }
    return 0;
}

// The path relative to the source folder: "/" is ".".
static const char* Relative(const char* path)
{
    return path[1] ? path + 1 : ".";
}

static int Getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    (void)fi;
    if (Wait(delayMs)) return -EINTR;
    if (fstatat(source, Relative(path), st, AT_SYMLINK_NOFOLLOW) != 0) return -errno;
    return 0;
}

static int Readlink(const char* path, char* buffer, size_t size)
{
    if (Wait(delayMs)) return -EINTR;
    const ssize_t n = readlinkat(source, Relative(path), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

static int Open(const char* path, struct fuse_file_info* fi)
{
    if (Wait(delayMs)) return -EINTR;
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = openat(source, Relative(path), O_RDONLY);
    if (fd < 0) return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    fi->direct_io = 1; // every read comes here, none from the page cache
    return 0;
}

static int Read(const char* path, char* buffer, size_t size, off_t offset,
                struct fuse_file_info* fi)
{
    if (hang[0] && strcmp(path, hang) == 0) return Wait(hangMs) ? -EINTR : -EIO;
    if (Wait(delayMs)) return -EINTR;
    const ssize_t n = pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

static int Release(const char* path, struct fuse_file_info* fi)
{
    (void)path;
    close(static_cast<int>(fi->fh));
    return 0;
}

static int Readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                   struct fuse_file_info* fi, enum fuse_readdir_flags flags)
{
    (void)offset;
    (void)fi;
    (void)flags;
    if (Wait(delayMs)) return -EINTR;
    const int fd = openat(source, Relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -errno;
    DIR* folder = fdopendir(fd);
    if (!folder) {
        close(fd);
        return -errno;
    }
    for (struct dirent* e; (e = readdir(folder));)
        if (fill(buffer, e->d_name, nullptr, 0, fuse_fill_dir_flags{})) break;
    closedir(folder);
    return 0;
}

static int Statfs(const char* path, struct statvfs* st)
{
    (void)path;
    if (Wait(delayMs)) return -EINTR;
    return fstatvfs(source, st) == 0 ? 0 : -errno;
}

static int Access(const char* path, int mode)
{
    if (Wait(delayMs)) return -EINTR;
    if (mode & W_OK) return -EROFS;
    return faccessat(source, Relative(path), mode, 0) == 0 ? 0 : -errno;
}

static void* Init(struct fuse_conn_info* connection, struct fuse_config* config)
{
    (void)connection;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    config->intr = 1; // a request given up is told to its thread (SIGUSR1), which Wait() sees
    return NULL;
}

static const struct fuse_operations operations = {
    .getattr = Getattr,
    .readlink = Readlink,
    .open = Open,
    .read = Read,
    .statfs = Statfs,
    .release = Release,
    .readdir = Readdir,
    .init = Init,
    .access = Access,
};

static int Usage(void)
{
    fprintf(stderr, "usage: slowfs [--delay-ms MS] [--hang PATH] [--hang-ms MS] SOURCE MOUNTPOINT\n");
    return 2;
}

int main(int argc, char** argv)
{
    int k = 1;
    for (; k + 1 < argc && strncmp(argv[k], "--", 2) == 0; k += 2) {
        if (strcmp(argv[k], "--delay-ms") == 0)
            delayMs = atol(argv[k + 1]);
        else if (strcmp(argv[k], "--hang-ms") == 0)
            hangMs = atol(argv[k + 1]);
        else if (strcmp(argv[k], "--hang") == 0)
            snprintf(hang, sizeof hang, "/%s", argv[k + 1]);
        else
            return Usage();
    }
    if (argc - k != 2) return Usage();
    char sourcePath[PATH_MAX];
    if (!realpath(argv[k], sourcePath)) {
        perror(argv[k]);
        return 1;
    }
    source = open(sourcePath, O_RDONLY | O_DIRECTORY);
    if (source < 0) {
        perror(sourcePath);
        return 1;
    }
    // libfuse sends SIGUSR1 to a request's thread when its reader gives it up, but installs a
    // handler for it only when asked at its start, not when Init() asks: unhandled, the first
    // read given up (its reader killed) would end the file system, and every later look-up on
    // it fail. Wait() looks for the request given up every 10 ms: the signal need do nothing.
    signal(SIGUSR1, SIG_IGN);
    // Named after the folder it shows, as a disc's device is named: the volume search takes
    // it for a volume like any other.
    char options[PATH_MAX + 64];
    snprintf(options, sizeof options, "ro,fsname=%s,subtype=slowfs", sourcePath);
    char foreground[] = "-f", option[] = "-o";
    char* args[] = {argv[0], foreground, option, options, argv[k + 1], nullptr};
    return fuse_main(5, args, &operations, nullptr);
}
