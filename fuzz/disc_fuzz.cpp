// libFuzzer target: a whole disc made from the input, loaded as the window loads it.
//
// The input is cut at each line that reads exactly "--8<--" into up to nine parts: the five
// content files, the menu file and the two about files, written under DB/ as the catalogue names
// them (a file with no part is not written), then the disc's other entries, one a line:
//
//   dir PATH                 a folder
//   file PATH                a file holding the text kInside
//   link PATH -> TARGET      a symbolic link, TARGET taken as written ("../../outside", "/")
//   move PATH -> PATH        renames an entry, the catalogue files included ("DB -> db")
//
// PATHs are relative to the disc root with "/" between steps. Beside the disc lies a folder
// "outside" whose files hold kOutside, for links to lead to.
//
// After the real load it aborts (which libFuzzer reports) when a listed item lies in a category
// its code does not name, or is not the line it came from; when a category is out of collation
// order; when a line that names a category is neither listed nor equal to one that is; when the
// menu or about texts are not the files' lines; when a disc that holds all eight files as written
// fails to load; or when an item's folder, preview or full-size picture resolves to anything but
// an entry under the disc root.

#include "catalogue/catalogue.h"
#include "catalogue/contentrecord.h"
#include "catalogue/disc.h"
#include "catalogue/discpath.h"
#include "catalogue/textdecoding.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace catalogue;

constexpr std::string_view kCut = "--8<--\n";
constexpr std::string_view kInside = "inside the disc\n";
constexpr std::string_view kOutside = "outside the disc\n";
// Enough for every shape of disc the load meets; more only slows each run.
constexpr size_t kMaxEntries = 64;
// The locale whose collation the catalogue is sorted by, and checked against.
constexpr const char* kLocale = "ru_RU";

// Names the broken check, so that a report says which one without a debugger.
[[noreturn]] void Broken(const char* check, int line)
{
    std::fprintf(stderr, "disc_fuzz.cpp:%d: broken: %s\n", line, check);
    std::abort();
}
#define Require(condition) ((condition) ? void() : Broken(#condition, __LINE__))

// The catalogue files in the order the input's parts give them.
constexpr std::array<std::string_view, 8> kCatalogueFiles = {
    kContentFiles[0], kContentFiles[1], kContentFiles[2], kContentFiles[3],
    kContentFiles[4], kMenuFile,        kAboutManualFile, kAboutMidiFile};

std::vector<std::string_view> Parts(std::string_view input)
{
    std::vector<std::string_view> parts;
    size_t start = 0, from = 0;
    for (;;) {
        const size_t cut = input.find(kCut, from);
        if (cut == std::string_view::npos) break;
        from = cut + 1;
        if (cut != 0 && input[cut - 1] != '\n') continue; // only a whole line cuts
        parts.push_back(input.substr(start, cut - start));
        start = from = cut + kCut.size();
    }
    parts.push_back(input.substr(start));
    return parts;
}

// A descriptor that closes itself.
struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd()
    {
        if (fd >= 0) close(fd);
    }
};

// The folder that holds `path`'s last step, opened step by step without following a link, so
// that nothing the input makes can lead a write off the disc; made where missing. Empty when a
// step is "..", holds a NUL, or is no folder.
std::optional<std::pair<Fd, std::string>> ParentOf(int root, std::string_view path)
{
    std::vector<std::string> steps;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string step(path.substr(start, end - start));
        if (step == ".." || step.find('\0') != std::string::npos) return std::nullopt;
        if (!step.empty() && step != ".") steps.push_back(step);
        start = end + 1;
    }
    if (steps.empty()) return std::nullopt;
    Fd dir(dup(root));
    for (size_t k = 0; k + 1 < steps.size(); ++k) {
        mkdirat(dir.fd, steps[k].c_str(), 0755);
        Fd next(openat(dir.fd, steps[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) return std::nullopt;
        dir = std::move(next);
    }
    return std::make_pair(std::move(dir), steps.back());
}

// A new file in the folder `dir`; nothing when the name is taken.
void WriteFile(int dir, const std::string& name, std::string_view bytes)
{
    Fd f(openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (f.fd < 0) return;
    Require(write(f.fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
}

// Makes the disc's other entries; says whether any was a move.
bool MakeEntries(int root, std::string_view list)
{
    bool moved = false;
    size_t entries = 0;
    for (size_t start = 0; start < list.size() && entries < kMaxEntries; ++entries) {
        size_t end = list.find('\n', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view line = list.substr(start, end - start);
        start = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        const std::string_view verb = line.substr(0, space);
        std::string_view path = line.substr(space + 1), target;
        if (const size_t arrow = path.find(" -> "); arrow != std::string_view::npos) {
            target = path.substr(arrow + 4);
            path = path.substr(0, arrow);
        }
        auto at = ParentOf(root, path);
        if (!at) continue;
        const auto& [dir, name] = *at;
        if (verb == "dir") {
            mkdirat(dir.fd, name.c_str(), 0755);
        } else if (verb == "file") {
            WriteFile(dir.fd, name, kInside);
        } else if (verb == "link" && target.find('\0') == std::string_view::npos) {
            symlinkat(std::string(target).c_str(), dir.fd, name.c_str());
        } else if (verb == "move") {
            auto to = ParentOf(root, target);
            if (!to) continue;
            moved |= renameat(dir.fd, name.c_str(), to->first.fd, to->second.c_str()) == 0;
        }
    }
    return moved;
}

// A folder of our own for the discs, in memory where the system offers it. A run that ends
// normally removes it; a crash leaves it, with the disc that crashed.
const fs::path& WorkFolder()
{
    static const fs::path folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
        std::string pattern = base + "/discfuzz-XXXXXX";
        Require(mkdtemp(pattern.data()) != nullptr);
        const fs::path made = fs::canonical(pattern);
        fs::create_directory(made / "outside");
        Fd outside(open((made / "outside").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (const char* name : {"foto.jpg", "pic1.jpg", "Resize of foto.jpg", "Data/Soft/x"})
            if (auto at = ParentOf(outside.fd, name)) WriteFile(at->first.fd, at->second, kOutside);
        return made;
    }();
    return folder;
}

bool IsUnder(const fs::path& p, const fs::path& root)
{
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q)
        if (q == p.end() || *q != *r) return false;
    return true;
}

// Whatever a disc path resolves to lies under the root, is what it says it is, and resolves
// again to itself from its relative path.
void CheckResolves(Disc& disc, const fs::path& root, const std::string& windowsPath)
{
    const ResolvedDiscPath r = disc.Resolve(windowsPath);
    if (LeavesDisc(windowsPath)) Require(r.status == DiscPathStatus::OutsideDisc);
    if (r.status != DiscPathStatus::Found && r.status != DiscPathStatus::FoundOtherCase) return;

    Require(!r.relative.empty() || r.kind == DiscEntryKind::Folder);
    Require(r.relative.empty() || r.relative.front() != '/');
    for (size_t start = 0; start <= r.relative.size();) {
        size_t end = r.relative.find('/', start);
        if (end == std::string::npos) end = r.relative.size();
        Require(r.relative.compare(start, end - start, "..") != 0);
        start = end + 1;
    }
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(r.path, ec);
    Require(!ec && IsUnder(real, root));
    Require(real == fs::weakly_canonical(root / r.relative, ec) && !ec);

    // What is found is something, and is found again, in its own letter case, as itself.
    Require(r.kind != DiscEntryKind::None);
    std::string again = ".\\" + r.relative;
    for (char& c : again)
        if (c == '/') c = '\\';
    const ResolvedDiscPath same = disc.Resolve(again);
    Require(same.status == DiscPathStatus::Found && same.relative == r.relative &&
            same.kind == r.kind);

    if (r.kind == DiscEntryKind::File) {
        Require(fs::is_regular_file(real));
        try {
            const FileBytes bytes = disc.Read(r, 1 << 20);
            Require(bytes.View() != kOutside);
        } catch (const FileReadError&) {
        }
    } else if (r.kind == DiscEntryKind::Folder) {
        Require(fs::is_directory(real));
    }
}

void CheckCatalogue(const Catalogue& cat, const std::vector<std::string_view>& parts, Disc& disc,
                    const fs::path& root)
{
    static const LineCollator collator(kLocale);
    std::array<std::vector<std::string>, kCatalogueFiles.size()> lines;
    for (size_t f = 0; f < kCatalogueFiles.size() && f < parts.size(); ++f)
        lines[f] = DecodeCatalogueLines(parts[f]);

    // Each listed item is the line it came from, in the category its code names, in order, and
    // no line is listed twice.
    std::set<std::pair<int, int>> listed;
    const auto lineOf = [&](int c, int i) -> const std::string& {
        const LineOrigin o = cat.CategoryItemOrigin(c, i);
        Require(o.file >= 0 && o.file < static_cast<int>(kContentFiles.size()));
        const auto& file = lines[static_cast<size_t>(o.file)];
        Require(o.line >= 1 && static_cast<size_t>(o.line) <= file.size());
        return file[static_cast<size_t>(o.line - 1)];
    };
    for (int c = 1; c <= kCategoryCount; ++c) {
        for (int i = 1; i <= cat.CategoryItemCount(c); ++i) {
            const std::string& line = lineOf(c, i);
            const ContentRecord record = ContentRecord::Split(line);
            Require(record.Category() == c);
            Require(cat.CategoryTitles(c, i) == record.title);
            Require(cat.CategoryFolders(c, i) == record.folder);
            Require(cat.CategoryDescriptions(c, i) == record.description);
            if (i > 1) Require(collator.Compare(lineOf(c, i - 1), line) < 0);
            const LineOrigin o = cat.CategoryItemOrigin(c, i);
            Require(listed.insert({o.file, o.line}).second);

            const std::string_view folder = record.folder;
            CheckResolves(disc, root, OpenTarget(c, folder));
            CheckResolves(disc, root, PreviewPath(c, folder));
            CheckResolves(disc, root, FullPicturePath(c, folder));
        }
        Require(cat.CategoryItemCount(c + kCategoryCount) == 0);
    }
    CheckResolves(disc, root, std::string(kPicturesFolder));
    CheckResolves(disc, root, std::string(kVideoFolder));

    // Of the lines that compare equal, the first read is kept, whatever its category, and is
    // listed when it names one; the others are not. (A line that names no category can so hide
    // one that does, as "c@x" hides "C@x" when it comes first: letter case is ignored.) Sorted
    // here by the standard library, not by the load's own sort.
    std::vector<std::pair<int, int>> all; // (file, line from 1), in reading order
    for (size_t f = 0; f < kContentFiles.size(); ++f)
        for (size_t k = 0; k < lines[f].size(); ++k)
            all.push_back({static_cast<int>(f), static_cast<int>(k + 1)});
    const auto text = [&](const std::pair<int, int>& o) -> const std::string& {
        return lines[static_cast<size_t>(o.first)][static_cast<size_t>(o.second - 1)];
    };
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) {
        return collator.Compare(text(a), text(b)) < 0;
    });
    size_t kept = 0;
    for (size_t first = 0; first < all.size();) {
        size_t end = first + 1;
        while (end < all.size() && collator.Compare(text(all[first]), text(all[end])) == 0)
            ++end;
        // Stable, so the group's first is the first read.
        for (size_t k = first; k < end; ++k) {
            const bool named = ContentRecord::Split(text(all[k])).Category() != 0;
            Require(listed.count(all[k]) == (k == first && named ? 1u : 0u));
            if (k == first && named) ++kept;
        }
        first = end;
    }
    Require(kept == listed.size());

    // The menu lines are the file's, the rest of the first hundred empty; an about text is its
    // file's last line.
    const auto& menu = lines[5];
    Require(cat.MenuLineCount() == std::max<int>(100, static_cast<int>(menu.size())));
    for (int k = 1; k <= cat.MenuLineCount(); ++k)
        Require(cat.MenuLines(k) ==
                (static_cast<size_t>(k) <= menu.size() ? menu[static_cast<size_t>(k - 1)] : ""));
    Require(cat.MenuLines(0).empty() && cat.MenuLines(cat.MenuLineCount() + 1).empty());
    const auto lastOf = [](const std::vector<std::string>& l) {
        return l.empty() ? std::string() : l.back();
    };
    Require(cat.AboutManualText() == lastOf(lines[6]));
    Require(cat.AboutMidiText() == lastOf(lines[7]));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Made before the clean-up is registered, so that it is still there when that runs.
    WorkFolder();
    std::atexit([] { fs::remove_all(WorkFolder()); });
    return 0;
}

static bool IsUtf16(std::string_view bytes)
{
    TextBuffer buffer = TextBuffer::WithSize(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer.data.get(), bytes.data(), bytes.size());
    const TextEncoding read = DecodeCatalogueText(std::move(buffer)).encoding;
    return read == TextEncoding::Utf16LE || read == TextEncoding::Utf16BE;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path root = WorkFolder() / "disc";
    fs::remove_all(root);
    fs::create_directory(root);
    Fd rootFd(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Require(rootFd.fd >= 0);

    const std::vector<std::string_view> parts = Parts({reinterpret_cast<const char*>(data), size});
    for (size_t f = 0; f < kCatalogueFiles.size() && f < parts.size(); ++f)
        if (auto at = ParentOf(rootFd.fd, DisplayPath(kCatalogueFiles[f])))
            WriteFile(at->first.fd, at->second, parts[f]);
    const bool moved = parts.size() > kCatalogueFiles.size() &&
                       MakeEntries(rootFd.fd, parts[kCatalogueFiles.size()]);

    const auto disc = std::make_shared<FolderDisc>(root);
    Catalogue cat(disc, std::make_unique<LineCollator>(kLocale));
    try {
        cat.Load();
    } catch (const CatalogueError& e) {
        // Only a missing or moved file, or one in UTF-16, can stop the load.
        if (e.cause() == CatalogueError::Cause::Utf16)
            Require(std::any_of(parts.begin(),
                                parts.begin() + std::min(parts.size(), kCatalogueFiles.size()),
                                IsUtf16));
        else
            Require(parts.size() < kCatalogueFiles.size() || moved);
        Require(*e.what() != '\0');
        return 0;
    }
    CheckCatalogue(cat, parts, *disc, root);
    return 0;
}
