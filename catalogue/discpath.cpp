#include "catalogue/discpath.h"

#include "catalogue/nativefile.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <unicode/ucasemap.h>

namespace catalogue {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The steps of a Windows relative path, without "." and empty steps (Windows reads
// "a\\b" as "a\b", which is what an empty folder entry produces).
std::vector<std::string_view> Steps(std::string_view path)
{
    std::vector<std::string_view> steps;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        const auto step = path.substr(start, end - start);
        if (!step.empty() && step != ".") steps.push_back(step);
        start = end + 1;
    }
    return steps;
}

std::string AsciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Joined(const std::string& folder, std::string_view name)
{
    return folder.empty() ? std::string(name) : folder + '/' + std::string(name);
}

} // namespace

bool LeavesDisc(std::string_view windowsPath)
{
    if (windowsPath.empty()) return false;
    if (IsSeparator(windowsPath[0])) return true;
    if (windowsPath.size() >= 2 && windowsPath[1] == ':') return true;
    for (auto step : Steps(windowsPath))
        if (step == "..") return true;
    return false;
}

std::string DisplayPath(std::string_view windowsPath)
{
    if (LeavesDisc(windowsPath)) {
        std::string s(windowsPath);
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    }
    std::string out;
    for (auto step : Steps(windowsPath)) {
        if (!out.empty()) out += '/';
        out.append(step);
    }
    return out;
}

std::string FoldCase(std::string_view utf8)
{
    static UCaseMap* const map = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* m = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
        return U_SUCCESS(status) ? m : nullptr;
    }();
    if (!map) return AsciiLower(utf8);
    std::string out(utf8.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n =
            ucasemap_utf8FoldCase(map, out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                                  static_cast<int32_t>(utf8.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<size_t>(n), '\0');
            continue;
        }
        if (U_FAILURE(status)) break;
        out.resize(static_cast<size_t>(n));
        return out;
    }
    return AsciiLower(utf8);
}

std::size_t ControlCharacterIn(std::string_view windowsPath)
{
    for (std::size_t k = 0; k < windowsPath.size(); ++k) {
        const auto c = static_cast<unsigned char>(windowsPath[k]);
        if (c < 0x20 || c == 0x7f) return k;
    }
    return std::string_view::npos;
}

DiscPathResolver::DiscPathResolver(const fs::path& root, BeneathMethod method) : root_(root, method)
{
}

void DiscPathResolver::ClearCache()
{
    const std::lock_guard lock(mutex_);
    listings_.clear();
    found_.clear();
}

DiscPathResolver::Listing DiscPathResolver::ListingOf(const std::string& folder)
{
    {
        const std::lock_guard lock(mutex_);
        if (const auto it = listings_.find(folder); it != listings_.end()) return it->second;
    }
    // Listed outside the lock: on a slow drive a listing takes its time, and other paths are
    // looked for meanwhile. Listed only as the open beneath the root reaches it: a link on the
    // disc to a folder elsewhere is never listed.
    Listing listing;
    for (std::string& name : root_.List(folder).value_or(std::vector<std::string>()))
        listing.entries.emplace_back(FoldCase(name), std::move(name));
    // Listing order is the file system's; sort so that a name present in several letter
    // cases always resolves to the same one.
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    const std::lock_guard lock(mutex_);
    return listings_.try_emplace(folder, std::move(listing)).first->second;
}

ResolvedDiscPath DiscPathResolver::Look(std::string relative, bool otherCase) const
{
    ResolvedDiscPath result;
    const BeneathOpen opened = root_.Open(relative, OpenFor::Looking);
    // A disc folder deleted since holds nothing, whatever stands at its name now.
    const fs::path where = opened ? root_.Where() : fs::path();
    if (opened && !where.empty()) {
        // Where the system itself ignores letter case (Windows), the name as the disc spells it.
        if (std::string spelled = root_.SpelledOnDisc(opened.handle, relative);
            spelled != relative) {
            relative = std::move(spelled);
            otherCase = true;
        }
        result.status = otherCase ? DiscPathStatus::FoundOtherCase : DiscPathStatus::Found;
        result.kind = DiscRoot::KindOf(opened.handle);
        // The system's own separators, so that the desktop is handed a path it reads as one.
        result.path = relative.empty() ? where : (where / NativePath(relative)).make_preferred();
    } else {
        // A link that leads off the disc: what lies there is not ours.
        result.status = opened.offDisc ? DiscPathStatus::OutsideDisc : DiscPathStatus::Missing;
    }
    result.relative = std::move(relative);
    return result;
}

ResolvedDiscPath DiscPathResolver::Resolve(std::string_view windowsPath)
{
    // A path found before is asked of the disc again outside the lock, which the root's opens
    // do not need: the window's thread never waits on the preview thread's look at the disc.
    std::optional<Found> known;
    {
        const std::lock_guard lock(mutex_);
        if (const auto it = found_.find(windowsPath); it != found_.end()) known = it->second;
    }
    if (known) {
        ResolvedDiscPath again = Look(known->relative, known->otherCase);
        if (again.status != DiscPathStatus::Missing && again.status != DiscPathStatus::OutsideDisc)
            return again;
    }
    if (known) {
        // Gone since, or it now leads elsewhere: looked for afresh, maybe in other letter case.
        const std::lock_guard lock(mutex_);
        if (const auto it = found_.find(windowsPath); it != found_.end()) found_.erase(it);
    }
    // Searched outside the lock, so that several paths are looked for at once: on a slow
    // drive each step takes its time.
    ResolvedDiscPath result = Search(windowsPath);
    if (result.status == DiscPathStatus::Found || result.status == DiscPathStatus::FoundOtherCase) {
        const std::lock_guard lock(mutex_);
        found_.insert_or_assign(
            std::string(windowsPath),
            Found{result.relative, result.status == DiscPathStatus::FoundOtherCase});
    }
    return result;
}

ResolvedDiscPath DiscPathResolver::Search(std::string_view windowsPath)
{
    ResolvedDiscPath result;
    if (LeavesDisc(windowsPath)) {
        result.status = DiscPathStatus::OutsideDisc;
        result.relative = DisplayPath(windowsPath);
        return result;
    }
    if (ControlCharacterIn(windowsPath) != std::string_view::npos) {
        result.relative = DisplayPath(windowsPath);
        return result; // missing: no file is named so
    }

    // As written, in one open; most paths are.
    const std::string written = DisplayPath(windowsPath);
    result = Look(written, false);
    if (result.status != DiscPathStatus::Missing) return result;

    // Step by step, each missing name looked for in its folder's listing ignoring letter case.
    bool otherCase = false;
    std::string relative;
    for (const auto step : Steps(windowsPath)) {
        std::string next = Joined(relative, step);
        const BeneathOpen opened = root_.Open(next, OpenFor::Looking);
        if (opened.offDisc) {
            result.status = DiscPathStatus::OutsideDisc;
            result.relative = std::move(next);
            return result;
        }
        if (!opened) {
            const std::string folded = FoldCase(step);
            const Listing listing = ListingOf(relative);
            const auto& entries = listing.entries;
            const auto match = std::find_if(entries.begin(), entries.end(),
                                            [&](const auto& e) { return e.first == folded; });
            if (match == entries.end()) return result; // still the answer as written: missing
            next = Joined(relative, match->second);
            otherCase = true;
        }
        relative = std::move(next);
    }
    result = Look(std::move(relative), otherCase);
    // Named in other letter case, but gone or moved off the disc since the folder was listed.
    if (result.status == DiscPathStatus::Missing) result.relative = written;
    return result;
}

} // namespace catalogue
