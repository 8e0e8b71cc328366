#pragma once
// Turns the disc's Windows relative paths (".\Data\Soft\abc\foto.jpg") into files under the
// disc root. A disc authored on Windows and mounted on Linux often differs from its catalogue
// in letter case (an ISO 9660 disc without Joliet shows lower-case names), so a component that
// does not exist as written is looked up again ignoring letter case.

#include "catalogue/discroot.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

enum class DiscPathStatus {
    Found,          // exists exactly as written
    FoundOtherCase, // exists, but only with other letter case somewhere on the way
    Missing,        // no such file or folder, in any letter case
    OutsideDisc,    // absolute, a drive letter, a ".." step, or a link that leads off the disc
};

struct ResolvedDiscPath
{
    DiscPathStatus status = DiscPathStatus::Missing;
    DiscEntryKind kind = DiscEntryKind::None;
    // Where it is on this machine now, when found: for the desktop, which opens things by
    // name, and for messages. Never to be opened: reading goes beneath the root by `relative`.
    std::filesystem::path path;
    std::string relative; // the real path relative to the root, UTF-8 with "/" separators
};

// True when the Windows path would leave the disc before anything is looked up: it starts
// with a separator, names a drive ("C:"), or has a ".." step.
bool LeavesDisc(std::string_view windowsPath);

// The first control character of the path (a NUL among them), or npos. Such a path names no
// file on any disc; cut at a NUL, as the system would cut it, it would name another.
std::size_t ControlCharacterIn(std::string_view windowsPath);

// The path as the disc author wrote it, relative to the root with "/" separators and the "."
// and empty steps left out: ".\Data\\x" gives "Data/x". For messages.
std::string DisplayPath(std::string_view windowsPath);

// Letter case folded (Unicode simple folding) for comparing names; the bytes of invalid UTF-8
// are kept as they are.
std::string FoldCase(std::string_view utf8);

// Resolves disc paths. The one resolver of a disc serves its catalogue's load, the window's
// questions about the items' files and the checker, so that a disc path becomes the same file
// for all of them. Everything it looks at is opened beneath the disc's folder (DiscRoot), and
// whoever reads a file it found opens it beneath that folder again: what it answers is never a
// permission to open a name some other way.
//
// Names are remembered until ClearCache(): the listings of the folders it had to search for
// another letter case, and the real names of the paths it found, because the main window asks
// on every mouse move over the preview and a search costs several system calls per path step.
// A remembered name is opened again at each question, so that a file removed since, or a
// folder on its way replaced by a link that leads off the disc, is seen at once. What was not
// found is never remembered: a file that appears later is then seen at once too. The
// catalogue's load clears the names, since the disc may have changed since the last one.
class DiscPathResolver
{
public:
    explicit DiscPathResolver(const std::filesystem::path& root,
                              BeneathMethod method = BeneathMethod::Automatic);

    ResolvedDiscPath Resolve(std::string_view windowsPath);
    void ClearCache();
    // The disc's folder, held open, which every file found is opened beneath.
    const DiscRoot& Root() const { return root_; }

private:
    struct Listing
    {
        std::vector<std::pair<std::string, std::string>> entries; // folded name, real name
    };
    struct Found
    {
        std::string relative;
        bool otherCase = false;
    };
    ResolvedDiscPath Search(std::string_view windowsPath);
    // What stands at `relative` (real names) now: its kind, or why there is nothing.
    ResolvedDiscPath Look(std::string relative, bool otherCase) const;
    Listing ListingOf(const std::string& folder);

    DiscRoot root_;
    std::map<std::string, Listing> listings_;         // by the folder's real relative path
    std::map<std::string, Found, std::less<>> found_; // by the path as asked for
    // Guards the two maps only: the window's disc worker looks for several paths at once, and
    // no look at the disc is made under it.
    std::mutex mutex_;
};

} // namespace catalogue
