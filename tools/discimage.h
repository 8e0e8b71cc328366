#pragma once
// What mkdisc decides before it runs xorriso: the volume label, which entries go onto the
// image and from where, the names that a reader of the image would see differently from the
// author, and xorriso's arguments.

#include "tools/discchecker.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// What an ISO 9660 volume id holds.
constexpr std::size_t kVolumeIdBytes = 32;

// The longest name a Joliet tree holds, in UTF-16 code units; Windows reads the Joliet tree.
constexpr std::size_t kJolietNameUnits = 64;

// The label for a disc folder of this name: upper-cased, every character outside A-Z, 0-9 and
// _ turned to _, cut to kVolumeIdBytes; "DISC" for a folder without a name (the file system's
// root).
std::string DefaultVolumeId(std::string_view folderName);

// The UTF-16 code units the UTF-8 name takes; a byte that is no valid UTF-8 counts as one.
std::size_t Utf16Length(std::string_view utf8);

// A top-level entry of the disc as written and the file or folder it comes from.
struct ImageEntry
{
    std::string name;
    std::filesystem::path source;
};

// The disc as written: the author's top-level entries less those the browser's bundle
// replaces, and the bundle's. Both lists are sorted by name.
struct DiscLayout
{
    std::vector<ImageEntry> author;
    std::vector<ImageEntry> bundle;
    std::vector<Diagnostic> replaced; // one warning per author's entry left out
};

// Lists both folders; `generated` are entries made for this image alone (autorun.inf), which
// count as the bundle's. An author's entry is replaced by a bundle entry of the same name in
// any letter case (as catalogue::FoldCase folds it), because the browser's lookup, and
// Windows, would take either. Throws std::filesystem::filesystem_error when a folder cannot be
// listed.
DiscLayout PlanLayout(const std::filesystem::path& discDir, const std::filesystem::path& bundleDir,
                      std::vector<ImageEntry> generated = {});

// The Windows browser, as the bundle carries it and autorun.inf names it.
inline constexpr std::string_view kWindowsBrowser = "discbrowser/discbrowser.exe";

// The autorun.inf that Windows' AutoPlay reads at the disc's root: it offers to run the Windows
// browser, shows the browser's icon for the disc and names the disc `label`. In UTF-16 with its
// byte-order mark, which Windows reads whatever its code page, so that a label in any script
// shows as written.
std::string AutorunInf(std::string_view label);

// The warnings for one folder's names: each too long for Joliet, and each differing from an
// earlier one only in letter case. `folder` is relative to the disc root ("" for the root).
std::vector<Diagnostic> CheckFolderNames(std::string_view folder,
                                         const std::vector<std::string>& names);

// CheckFolderNames over every folder of the disc as written. Symbolic links are not followed,
// except for the bundle's top-level entries, which xorriso is told to follow (see below).
std::vector<Diagnostic> CheckNames(const DiscLayout& layout);

// Where files go on the image. On a CD or DVD a seek costs as much time as reading half a
// megabyte or more, so the files a start reads lie first, together, in the order it reads
// them: the drive reads them in one forward sweep.
struct Placement
{
    std::vector<std::string> first; // image paths ("/autorun"), in this order, before the rest
    std::vector<std::string> last;  // image paths (files or folders) after everything else
};

// The placement for a disc laid out as `layout`, whose author's folder is `discDir`: first what
// a Linux start reads, in its order (the autorun, the browser with its fonts packed in it, the
// catalogue's files as catalogue::kCatalogueFilesOnDisc lists them, then `firstPictures`, the
// catalogue's Windows paths of the pictures the window shows first), then what a Windows start
// reads (autorun.inf, the Windows browser, which names its icon, and the fonts it adds); the
// bundle's licences and source last.
// What the disc does not hold is passed by; the author's other files keep their own order
// between.
Placement PlanPlacement(const DiscLayout& layout, const std::filesystem::path& discDir,
                        const std::vector<std::string>& firstPictures);

struct XorrisoRequest
{
    std::filesystem::path output; // a regular file, empty, that xorriso writes
    std::string volumeId;
    bool showProgress = false;
    Placement placement;
};

// xorriso's arguments, without the program name: Rock Ridge and Joliet, owners and
// permissions as mkisofs -r makes them, every entry mapped (never copied) from where it is,
// the files placed as the request says (by xorriso's sort weights), stopping at the first
// failure.
std::vector<std::string> XorrisoArguments(const DiscLayout& layout, const XorrisoRequest& request);

} // namespace tools
