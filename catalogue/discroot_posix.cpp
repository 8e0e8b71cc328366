#include "catalogue/collation.h"
#include "catalogue/discroot.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/openat2.h>) && defined(SYS_openat2)
#include <linux/openat2.h>
#define DISCBROWSER_HAVE_OPENAT2 1
#endif

namespace catalogue {

namespace fs = std::filesystem;

namespace {

// The flags of every open: no descriptor leaks into the programs the desktop starts, and no
// terminal on a disc becomes ours. openat2 refuses with O_PATH what openat ignores there.
int WithOwnFlags(int flags)
{
    if (flags & O_PATH) return (flags & (O_PATH | O_DIRECTORY | O_NOFOLLOW)) | O_CLOEXEC;
    return flags | O_CLOEXEC | O_NOCTTY;
}

int Fd(const FileHandle& handle)
{
    return static_cast<int>(handle.get());
}

// The open(2) flags of what an open is for.
int FlagsFor(OpenFor purpose)
{
    switch (purpose) {
    case OpenFor::Looking:
        return O_PATH;
    case OpenFor::Reading:
        // O_NONBLOCK so that a named pipe cannot hang the open.
        return O_RDONLY | O_NONBLOCK;
    case OpenFor::Listing:
        return O_RDONLY | O_DIRECTORY;
    }
    return O_PATH;
}

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// The target of the link `name` in `folder`; nothing, with errno set, when it is no link.
std::optional<std::string> ReadLink(int folder, const std::string& name)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (n < 0) return std::nullopt;
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace

bool DiscRoot::KernelResolvesBeneath()
{
#ifdef DISCBROWSER_HAVE_OPENAT2
    // Asked once, of a folder that is always there: an old kernel does not know the call
    // (ENOSYS) or the flags (EINVAL), and a container's system call filter may forbid it
    // (EPERM). Any of these leaves the walk.
    static const bool available = [] {
        const FileHandle top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!top.valid()) return false;
        open_how how{};
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, Fd(top), ".", &how, sizeof how);
        if (fd < 0) return false;
        ::close(static_cast<int>(fd));
        return true;
    }();
    return available;
#else
    return false;
#endif
}

const DiscRoot::Held& DiscRoot::Hold() const
{
    // Opened at the first use rather than when made: the window makes its disc before it is on
    // the screen, and a slow or hung drive must not keep it from getting there. The first use is
    // the window's first load, on its disc thread.
    std::call_once(opened_, [this] {
        held_.root = FileHandle(::open(named_.c_str(), WithOwnFlags(O_PATH | O_DIRECTORY)));
        if (!held_.root.valid()) held_.error = errno;
        std::error_code ec;
        held_.canonical = Normal(fs::weakly_canonical(named_, ec));
        if (ec) held_.canonical = named_;
        held_.useKernel = method_ == BeneathMethod::Automatic && KernelResolvesBeneath();
    });
    return held_;
}

fs::path DiscRoot::Where() const
{
    const FileHandle& root = Hold().root;
    if (!root.valid()) return {};
    char link[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(Fd(root));
    const ssize_t n = ::readlink(self.c_str(), link, sizeof link);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof link) || link[0] != '/')
        return named_; // no /proc: the place it was opened at
    const std::string where(link, static_cast<size_t>(n));
    // A folder deleted since has no place, and the kernel says so by adding " (deleted)";
    // another may stand at its name by now. A real folder's name may end in the same words:
    // that name still leads to this very folder.
    if (where.ends_with(" (deleted)")) {
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(Fd(root), &held) != 0 || ::stat(where.c_str(), &named) != 0 ||
            held.st_dev != named.st_dev || held.st_ino != named.st_ino)
            return {};
    }
    return fs::path(where);
}

DiscEntryKind DiscRoot::KindOf(const FileHandle& opened)
{
    struct stat st
    {
    };
    if (::fstat(Fd(opened), &st) != 0) return DiscEntryKind::None;
    if (S_ISREG(st.st_mode)) return DiscEntryKind::File;
    if (S_ISDIR(st.st_mode)) return DiscEntryKind::Folder;
    return DiscEntryKind::Other;
}

std::string DiscRoot::SpelledOnDisc(const FileHandle&, std::string_view relative) const
{
    return std::string(relative);
}

BeneathOpen DiscRoot::Open(std::string_view relative, OpenFor purpose) const
{
    const Held& held = Hold();
    if (!held.root.valid()) return BeneathOpen::Failed(held.error ? held.error : ENOENT);
    if (held.useKernel) {
        BeneathOpen r = OpenInKernel(std::string(relative), purpose);
        // The kernel refuses every absolute link, and a link that leads off the folder, alike
        // (EXDEV); an absolute link may still lead onto the disc, and a loop of links (ELOOP)
        // is told from a link into /proc's magic ones only by reading them. The walk decides,
        // by the rules it applies on any kernel; it also stands in where the lookup kept racing
        // renames (EAGAIN). Whether the kernel has the call at all was asked once, at the
        // start (KernelResolvesBeneath), so that EINVAL or EPERM here is an answer.
        constexpr int kWalkDecides[] = {EXDEV, ELOOP, EAGAIN, ENOSYS};
        if (r || std::find(std::begin(kWalkDecides), std::end(kWalkDecides), r.error) ==
                     std::end(kWalkDecides))
            return r;
    }
    return Walk(relative, purpose);
}

BeneathOpen DiscRoot::OpenInKernel(const std::string& relative, OpenFor purpose) const
{
#ifdef DISCBROWSER_HAVE_OPENAT2
    open_how how{};
    how.flags = static_cast<__u64>(WithOwnFlags(FlagsFor(purpose)));
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const char* const path = relative.empty() ? "." : relative.c_str();
    // A rename anywhere on the system while ".." is resolved makes the kernel give up with
    // EAGAIN rather than risk a wrong answer; asked again, it mostly succeeds.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const long fd = ::syscall(SYS_openat2, Fd(Hold().root), path, &how, sizeof how);
        if (fd >= 0) {
            BeneathOpen r;
            r.handle = FileHandle(static_cast<int>(fd));
            return r;
        }
        if (errno != EAGAIN && errno != EINTR) break;
    }
    return BeneathOpen::Failed(errno);
#else
    (void)relative;
    (void)purpose;
    return BeneathOpen::Failed(ENOSYS);
#endif
}

std::optional<std::vector<std::string>> DiscRoot::UnderRoot(const fs::path& target) const
{
    for (const fs::path* root : {&Hold().canonical, &named_}) {
        auto r = root->begin();
        auto t = target.begin();
        for (; r != root->end() && t != target.end() && *r == *t; ++r, ++t) {
        }
        if (r != root->end()) continue;
        std::vector<std::string> names;
        for (; t != target.end(); ++t)
            names.push_back(t->string());
        return names;
    }
    return std::nullopt;
}

BeneathOpen DiscRoot::Walk(std::string_view relative, OpenFor purpose) const
{
    const int flags = FlagsFor(purpose);
    // The folders walked into below the root, each held open: ".." steps back to the one before
    // and never past the root, whatever has been moved meanwhile.
    std::vector<FileHandle> folders;
    const int root = Fd(Hold().root);
    const auto current = [&] { return folders.empty() ? root : Fd(folders.back()); };
    std::deque<std::string> names = Steps(relative);
    int links = 0;
    for (;;) {
        const Step step = NextStep(names, folders);
        if (step.kind == Step::Kind::OffDisc) return BeneathOpen::OffDisc();
        if (step.kind == Step::Kind::AtFolder) {
            BeneathOpen r;
            r.handle = FileHandle(::openat(current(), ".", WithOwnFlags(flags | O_NOFOLLOW)));
            if (!r) r.error = errno;
            return r;
        }
        const std::string& name = step.name;
        const bool last = step.last;

        // Never followed by the kernel: a link opens as itself (O_PATH) or not at all (ELOOP).
        const bool asPath = !last || (flags & O_PATH);
        FileHandle fd(
            ::openat(current(), name.c_str(), WithOwnFlags((last ? flags : O_PATH) | O_NOFOLLOW)));
        int error = 0;
        if (!fd.valid()) {
            error = errno;
            // What O_NOFOLLOW answers for a link is ELOOP, or ENOTDIR where O_DIRECTORY is
            // asked; only reading the link tells. Anything else is the answer.
            if (error != ELOOP && error != ENOTDIR) return BeneathOpen::Failed(error);
        } else if (asPath) {
            struct stat st
            {
            };
            if (::fstat(Fd(fd), &st) != 0) return BeneathOpen::Failed(errno);
            if (!S_ISLNK(st.st_mode)) {
                if (last) {
                    BeneathOpen r;
                    r.handle = std::move(fd);
                    return r;
                }
                if (!S_ISDIR(st.st_mode)) return BeneathOpen::Failed(ENOTDIR);
                folders.push_back(std::move(fd));
                continue;
            }
            error = ELOOP;
        } else {
            BeneathOpen r;
            r.handle = std::move(fd);
            return r;
        }

        // A link: its target is walked in its place, from the folder that holds it.
        const auto target = ReadLink(current(), name);
        if (!target) return BeneathOpen::Failed(errno == EINVAL ? error : errno);
        if (++links > kMaxLinks) return BeneathOpen::Failed(ELOOP);
        if (target->empty()) return BeneathOpen::Failed(ENOENT);
        std::deque<std::string> replaced;
        if ((*target)[0] == '/') {
            // Absolute: on the disc only where it names a place under the disc's folder; the
            // rest is walked from the root held open, wherever the folder is now.
            const auto under = UnderRoot(fs::path(*target));
            if (!under) return BeneathOpen::OffDisc();
            folders.clear();
            replaced.assign(under->begin(), under->end());
        } else {
            replaced = Steps(*target);
        }
        names.insert(names.begin(), replaced.begin(), replaced.end());
    }
}

std::optional<std::vector<std::string>> DiscRoot::List(std::string_view relative) const
{
    BeneathOpen folder = Open(relative, OpenFor::Listing);
    if (!folder) return std::nullopt;
    DIR* const listing = ::fdopendir(Fd(folder.handle));
    if (!listing) return std::nullopt;
    folder.handle.Release(); // the listing owns it now
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// --- The user's locale, which the lists' order follows (collation.h) ---------------------------

std::string LineCollator::UserLocale()
{
    return {};
}

} // namespace catalogue
