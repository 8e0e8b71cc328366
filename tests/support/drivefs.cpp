// drivefs: a disc image in an optical drive, for the benchmarks of a start from a disc. A FUSE
// file system that shows the tree of an ISO 9660 image (its Rock Ridge names and modes), each
// file and folder at the place the image gives it, and answers every read only when a model of
// the drive (tests/support/drivemodel.h) says the drive would have it: these machines' kernels
// cannot mount an image themselves, and a disc's time is set by where its bytes lie.
//
//   drivefs [--drive cd52|dvd16] [--log FILE] IMAGE MOUNTPOINT
//   drivefs --list IMAGE
//   drivefs [--drive cd52|dvd16] --sweep OFFSET BYTES
//
// Mounted, it runs in the foreground until unmounted (fusermount3 -u MOUNTPOINT) or ended by a
// signal, which unmounts it. Like the kernel's own ISO 9660 driver it lets the page cache keep
// what it read; a fresh mount, or dropped caches, start cold. The drive serves one request at a
// time: a folder's records when a name in it is first looked up, a file's sectors when the
// kernel reads them (its read-ahead and a mapping's read-around included). FILE gets a line per
// request: when it came, in milliseconds on the system's monotonic clock, the byte offset and
// length on the disc, "seek" or
// "-", the milliseconds the drive took, and what was read.
//
// --list prints each file and folder (a folder's path ends in "/") as "LBA BLOCKS SIZE PATH",
// the layout the model serves, to be set beside what xorriso reports of the same image. --sweep
// prints the milliseconds the drive takes to read BYTES from OFFSET in one go from a head at the
// disc's start, as "ACCESS_MS <ms> TRANSFER_MS <ms>": the floor of a start that reads those bytes.

#define FUSE_USE_VERSION 35

#include "tests/support/drivemodel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t kSector = 2048;

struct Node
{
    bool folder = false;
    mode_t mode = 0;
    std::uint64_t extent = 0; // byte offset in the image
    std::uint64_t size = 0;
    std::vector<std::string> children; // names, for a folder
    bool listed = false;               // whether the drive has read this folder's records
};

// The image's tree, read once at the start (the reads a mount makes are not part of a start).
class Image
{
public:
    bool Open(const char* path)
    {
        fd_ = open(path, O_RDONLY);
        if (fd_ < 0) return Fail(std::string(path) + ": " + std::strerror(errno));
        std::uint8_t pvd[kSector];
        if (!ReadAt(16 * kSector, pvd, sizeof pvd) || pvd[0] != 1 ||
            std::memcmp(pvd + 1, "CD001", 5) != 0)
            return Fail(std::string(path) + ": not an ISO 9660 image");
        const std::uint8_t* root = pvd + 156;
        nodes_["/"] =
            Node{true, S_IFDIR | 0555, Le32(root + 2) * kSector, Le32(root + 10), {}, false};
        return ReadFolder("/", 0);
    }

    int fd() const { return fd_; }
    Node* Find(const std::string& path)
    {
        const auto found = nodes_.find(path);
        return found == nodes_.end() ? nullptr : &found->second;
    }
    const std::map<std::string, Node>& nodes() const { return nodes_; }
    const std::string& error() const { return error_; }

    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t length) const
    {
        return pread(fd_, buffer, length, static_cast<off_t>(offset)) == ssize_t(length);
    }

private:
    static std::uint32_t Le32(const std::uint8_t* p)
    {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }

    bool Fail(std::string message)
    {
        error_ = std::move(message);
        return false;
    }

    // The Rock Ridge name and mode in a record's system use area, following continuations.
    void ReadSystemUse(const std::uint8_t* p, std::size_t length, std::string& name, mode_t& mode,
                       int depth)
    {
        bool continuing = false;
        for (std::size_t at = 0; at + 4 <= length;) {
            const std::size_t size = p[at + 2];
            if (size < 4 || at + size > length) break;
            const std::uint8_t* e = p + at;
            if (e[0] == 'N' && e[1] == 'M' && size >= 5) {
                if (!continuing) name.clear();
                name.append(reinterpret_cast<const char*>(e + 5), size - 5);
                continuing = e[4] & 1;
            } else if (e[0] == 'P' && e[1] == 'X' && size >= 12) {
                mode = static_cast<mode_t>(Le32(e + 4));
            } else if (e[0] == 'C' && e[1] == 'E' && size >= 28 && depth < 4) {
                const std::uint64_t where = std::uint64_t(Le32(e + 4)) * kSector + Le32(e + 12);
                std::vector<std::uint8_t> more(Le32(e + 20));
                if (ReadAt(where, more.data(), more.size()))
                    ReadSystemUse(more.data(), more.size(), name, mode, depth + 1);
            } else if (e[0] == 'S' && e[1] == 'T') {
                break;
            }
            at += size;
        }
    }

    bool ReadFolder(const std::string& path, int depth)
    {
        if (depth > 64) return Fail(path + ": folders nested too deep");
        Node& folder = nodes_[path];
        std::vector<std::uint8_t> records(folder.size);
        if (!ReadAt(folder.extent, records.data(), records.size()))
            return Fail(path + ": its records lie outside the image");
        std::vector<std::string> subfolders;
        for (std::size_t at = 0; at < records.size();) {
            const std::uint8_t* r = records.data() + at;
            if (r[0] == 0) { // records never cross a sector: the rest of this one is empty
                at = (at / kSector + 1) * kSector;
                continue;
            }
            const std::size_t length = r[0];
            if (length < 34 || at + length > records.size())
                return Fail(path + ": a broken record");
            const std::size_t nameLength = r[32];
            if (33 + nameLength > length) return Fail(path + ": a broken record");
            at += length;
            if (nameLength == 1 && (r[33] == 0 || r[33] == 1)) continue; // "." and ".."
            std::string name(reinterpret_cast<const char*>(r + 33), nameLength);
            if (const auto version = name.find(';'); version != std::string::npos)
                name.resize(version);
            const bool isFolder = r[25] & 2;
            mode_t mode = isFolder ? S_IFDIR | 0555 : S_IFREG | 0444;
            const std::size_t systemUse = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
            if (systemUse < length) ReadSystemUse(r + systemUse, length - systemUse, name, mode, 0);
            const std::string child = path == "/" ? "/" + name : path + "/" + name;
            nodes_[child] =
                Node{isFolder, mode, std::uint64_t(Le32(r + 2)) * kSector, Le32(r + 10), {}, false};
            nodes_[path].children.push_back(name);
            if (isFolder) subfolders.push_back(child);
        }
        for (const std::string& sub : subfolders)
            if (!ReadFolder(sub, depth + 1)) return false;
        return true;
    }

    int fd_ = -1;
    std::map<std::string, Node> nodes_;
    std::string error_;
};

Image image;
std::unique_ptr<drive::Model> model;
const drive::Spec* spec = &drive::kCd52;
FILE* logFile = nullptr;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Asks the drive for [offset, offset + length), whole sectors, and waits until it has them.
void Fetch(std::uint64_t offset, std::uint64_t length, const std::string& what)
{
    const std::uint64_t from = offset / kSector * kSector;
    const std::uint64_t to = (offset + length + kSector - 1) / kSector * kSector;
    const double now = Now();
    const drive::Model::Served served = model->Serve(from, to - from, now);
    if (logFile) {
        std::fprintf(logFile, "%.3f %llu %llu %s %.3f %s\n", now * 1000.0,
                     static_cast<unsigned long long>(from),
                     static_cast<unsigned long long>(to - from), served.access ? "seek" : "-",
                     (served.done - now) * 1000.0, what.c_str());
        std::fflush(logFile);
    }
    timespec until{};
    until.tv_sec = static_cast<time_t>(served.done);
    until.tv_nsec = static_cast<long>((served.done - double(until.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// A folder's records, read from the drive the first time a name in it is asked for.
void ListFolder(const std::string& path)
{
    Node* folder = image.Find(path);
    if (!folder || folder->listed) return;
    folder->listed = true;
    Fetch(folder->extent, folder->size, path == "/" ? path : path + "/");
}

std::string Parent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

int Getattr(const char* path, struct stat* st, fuse_file_info*)
{
    const std::string p = path;
    if (p != "/") ListFolder(Parent(p));
    const Node* node = image.Find(p);
    if (!node) return -ENOENT;
    *st = {};
    st->st_mode = node->mode;
    st->st_nlink = node->folder ? 2 : 1;
    st->st_size = static_cast<off_t>(node->size);
    st->st_blksize = kSector;
    st->st_blocks = static_cast<blkcnt_t>((node->size + 511) / 512);
    return 0;
}

int Open(const char* path, fuse_file_info* fi)
{
    const Node* node = image.Find(path);
    if (!node) return -ENOENT;
    if (node->folder) return -EISDIR;
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    fi->keep_cache = 1; // what was read stays read, as on the kernel's own ISO 9660 driver
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    const Node* node = image.Find(path);
    if (!node || node->folder) return -ENOENT;
    const std::uint64_t at = static_cast<std::uint64_t>(offset);
    if (at >= node->size) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(size, node->size - at);
    Fetch(node->extent + at, n, path);
    if (!image.ReadAt(node->extent + at, buffer, n)) return -EIO;
    return static_cast<int>(n);
}

int Readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags)
{
    const Node* node = image.Find(path);
    if (!node || !node->folder) return -ENOENT;
    ListFolder(path);
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const std::string& name : node->children)
        if (fill(buffer, name.c_str(), nullptr, 0, fuse_fill_dir_flags{})) break;
    return 0;
}

void* Init(fuse_conn_info* connection, fuse_config* config)
{
    // The kernel reads ahead of a file, and around a fault in a mapping, what a CD or DVD
    // drive's block device reads ahead: 128 KiB.
    connection->max_readahead = static_cast<unsigned>(spec->readAheadBytes);
    // A disc does not change: names, attributes and contents are kept as long as the kernel
    // likes, as its own ISO 9660 driver keeps them.
    config->entry_timeout = 86400;
    config->attr_timeout = 86400;
    config->negative_timeout = 86400;
    config->kernel_cache = 1;
    return nullptr;
}

int Usage()
{
    std::fprintf(stderr, "usage: drivefs [--drive cd52|dvd16] [--log FILE] IMAGE MOUNTPOINT\n"
                         "       drivefs --list IMAGE\n"
                         "       drivefs [--drive cd52|dvd16] --sweep OFFSET BYTES\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int k = 1;
    bool list = false, sweep = false;
    const char* logPath = nullptr;
    for (; k < argc && std::strncmp(argv[k], "--", 2) == 0; ++k) {
        const std::string option = argv[k];
        if (option == "--list") {
            list = true;
        } else if (option == "--sweep") {
            sweep = true;
        } else if (option == "--drive" && k + 1 < argc) {
            spec = drive::SpecNamed(argv[++k]);
            if (!spec) return Usage();
        } else if (option == "--log" && k + 1 < argc) {
            logPath = argv[++k];
        } else {
            return Usage();
        }
    }
    if (argc - k != (list ? 1 : 2)) return Usage();
    if (sweep) {
        const double offset = std::strtod(argv[k], nullptr),
                     bytes = std::strtod(argv[k + 1], nullptr);
        std::printf("ACCESS_MS %.3f TRANSFER_MS %.3f\n",
                    drive::AccessSeconds(*spec, 0, offset) * 1000,
                    drive::TransferSeconds(*spec, offset, offset + bytes) * 1000);
        return 0;
    }
    if (!image.Open(argv[k])) {
        std::fprintf(stderr, "drivefs: %s\n", image.error().c_str());
        return 1;
    }
    if (list) {
        for (const auto& [path, node] : image.nodes())
            std::printf("%llu %llu %llu %s\n",
                        static_cast<unsigned long long>(node.extent / kSector),
                        static_cast<unsigned long long>((node.size + kSector - 1) / kSector),
                        static_cast<unsigned long long>(node.size),
                        (node.folder && path != "/" ? path + "/" : path).c_str());
        return 0;
    }
    if (logPath && !(logFile = std::fopen(logPath, "w"))) {
        std::perror(logPath);
        return 1;
    }
    model = std::make_unique<drive::Model>(*spec);

    fuse_operations operations{};
    operations.getattr = Getattr;
    operations.open = Open;
    operations.read = Read;
    operations.readdir = Readdir;
    operations.init = Init;
    // One request at a time, as one head serves them; named after the image, as a drive is.
    std::string options = "ro,subtype=drivefs,fsname=" + std::string(argv[k]);
    for (char& c : options)
        if (c == ' ') c = '_';
    std::vector<char*> args = {argv[0],
                               const_cast<char*>("-f"),
                               const_cast<char*>("-s"),
                               const_cast<char*>("-o"),
                               options.data(),
                               argv[k + 1],
                               nullptr};
    return fuse_main(static_cast<int>(args.size()) - 1, args.data(), &operations, nullptr);
}
