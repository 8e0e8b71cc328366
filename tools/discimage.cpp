#include "tools/discimage.h"

#include "catalogue/catalogue.h"
#include "catalogue/discpath.h"
#include "catalogue/textdecoding.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace tools {

namespace fs = std::filesystem;

namespace {

// The length of the UTF-8 sequence at `at` and its code point; 1 and no code point for a
// byte that starts no well-formed sequence.
std::size_t NextCodePoint(std::string_view s, std::size_t at, char32_t& cp)
{
    const std::size_t length = catalogue::Utf8SequenceLength(s, at);
    cp = length == 0 ? 0 : catalogue::Utf8CodePoint(s, at, length);
    return length == 0 ? 1 : length;
}

std::string Quoted(std::string_view s)
{
    std::string q = "'";
    q.append(s).append(1, '\'');
    return q;
}

std::string Child(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.empty()) path += '/';
    return path.append(name);
}

std::vector<ImageEntry> ListFolder(const fs::path& folder)
{
    std::vector<ImageEntry> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back({entry.path().filename().string(), entry.path()});
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

bool IsFolder(const fs::path& p, bool followLink)
{
    std::error_code ec;
    return fs::is_directory(followLink ? fs::status(p, ec) : fs::symlink_status(p, ec));
}

void CheckTree(const fs::path& folder, const std::string& relative, std::vector<Diagnostic>& out)
{
    std::vector<ImageEntry> entries;
    try {
        entries = ListFolder(folder);
    } catch (const fs::filesystem_error&) {
        return; // xorriso meets the same folder and says why it cannot read it
    }
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    auto found = CheckFolderNames(relative, names);
    out.insert(out.end(), std::make_move_iterator(found.begin()),
               std::make_move_iterator(found.end()));
    for (const auto& e : entries)
        if (IsFolder(e.source, false)) CheckTree(e.source, Child(relative, e.name), out);
}

} // namespace

std::string DefaultVolumeId(std::string_view folderName)
{
    std::string id;
    for (std::size_t at = 0; at < folderName.size() && id.size() < kVolumeIdBytes;) {
        char32_t cp;
        at += NextCodePoint(folderName, at, cp);
        if (cp >= 'a' && cp <= 'z') cp = cp - 'a' + 'A';
        const bool kept = (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '_';
        id += kept ? static_cast<char>(cp) : '_';
    }
    return id.empty() ? "DISC" : id;
}

std::size_t Utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t cp;
        at += NextCodePoint(utf8, at, cp);
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

DiscLayout PlanLayout(const fs::path& discDir, const fs::path& bundleDir,
                      std::vector<ImageEntry> generated)
{
    DiscLayout layout;
    layout.bundle = ListFolder(bundleDir);
    for (ImageEntry& e : generated)
        layout.bundle.push_back(std::move(e));
    std::sort(layout.bundle.begin(), layout.bundle.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    std::map<std::string, std::string> bundleNames; // folded, as in the bundle
    for (const auto& e : layout.bundle)
        bundleNames.emplace(catalogue::FoldCase(e.name), e.name);
    for (auto& e : ListFolder(discDir)) {
        const auto same = bundleNames.find(catalogue::FoldCase(e.name));
        if (same == bundleNames.end()) {
            layout.author.push_back(std::move(e));
            continue;
        }
        std::string message = "replaced by the browser's own";
        if (same->second != e.name) message += " " + Quoted(same->second);
        layout.replaced.push_back(MakeDiagnostic(e.name, 0, "replaced", std::move(message)));
    }
    return layout;
}

std::vector<Diagnostic> CheckFolderNames(std::string_view folder,
                                         const std::vector<std::string>& names)
{
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::map<std::string, std::string> firstOfFold;
    std::vector<Diagnostic> out;
    for (const auto& name : sorted) {
        const std::string path = Child(folder, name);
        if (const auto units = Utf16Length(name); units > kJolietNameUnits)
            out.push_back(MakeDiagnostic(
                path, 0, "long-name",
                "the name is " + std::to_string(units) +
                    " characters long (in UTF-16), and a Joliet name holds " +
                    std::to_string(kJolietNameUnits) + ", so Windows reads it cut short"));
        const auto [first, fresh] = firstOfFold.try_emplace(catalogue::FoldCase(name), name);
        if (!fresh)
            out.push_back(
                MakeDiagnostic(path, 0, "case-clash",
                               "differs from " + Quoted(first->second) +
                                   " only in letter case, so a system that ignores letter case "
                                   "(Windows, reading Joliet) reaches only one of them"));
    }
    return out;
}

std::vector<Diagnostic> CheckNames(const DiscLayout& layout)
{
    std::vector<std::string> rootNames;
    for (const auto* list : {&layout.author, &layout.bundle})
        for (const auto& e : *list)
            rootNames.push_back(e.name);
    std::vector<Diagnostic> out = CheckFolderNames("", rootNames);
    for (const auto& e : layout.author)
        if (IsFolder(e.source, false)) CheckTree(e.source, e.name, out);
    for (const auto& e : layout.bundle)
        if (IsFolder(e.source, true)) CheckTree(e.source, e.name, out);
    return out;
}

Placement PlanPlacement(const DiscLayout& layout, const fs::path& discDir,
                        const std::vector<std::string>& firstPictures)
{
    Placement placement;
    const auto bundleEntry = [&layout](std::string_view name) -> const ImageEntry* {
        for (const auto& e : layout.bundle)
            if (e.name == name) return &e;
        return nullptr;
    };
    const auto place = [&placement](std::string path) {
        if (std::find(placement.first.begin(), placement.first.end(), path) ==
            placement.first.end())
            placement.first.push_back(std::move(path));
    };
    std::error_code ec;
    if (bundleEntry("autorun")) place("/autorun");
    const ImageEntry* browser = bundleEntry("discbrowser");
    // The Linux browser carries its fonts packed with it.
    if (browser && fs::is_regular_file(browser->source / "discbrowser", ec))
        place("/discbrowser/discbrowser");
    // The catalogue and the pictures, found as the browser finds them, under the names the
    // author's folder gives them.
    catalogue::DiscPathResolver resolver(discDir);
    const auto author = [&](std::string_view windowsPath) {
        const catalogue::ResolvedDiscPath found = resolver.Resolve(windowsPath);
        if (found.kind == catalogue::DiscEntryKind::File) place("/" + found.relative);
    };
    for (std::string_view file : catalogue::kCatalogueFilesOnDisc)
        author(file);
    for (const std::string& picture : firstPictures)
        author(picture);
    if (bundleEntry("autorun.inf")) place("/autorun.inf");
    if (browser && fs::is_regular_file(browser->source / "discbrowser.exe", ec))
        place("/" + std::string(kWindowsBrowser));
    // The Windows browser adds the fonts beside it, in name order.
    if (browser && IsFolder(browser->source / "fonts", true))
        for (const auto& font : ListFolder(browser->source / "fonts"))
            if (fs::is_regular_file(font.source, ec)) place("/discbrowser/fonts/" + font.name);

    if (browser)
        for (const char* folder : {"licenses", "source"})
            if (IsFolder(browser->source / folder, true))
                placement.last.push_back("/discbrowser/" + std::string(folder));
    return placement;
}

std::vector<std::string> XorrisoArguments(const DiscLayout& layout, const XorrisoRequest& request)
{
    std::vector<std::string> args;
    const auto command = [&](std::initializer_list<std::string> words) {
        args.insert(args.end(), words);
    };
    // Only as the very first argument does it keep the user's startup files out.
    command({"-no_rc"});
    // Start-up settings, in force before the first command runs. xorriso's own signal handler
    // would outlive mkdisc's clean-up; the default handling ends it at once.
    command({"-signal_handling", "sig_dfl"});
    command({"-abort_on", "FAILURE"});
    // A lesser problem still makes an image the author did not mean: a failed run too.
    command({"-return_with", "SORRY", "32"});
    // Below WARNING come the progress lines and the notes about the drive.
    command({"-report_about", request.showProgress ? "UPDATE" : "WARNING"});
    // Names are taken as they are, never as patterns.
    command({"-iso_rr_pattern", "off"});
    command({"-disk_pattern", "off"});

    command({"-outdev", "stdio:" + request.output.string()});
    command({"-rockridge", "on"});
    command({"-joliet", "on"});
    command({"-volid", request.volumeId});

    // The bundle may be put together from links to the files it carries; the disc must carry
    // the files. Links inside its folders stay links, as the author's do.
    command({"-follow", "param:mount"});
    for (const auto& e : layout.bundle)
        command({"-map", fs::absolute(e.source).string(), "/" + e.name});
    command({"-follow", "mount"});
    for (const auto& e : layout.author)
        command({"-map", fs::absolute(e.source).string(), "/" + e.name});

    // As mkisofs -r: owner and group 0, everything readable, nothing writable, execute bits
    // for everyone where there was one.
    command({"-find", "/", "-exec", "mkisofs_r", "--"});
    // And every folder searchable: one that is not cannot be opened from the disc.
    command({"-find", "/", "-type", "d", "-exec", "chmod", "a+x", "--"});

    // A higher weight, a lower address: the files placed first in their order, the rest at
    // weight 0 in xorriso's own order, those placed last below them.
    const int firstWeight = static_cast<int>(request.placement.first.size());
    for (int k = 0; k < firstWeight; ++k)
        command({"-find", request.placement.first[static_cast<size_t>(k)], "-exec", "sort_weight",
                 std::to_string(firstWeight - k), "--"});
    for (const std::string& path : request.placement.last)
        command({"-find", path, "-exec", "sort_weight", "-1", "--"});
    // Writes and ends, without loading the new image back as -commit would.
    command({"-end"});
    return args;
}

std::string AutorunInf(std::string_view label)
{
    std::string path(kWindowsBrowser);
    std::replace(path.begin(), path.end(), '/', '\\');
    const std::string text = "[autorun]\r\nopen=" + path + "\r\nicon=" + path + ",0\r\nlabel=" +
                             std::string(label) +
                             "\r\naction=Открыть каталог диска\r\n";
    std::string out = "\xFF\xFE";
    const auto unit = [&out](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    for (size_t i = 0; i < text.size();) {
        const size_t n = catalogue::Utf8SequenceLength(text, i);
        const char32_t c = n ? catalogue::Utf8CodePoint(text, i, n) : U'\uFFFD';
        i += n ? n : 1;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

} // namespace tools
