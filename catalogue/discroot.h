#pragma once
// The disc's folder, held open, and every file of the disc opened beneath it. Whatever happens
// to the disc while the program runs (a folder replaced by a link that leads elsewhere, the
// disc's folder renamed or deleted), nothing is ever opened that does not lie under the folder
// that was opened at the start: each open resolves its whole path afresh from the folder's own
// descriptor, so that checking a path and opening it are one step.
//
// On Linux, where the kernel can (openat2 with RESOLVE_BENEATH), it resolves the path and
// refuses any step off the folder itself; elsewhere the path is walked one name at a time, no
// link ever followed by the kernel: each link is read and its target walked by the same rules.
// A link that stays on the disc is followed either way, one that leads off it is refused.
//
// On Windows the path is walked one name at a time too, each name opened relative to the folder
// opened before it (NtCreateFile with a root directory), as itself and never through a reparse
// point: a junction, a symbolic link or a mount point on the way counts as leading off the disc,
// wherever it points, since a disc made to be read on Windows has none. Each file or folder
// opened is checked once more by the system's own final path of its handle, which must lie
// beneath that of the disc's folder.
//
// The source for each system: discroot_posix.cpp, discroot_windows.cpp, which hold all that is
// the system's own of the catalogue (the user's locale too, collation.h).

#include "catalogue/wholefile.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// How DiscRoot opens what lies beneath it. Automatic uses the kernel where it resolves beneath a
// folder and walks elsewhere; Walk always walks, which lets the tests try the walk on any kernel.
enum class BeneathMethod { Automatic, Walk };

// What stands at a path: a regular file, a folder, or anything else (a pipe, a device, a socket
// on POSIX; a reparse point on Windows).
enum class DiscEntryKind { None, File, Folder, Other };

// What an open beneath the root is for.
enum class OpenFor {
    Looking, // only to see what stands there: a file, a folder or anything else (O_PATH)
    Reading, // a file's bytes: a pipe opens without waiting, and the read refuses it
    Listing, // a folder's names: anything but a folder fails
};

// What an open beneath the root came to.
struct BeneathOpen
{
    FileHandle handle;    // valid when opened
    int error = 0;        // the errno value when not
    bool offDisc = false; // refused: the path, or a link on it, leads off the disc
    explicit operator bool() const { return handle.valid(); }

    static BeneathOpen Failed(int error)
    {
        BeneathOpen r;
        r.error = error;
        return r;
    }
    static BeneathOpen OffDisc()
    {
        BeneathOpen r;
        r.error = EXDEV;
        r.offDisc = true;
        return r;
    }
};

class DiscRoot
{
public:
    // The folder `root`, opened at the first use and kept open from then on. When it cannot be
    // opened, every open beneath it fails as missing, as on a disc with nothing on it.
    explicit DiscRoot(const std::filesystem::path& root,
                      BeneathMethod method = BeneathMethod::Automatic);

    // Opens `relative` (UTF-8 names separated by "/", relative to the root; empty for the root
    // itself) for `purpose`. The handle is not inherited by the programs the desktop starts.
    BeneathOpen Open(std::string_view relative, OpenFor purpose) const;

    // What the file or folder that Open() gave is.
    static DiscEntryKind KindOf(const FileHandle& opened);

    // The path `relative` that Open() gave `opened` for, as the disc spells it. POSIX opens
    // match names exactly: `relative` itself. Windows finds names ignoring letter case: the
    // names' own case, from the handle's final path, where only letter case differs from
    // `relative`, so that a name written in other letter case is known as such there too.
    std::string SpelledOnDisc(const FileHandle& opened, std::string_view relative) const;

    // The names (UTF-8) in the folder `relative`, opened as Open() opens it, without "." and
    // ".."; nothing when it cannot be opened or read.
    std::optional<std::vector<std::string>> List(std::string_view relative) const;

    // Where the folder is now, absolute: the place it was opened at unless it has been moved
    // since. For the desktop, which opens things by name, and for messages.
    std::filesystem::path Where() const;

    // True when this root's opens go through the kernel's resolution beneath a folder.
    bool ResolvesInKernel() const;
    // True when the running kernel resolves beneath a folder (openat2, Linux 5.6) and no
    // system call filter forbids it; never on Windows, where every open walks.
    static bool KernelResolvesBeneath();

private:
    BeneathOpen OpenInKernel(const std::string& relative, OpenFor purpose) const;
    BeneathOpen Walk(std::string_view relative, OpenFor purpose) const;
    // The absolute path lexically normal, without a separator at its end.
    static std::filesystem::path Normal(const std::filesystem::path& absolute);
    // The names of a relative path, as "/" parts it; an empty name or "." is no step at all.
    static std::deque<std::string> Steps(std::string_view relative);
    static bool IsNoStep(const std::string& name);
    // The next step of a walk along `names`, taken off them: "." and empty names are passed
    // over, and ".." goes back out of the folder last entered (popped off `folders`, the ones
    // walked into below the root), or off the disc at the root.
    struct Step
    {
        enum class Kind {
            AtFolder, // the path ends at the folder reached: that folder itself
            Name,     // `name` is to be entered, or opened when `last`
            OffDisc,
        };
        Kind kind = Kind::AtFolder;
        std::string name;
        bool last = false;
    };
    template <class Folders> static Step NextStep(std::deque<std::string>& names, Folders& folders)
    {
        for (;;) {
            while (!names.empty() && IsNoStep(names.front()))
                names.pop_front();
            if (names.empty()) return {Step::Kind::AtFolder, {}, false};
            std::string name = std::move(names.front());
            names.pop_front();
            if (name != "..")
                return {Step::Kind::Name, std::move(name),
                        std::all_of(names.begin(), names.end(), IsNoStep)};
            if (folders.empty()) return {Step::Kind::OffDisc, {}, false};
            folders.pop_back();
        }
    }
    // The part of an absolute link target that lies under the root, as names from the root;
    // nothing when the target lies elsewhere.
    std::optional<std::vector<std::string>> UnderRoot(const std::filesystem::path& target) const;

    struct Held
    {
        FileHandle root;
        int error = 0;                   // why the folder could not be opened
        std::filesystem::path canonical; // with its links resolved, when it was opened
        bool useKernel = false;
    };
    // The folder, opened once by whichever thread first needs it.
    const Held& Hold() const;

    std::filesystem::path named_; // absolute, as given
    BeneathMethod method_ = BeneathMethod::Automatic;
    mutable std::once_flag opened_;
    mutable Held held_;
};

} // namespace catalogue
