/*
 * Checks a disc folder the way the browser would read it and returns diagnostics, each tied to an
 * entry of the kRules table that gives its name and severity, then formats them as text lines or
 * as a SARIF log. Checker reads autorun.inf, then each catalogue file on its own, and only when
 * every content file was read loads the content through the same Catalogue and collator the
 * browser uses, to check lines, items, their paths and pictures. It keeps three lists: file-level
 * findings in the order found, line findings sorted by content file and line, and picture
 * findings; Run joins them in that order. Pictures are judged by a PictureCheck passed in, and
 * each distinct file is judged once.
 */
#include "tools/discchecker.h"

#include "catalogue/catalogue.h"
#include "catalogue/categories.h"
#include "catalogue/disc.h"
#include "catalogue/discpath.h"
#include "catalogue/menu.h"
#include "catalogue/textdecoding.h"
#include "platform/jpegdecoder.h"
#include "tools/slotfont.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace tools {

namespace {

using catalogue::Catalogue;
using catalogue::DiscPathStatus;
using catalogue::NoCategoryReason;

// What readers of the original format kept; more is read here, but a disc may meet them.
constexpr size_t kOldLineLimit = 1000;
// Compared with each content line's field count, whether or not the line is listed.
constexpr size_t kOldFieldLimit = 18;
// Per category: compared with CategoryItemCount, and the first item past it is where the warning
// points.
constexpr int kOldItemLimit = 500;
constexpr size_t kOldMenuLimit = 100;
// Code, title, folder, description.
constexpr int kLineFields = 4;

// The start of a long text, cut at a character's boundary, for a message.
std::string Shortened(std::string_view s)
{
    // Counted in bytes, not characters.
    constexpr size_t kShown = 40;
    if (s.size() <= kShown) return std::string(s);
    size_t end = kShown;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a character's
    // first byte. For a two-byte letter at bytes 39 and 40, s[40] is a continuation byte, so end
    // becomes 39 and bytes 0 to 38 are kept, dropping the half letter.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return std::string(s.substr(0, end)) + "...";
}

// Every rule a diagnostic can name: MakeDiagnostic throws for a name not listed here, -Wno-
// accepts only names listed here, and SarifLog writes the rules in this order and gives each
// result its rule's position in this vector as ruleIndex, so the order is part of the SARIF
// output.
const std::vector<Rule> kRules = {
    {"unreadable-file", Severity::Error,
     "A catalogue file is missing or cannot be read, so the browser loads no catalogue."},
    {"utf-16", Severity::Error,
     "A catalogue file is in UTF-16, which the browser does not read: it must be saved as "
     "Windows-1251 or UTF-8."},
    {"ctrl-z", Severity::Error,
     "A Ctrl-Z byte (0x1A) ends a catalogue file early: the lines after it are never read."},
    {"leaves-disc", Severity::Error,
     "An item's folder entry or one of its files leads off the disc, so it is never opened."},
    {"control-character", Severity::Error,
     "An item's folder entry holds a control character and names no file."},
    {"missing-folder", Severity::Error, "An item's folder is missing."},
    {"bad-picture", Severity::Error,
     "A picture is no JPEG picture the browser can decode, or too large to decode."},
    {"autorun-missing", Severity::Error,
     "The disc's autorun.inf names a program or icon that is not on the disc, so Windows "
     "starts nothing."},
    {"letter-case", Severity::Warning, "A file or folder is found only under another letter case."},
    {"koi8-r", Severity::Warning,
     "A catalogue file reads as KOI8-R, which the browser shows as nonsense."},
    {"no-category", Severity::Warning, "A line belongs to no category and is not listed."},
    {"duplicate-line", Severity::Warning,
     "A line is dropped as the same as an earlier one, letter case ignored."},
    {"duplicate-title", Severity::Warning,
     "Two items of one category have the same title, so the list shows two rows alike."},
    {"empty-title", Severity::Warning, "An item's title is empty: the list shows a blank row."},
    {"extra-field", Severity::Warning,
     "A line has more \"@\" fields than the format's four, so its description is cut."},
    {"title-too-wide", Severity::Warning,
     "A title is wider than the list has room for at the window's font, so it is cut."},
    {"empty-folder", Severity::Warning,
     "An item's folder entry is empty, so opening it opens the category's whole folder."},
    {"missing-preview", Severity::Warning, "An item's preview picture is missing."},
    {"missing-full-size", Severity::Warning, "An item's full-size picture is missing."},
    {"not-a-file", Severity::Warning, "A folder or other non-file stands where a picture should."},
    {"damaged-picture", Severity::Warning,
     "A picture decodes with damage, which the browser shows in grey."},
    {"missing-caption", Severity::Warning, "The menu file lacks captions the window shows."},
    {"empty-about", Severity::Warning, "An about text is empty."},
    {"about-lines", Severity::Warning,
     "An about file has more than one line, of which only the last is shown."},
    {"old-limit", Severity::Warning,
     "More lines, fields, items or menu lines than older readers of the format keep."},
    {"long-name", Severity::Warning, "A name is longer than a Joliet name holds."},
    {"case-clash", Severity::Warning, "Two names in one folder differ only in letter case."},
    {"replaced", Severity::Warning, "An entry of the disc is replaced by the browser's own."},
};

// A URI path for a relative or absolute file path: every byte but the unreserved ones and the
// separators percent-encoded, so that spaces, Cyrillic and "#" survive.
std::string UriPath(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri;
    // Each byte is judged alone, so a two-byte Cyrillic letter becomes two %XX escapes; "/" stays
    // plain so that the path keeps its structure. "a b#" becomes "a%20b%23".
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            // High nibble, then low nibble, in capitals: byte 0xD0 gives "%D0".
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// Wraps in single quotes for messages; quotes inside are left as they are.
std::string Quoted(std::string_view s)
{
    std::string q;
    q.reserve(s.size() + 2);
    q.append(1, '\'').append(s).append(1, '\'');
    return q;
}

// What stands at a path where a file should be, in words for the author.
std::string WhatItIs(const catalogue::ResolvedDiscPath& r)
{
    // A folder is known from the resolved result; for anything else symlink_status looks at the
    // entry itself, so a link is named as a link and not by what it points to. When the status
    // cannot be read, the error_code form returns a type the switch does not list, and the default
    // text is used.
    if (r.kind == catalogue::DiscEntryKind::Folder) return "a folder";
    std::error_code ec;
    switch (std::filesystem::symlink_status(r.path, ec).type()) {
    case std::filesystem::file_type::fifo:
        return "a named pipe (FIFO)";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
        return "a device";
    case std::filesystem::file_type::socket:
        return "a socket";
    case std::filesystem::file_type::symlink:
        return "a link that leads nowhere readable";
    default:
        return "something other than a file";
    }
}

} // namespace

// A linear search over kRules. The pointer it returns stays valid because kRules is a const vector
// that never changes, and SarifLog turns it into an index by subtracting kRules.data().
const Rule* FindRule(std::string_view name)
{
    for (const Rule& r : kRules)
        if (r.name == name) return &r;
    return nullptr;
}

// The severity comes from the rule table, never from the caller, so a rule's severity is the same
// wherever it is reported. An unknown rule name is a programming error and throws
// std::logic_error.
Diagnostic MakeDiagnostic(std::string path, int line, std::string_view rule, std::string message)
{
    const Rule* r = FindRule(rule);
    if (!r) throw std::logic_error("no rule named " + std::string(rule));
    return {std::move(path), line, r->severity, std::move(message), r->name};
}

namespace {

// An autorun.inf is a few lines; anything far larger is not one.
constexpr std::size_t kAutorunInfBytes = 64 * 1024;

// The text of an autorun.inf as UTF-8: Windows reads it as UTF-16 when it starts with that
// byte-order mark, else in the system's code page, which for the discs this program is made
// for is Windows-1251, as the catalogue's.
std::string AutorunText(std::string_view bytes)
{
    // FF FE opens a little-endian UTF-16 text. The two marker bytes are skipped and each following
    // pair makes one code unit; a final odd byte is ignored because the loop needs two bytes.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            char32_t c = static_cast<unsigned char>(bytes[i]) |
                         static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
            // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000
            // + (0x3D << 10) + 0x200 = 0x1F600, and the low unit is consumed by the extra i += 2.
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
                const char32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                                     static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 3]))
                                         << 8;
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            // Any surrogate left unpaired becomes U+FFFD, so that the UTF-8 built below stays well
            // formed.
            if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
            // Standard UTF-8 encoding by range: U+0416 is below 0x800, so it gives 0xC0 | 0x10 =
            // 0xD0 and then 0x80 | 0x16 = 0x96.
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    // Without the marker the text is decoded as the catalogue files are, and the lines are joined
    // again with "\n" for SplitLines to split.
    std::string joined;
    for (const std::string& line : catalogue::DecodeCatalogueLines(bytes))
        joined += line + "\n";
    return joined;
}

// Splits at "\n" and strips one "\r" so that CRLF files read the same: "a\r\nb\n" gives "a" and
// "b". A final line end adds no empty line, since the loop stops once the text is used up; an
// empty text gives no lines.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Only spaces and tabs are trimmed, as in autorun.inf lines.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquoted(std::string_view s)
{
    // Only a value quoted at both ends loses its quotes; a lone '"' has size 1 and stays.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// The program of a command line: the quoted name, or the name up to the first space.
std::string_view FirstWord(std::string_view command)
{
    // A quoted name runs to the closing quote, or to the end when there is none: "\"My App.exe\"
    // /x" gives My App.exe, and "setup.exe -q" gives setup.exe.
    if (command.starts_with('"')) {
        const size_t close = command.find('"', 1);
        return command.substr(1, close == std::string_view::npos ? command.npos : close - 1);
    }
    return command.substr(0, command.find_first_of(" \t"));
}

bool IsNumber(std::string_view s)
{
    // Digits with an optional leading minus: "-2" and "0" are numbers, while "" and "-" are not.
    if (s.starts_with('-')) s.remove_prefix(1);
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Used once per disc: constructed and Run by CheckDisc, with the diagnostic lists filling as the
// checks proceed.
class Checker
{
public:
    // Builds the disc view and a collator for the environment's locale, then hands both to the
    // private constructor, which keeps a raw pointer to the collator before the Catalogue takes
    // ownership of it.
    Checker(const std::filesystem::path& root, const PictureCheck& picture)
        : Checker(std::make_shared<catalogue::FolderDisc>(root),
                  std::make_unique<catalogue::LineCollator>(
                      catalogue::LineCollator::LocaleFromEnvironment()),
                  picture)
    {
    }

    std::vector<Diagnostic> Run()
    {
        // The content is loaded and checked only when every content file could be read, since
        // CheckContent loads through the catalogue; problems with the menu and about files do not
        // stop it.
        CheckAutorunInf();
        const bool contentRead = CheckCatalogueFiles();
        if (contentRead) CheckContent();
        // Only the line findings are sorted, by (content file, line); stable_sort keeps several
        // findings on one line in the order they were made. File findings stay in the order they
        // were found.
        std::stable_sort(lineDiagnostics_.begin(), lineDiagnostics_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Diagnostic> all = std::move(fileDiagnostics_);
        for (auto& [order, d] : lineDiagnostics_)
            all.push_back(std::move(d));
        for (auto& d : pictureDiagnostics_)
            all.push_back(std::move(d));
        return all;
    }

private:
    // The titles are compared with the collator the catalogue sorts with.
    Checker(std::shared_ptr<catalogue::FolderDisc> disc,
            std::unique_ptr<catalogue::LineCollator> collator, const PictureCheck& picture)
        : disc_(std::move(disc)), collator_(collator.get()), catalogue_(disc_, std::move(collator)),
          picture_(picture)
    {
    }

    using Order = std::pair<int, int>; // content file, line

    // A category's titles, each with where it was first listed; equal as the list's order has
    // it, letter case ignored.
    struct TitleOrder
    {
        const catalogue::LineCollator* collator;
        // The map needs a strict ordering, so titles for which the collator returns 0 count as one
        // key; as the comment above says, that comparison ignores letter case.
        bool operator()(std::string_view a, std::string_view b) const
        {
            return collator->Compare(a, b) < 0;
        }
    };
    using TitleMap = std::map<std::string_view, catalogue::LineOrigin, TitleOrder>;

    // The path shown for a content file, stored by Read in CheckCatalogueFiles; LineOrigin::file
    // indexes it.
    std::string ContentPath(int file) const { return contentPaths_[static_cast<size_t>(file)]; }

    // Records the (file, line) pair as the sort key that Run orders line findings by.
    void AtLine(catalogue::LineOrigin at, std::string_view rule, std::string message)
    {
        lineDiagnostics_.push_back(
            {{at.file, at.line},
             MakeDiagnostic(ContentPath(at.file), at.line, rule, std::move(message))});
    }
    void AtFile(std::string path, int line, std::string_view rule, std::string message)
    {
        fileDiagnostics_.push_back(MakeDiagnostic(std::move(path), line, rule, std::move(message)));
    }

    // Windows' AutoPlay runs the program that autorun.inf at the disc's root names (open= or
    // shellexecute=, in an [autorun] section, the one for this processor included) and shows the
    // icon that icon= names: a name that is not on the disc leaves the disc dead on Windows.
    // Names are relative to the disc's root, with backslashes, in any letter case, as Windows
    // reads them.
    void CheckAutorunInf()
    {
        // Names are resolved as Windows paths from the disc's root; a disc without autorun.inf, or
        // one whose name resolves off the disc, is not checked at all.
        const auto inf = disc_->Resolve(".\\autorun.inf");
        if (inf.status != DiscPathStatus::Found && inf.status != DiscPathStatus::FoundOtherCase)
            return;
        std::string text;
        try {
            // The read is capped at kAutorunInfBytes; a read failure is reported under
            // autorun-missing with no line.
            text = AutorunText(disc_->Read(inf, kAutorunInfBytes).View());
        } catch (const catalogue::FileReadError& e) {
            AtFile(inf.relative, 0, "autorun-missing",
                   std::string("Windows cannot read it: ") + e.what());
            return;
        }
        // Keys count only inside [autorun] or [autorun.<something>] sections; any other section
        // header switches counting off again.
        bool inAutorun = false;
        int number = 0;
        for (std::string_view line : SplitLines(text)) {
            // Every line is counted, blank lines and headers included, so that the number is the
            // line of the text as split.
            ++number;
            line = Trimmed(line);
            if (line.starts_with('[')) {
                const std::string section = catalogue::FoldCase(line);
                inAutorun = section == "[autorun]" || section.starts_with("[autorun.");
                continue;
            }
            const size_t equals = line.find('=');
            if (!inAutorun || equals == std::string_view::npos) continue;
            // The key is trimmed and case-folded before being matched against lower-case names, so
            // " Open =x" matches "open".
            const std::string key = catalogue::FoldCase(Trimmed(line.substr(0, equals)));
            std::string_view value = Trimmed(line.substr(equals + 1));
            if (key == "open" || key == "shellexecute") {
                // Only the program is checked; its arguments are dropped.
                value = FirstWord(value);
            } else if (key == "icon") {
                // "file,index": the index of the icon in the file.
                if (const size_t comma = value.rfind(','); comma != std::string_view::npos &&
                                                           IsNumber(Trimmed(value.substr(comma + 1))))
                    value = Trimmed(value.substr(0, comma));
                // "\"app.ico\",0" loses its numeric index first, giving "\"app.ico\"", and then
                // its quotes, giving app.ico. A comma followed by something other than a number
                // stays part of the name.
                value = Unquoted(value);
            } else {
                continue;
            }
            // An empty value names nothing to look for.
            if (value.empty()) continue;
            std::string windowsPath(value);
            // Every name is brought to the ".\\" form Resolve takes: "setup.exe" becomes
            // ".\\setup.exe", "\\bin\\a.exe" becomes ".\\bin\\a.exe", and ".\\x" is left as it is.
            if (!windowsPath.starts_with(".\\") && !windowsPath.starts_with('\\'))
                windowsPath = ".\\" + windowsPath;
            else if (windowsPath.starts_with('\\'))
                windowsPath = "." + windowsPath;
            const auto target = disc_->Resolve(windowsPath);
            if (target.status == DiscPathStatus::Found ||
                target.status == DiscPathStatus::FoundOtherCase) {
                // A name found only in another letter case passes without a word, since Windows
                // ignores case here; what stands there must still be a file.
                if (target.kind != catalogue::DiscEntryKind::File)
                    AtFile(inf.relative, number, "autorun-missing",
                           key + "= names " + Quoted(value) + ", which is " + WhatItIs(target) +
                               ", not a file: Windows starts nothing");
                continue;
            }
            // Reached for a name that is missing or leads off the disc; only the wording differs
            // between the two.
            AtFile(inf.relative, number, "autorun-missing",
                   key + "= names " + Quoted(value) +
                       (target.status == DiscPathStatus::OutsideDisc
                            ? ", which lies off the disc"
                            : ", which is not on the disc") +
                       ": Windows starts nothing");
        }
    }

    // Reads one catalogue file for the file-level checks; nothing when it cannot be read.
    std::optional<std::vector<std::string>> Read(std::string_view windowsPath, std::string& shown)
    {
        // The path shown is the expected name when nothing is there, and the name actually found
        // otherwise; the letter-case warning is filed under the expected name.
        const auto r = disc_->Resolve(windowsPath);
        shown =
            r.status == DiscPathStatus::Missing ? catalogue::DisplayPath(windowsPath) : r.relative;
        if (r.status == DiscPathStatus::FoundOtherCase)
            AtFile(catalogue::DisplayPath(windowsPath), 0, "letter-case",
                   "found only as " + Quoted(r.relative) +
                       ": the name differs in letter case, which a case-sensitive system may "
                       "not forgive");
        try {
            // The text is read and decoded by its Windows path as the browser reads it; the
            // Resolve above serves only the shown path and the letter-case check.
            const catalogue::DecodedText text = catalogue::ReadCatalogueText(*disc_, windowsPath);
            // A Ctrl-Z byte (0x1A) ends a catalogue file for the browser, as it did for the
            // programs that wrote such files; one left in the middle drops every line after it.
            if (text.cutAtLine > 0)
                AtFile(shown, text.cutAtLine, "ctrl-z",
                       "a Ctrl-Z byte (0x1A) ends the text here for the browser; the " +
                           std::to_string(text.linesCut) + " line(s) after it are never read");
            // The KOI8-R test runs only on a text decoded as Windows-1251; a UTF-8 text is not
            // tested.
            if (text.encoding == catalogue::TextEncoding::Windows1251 &&
                catalogue::ReadsAsKoi8r(text.text.View()))
                AtFile(shown, 0, "koi8-r",
                       "the text reads as KOI8-R, not as Windows-1251, so the browser shows its "
                       "Russian as nonsense; save it as Windows-1251 or UTF-8");
            // The lines are returned as strings of their own, independent of `text`, which ends
            // here.
            return std::vector<std::string>(text.lines.begin(), text.lines.end());
        } catch (const catalogue::CatalogueError& e) {
            // UTF-16 gets a rule of its own; any other catalogue error is reported as
            // unreadable-file with its message.
            if (e.cause() == catalogue::CatalogueError::Cause::Utf16)
                AtFile(shown, 0, "utf-16",
                       "the file is in UTF-16, which the browser does not read (it loads no "
                       "catalogue); save it as Windows-1251 or UTF-8");
            else
                AtFile(shown, 0, "unreadable-file", e.what());
            return std::nullopt;
        }
    }

    bool CheckCatalogueFiles()
    {
        // One unreadable content file clears this flag, but the remaining files are still read so
        // that all their problems are reported.
        bool contentRead = true;
        size_t total = 0;
        for (size_t f = 0; f < catalogue::kContentFiles.size(); ++f) {
            // Also fills contentPaths_[f], which every later line finding uses for its path.
            const auto lines = Read(catalogue::kContentFiles[f], contentPaths_[f]);
            if (!lines) {
                contentRead = false;
                continue;
            }
            if (total <= kOldLineLimit && total + lines->size() > kOldLineLimit)
                AtLine({static_cast<int>(f), static_cast<int>(kOldLineLimit - total + 1)},
                       "old-limit",
                       "content line " + std::to_string(kOldLineLimit + 1) +
                           " of the five files: older readers keep only the first " +
                           std::to_string(kOldLineLimit));
            total += lines->size();
        }

        std::string menuPath;
        // The menu and about files are checked only when they can be read; Read has already
        // reported why one could not be.
        if (const auto menu = Read(catalogue::kMenuFile, menuPath)) CheckMenu(*menu, menuPath);
        for (auto file : {catalogue::kAboutManualFile, catalogue::kAboutMidiFile}) {
            std::string shown;
            if (const auto about = Read(file, shown)) CheckAbout(*about, shown);
        }
        return contentRead;
    }

    void CheckMenu(const std::vector<std::string>& menu, const std::string& path)
    {
        const int have = static_cast<int>(menu.size());
        for (int section = 1; section <= catalogue::menu::kSectionCount; ++section) {
            const auto& b = catalogue::menu::SectionAt(section);
            // What the window shows: a caption read and emptied again is never seen.
            const int last = b.firstSubItemLine + b.captionsShown - 1;
            // A file long enough for this section has nothing missing there.
            if (have >= last) continue;
            const int from = std::max(have + 1, b.captionLine);
            const std::string lines =
                from == last ? "line " + std::to_string(last)
                             : "lines " + std::to_string(from) + " to " + std::to_string(last);
            const std::string what = (from == b.captionLine ? "the caption and sub-item captions"
                                                            : "sub-item captions") +
                                     std::string(" of section ") + std::to_string(section);
            AtFile(path, 0, "missing-caption",
                   lines + " (" + what + ") missing: the file has " + std::to_string(have) +
                       " lines, so the window shows empty captions there");
        }
        if (menu.size() > kOldMenuLimit)
            AtFile(path, static_cast<int>(kOldMenuLimit) + 1, "old-limit",
                   "older readers keep only the first " + std::to_string(kOldMenuLimit) +
                       " menu lines");
    }

    void CheckAbout(const std::vector<std::string>& about, const std::string& path)
    {
        // An empty file gets only this finding.
        if (about.empty()) {
            AtFile(path, 0, "empty-about", "the file is empty, so the about text stays empty");
            return;
        }
        const int last = static_cast<int>(about.size());
        // Only one of the two findings is made: an empty last line, as a file ending in two line
        // ends gives, leaves the text empty; otherwise a file of several lines shows only its
        // last.
        if (about.back().empty())
            AtFile(path, last, "empty-about",
                   "the last line is empty, and the about text is the file's last line, so the "
                   "window shows an empty text (end the text with one line end, not two)");
        else if (about.size() > 1)
            AtFile(path, 1, "about-lines",
                   "the file has " + std::to_string(about.size()) +
                       " lines; only the last one is shown");
    }

    void CheckContent()
    {
        // Runs the catalogue's own load steps one by one so that the pool's lines and the sort
        // report can be inspected between them.
        catalogue::ContentPool pool = catalogue_.ReadContentFiles();
        try {
            catalogue_.ReadMenuAndAboutFiles();
        } catch (const catalogue::CatalogueError&) {
            // Already reported; the items can still be checked.
        }
        // Views into the files, which the catalogue keeps once the load takes the pool.
        const std::vector<std::string_view> lines = pool.lines;
        // The indices in the sort report (kept, dropped, uncategorised) are positions in these
        // copied vectors, taken before the pool is moved into SortAndDistribute.
        const std::vector<catalogue::LineOrigin> origins = pool.origins;
        const auto report = catalogue_.SortAndDistribute(std::move(pool));

        // Lines dropped as duplicates are marked so that extra-field is not reported on top of
        // duplicate-line for them.
        std::vector<bool> dropped(lines.size(), false);
        for (const auto& d : report.duplicates)
            dropped[d.dropped] = true;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto record = catalogue::ContentRecord::Split(lines[i]);
            // Only listed lines, meaning categorised and not dropped, can lose part of their
            // description to a fifth field.
            if (record.fieldCount > kLineFields && record.Category() != 0 && !dropped[i]) {
                // Field 5 begins after the "@" that ends the description. Separators alone at
                // the end of the line lose nothing.
                const size_t cut = static_cast<size_t>(record.description.data() +
                                                       record.description.size() - lines[i].data());
                const std::string_view lost = lines[i].substr(cut + 1);
                if (lost.find_first_not_of('@') != std::string_view::npos)
                    AtLine(origins[i], "extra-field",
                           "the line has " + std::to_string(record.fieldCount) +
                               " fields where the format has " + std::to_string(kLineFields) +
                               " (code, title, folder, description): the description ends at the "
                               "next \"@\", and " +
                               Quoted(Shortened(lost)) + " is never shown");
            }
            // Checked on every line, listed or not.
            if (record.fieldCount > kOldFieldLimit)
                AtLine(origins[i], "old-limit",
                       std::to_string(record.fieldCount) + " fields: older readers keep only " +
                           std::to_string(kOldFieldLimit));
        }
        // Each line the catalogue could not place is explained by the reason the catalogue gives.
        for (auto [index, reason] : report.uncategorised)
            AtLine(origins[index], "no-category", NoCategoryMessage(lines[index], reason));
        for (const auto& d : report.duplicates) {
            if (catalogue::ContentRecord::Split(lines[d.dropped]).Category() == 0) continue;
            const auto kept = origins[d.kept];
            const std::string where = Where(kept);
            AtLine(origins[d.dropped], "duplicate-line",
                   lines[d.dropped] == lines[d.kept]
                       ? "dropped: the same line as " + where + ", which is kept"
                       : "dropped as a duplicate of " + where +
                             ", which is kept (lines that differ only in letter case count as "
                             "the same)");
        }

        for (int c = 1; c <= catalogue::kCategoryCount; ++c) {
            const int n = catalogue_.CategoryItemCount(c);
            // Points at item 501 in the list's sorted order, the first one older readers drop.
            if (n > kOldItemLimit)
                AtLine(catalogue_.CategoryItemOrigin(c, kOldItemLimit + 1), "old-limit",
                       "category " + std::to_string(c) + " has " + std::to_string(n) +
                           " items: older readers keep only the first " +
                           std::to_string(kOldItemLimit));
            // A fresh map for each category, so equal titles are reported only within one
            // category.
            TitleMap titles(TitleOrder{collator_});
            for (int i = 1; i <= n; ++i)
                CheckItem(c, i, titles);
        }
    }

    static std::string NoCategoryMessage(std::string_view line, NoCategoryReason reason)
    {
        // The code is taken from the line again for the message; UnknownCode and None leave the
        // switch and get the generic message after it.
        const std::string_view code = catalogue::ContentRecord::Split(line).code;
        const std::string head = "not listed: ";
        switch (reason) {
        case NoCategoryReason::EmptyCode:
            return line.empty() ? head + "the line is empty"
                                : head + "the category code (the first field) is empty";
        case NoCategoryReason::LowerCase:
            return head + "the category code " + Quoted(code) +
                   " is a lower-case letter; codes are capitals, compared exactly";
        case NoCategoryReason::LetterJ:
            return head + "'J' is no category code: the letters run from A to I, then K";
        case NoCategoryReason::SpaceBesideCode:
            return head + "a space beside the category code in " + Quoted(code);
        case NoCategoryReason::TooLong:
            return head + "the category code " + Quoted(code) +
                   " has more than one character (is an \"@\" missing after it?)";
        case NoCategoryReason::UnknownCode:
        case NoCategoryReason::None:
            break;
        }
        return head + Quoted(code) + " is no category code (the codes are 1 to 9, A to I and K)";
    }

    void CheckItem(int c, int i, TitleMap& titles)
    {
        // The title is checked first, whatever the folder entry holds; a folder entry that leaves
        // the disc or holds a control character then ends the item's checks.
        const std::string_view folder = catalogue_.CategoryFolders(c, i);
        const auto at = catalogue_.CategoryItemOrigin(c, i);
        const auto& rules = catalogue::PathsOfCategory(c);
        CheckTitle(c, i, at, titles);

        if (catalogue::LeavesDisc(folder)) {
            AtLine(at, "leaves-disc",
                   "the folder entry " + Quoted(folder) +
                       " leaves the disc (an absolute path, a drive letter or a \"..\" step); "
                       "the item is never opened");
            return;
        }
        if (const auto k = catalogue::ControlCharacterIn(folder); k != std::string_view::npos) {
            char byte[8];
            // The offending byte in hex, such as "0x09" for a tab, shown after the part of the
            // entry before it.
            std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned char>(folder[k]));
            AtLine(at, "control-character",
                   "the folder entry holds a control character (byte " + std::string(byte) +
                       " after " + Quoted(folder.substr(0, k)) +
                       ") and names no file; the item is never opened");
            return;
        }
        if (folder.empty())
            AtLine(at, "empty-folder",
                   "the folder entry is empty: opening the item opens the whole folder " +
                       Quoted(catalogue::DisplayPath(rules.itemBase)));

        // A file standing where the folder should be is not reported, because CheckPath skips the
        // kind test for "folder"; an empty whenMissing would silence a missing path.
        CheckPath(at, catalogue::OpenTarget(c, folder), "folder", "missing-folder", "");
        // Listed only as the wide list, an item's pictures are not missed: the preview frame is
        // hidden there (a preview found is drawn over the list).
        const bool showsPictures = catalogue::menu::ListedWithDetails(c);
        const auto preview = CheckPath(at, catalogue::PreviewPath(c, folder), "preview picture",
                                       showsPictures ? "missing-preview" : "", "");
        if (preview) CheckPictureFile(*preview);
        // The category looks for full-size pictures under another base than its items; the hint
        // added to the missing message says where.
        const bool dataOnly = rules.fullBase != rules.itemBase;
        const auto full =
            CheckPath(at, catalogue::FullPicturePath(c, folder), "full-size picture",
                      showsPictures ? "missing-full-size" : "",
                      dataOnly ? " (this category looks for it directly under Data, not under " +
                                     Quoted(catalogue::DisplayPath(rules.itemBase)) + ")"
                               : "");
        if (full) CheckPictureFile(*full);
    }

    // What the list shows of an item's title: blank, or alike to an earlier one of the
    // category's `titles`.
    void CheckTitle(int c, int i, catalogue::LineOrigin at, TitleMap& titles)
    {
        // An empty title ends here, so blank titles get no width check and are never reported as
        // duplicates of one another.
        const std::string_view title = catalogue_.CategoryTitles(c, i);
        if (title.empty()) {
            AtLine(at, "empty-title",
                   "the title is empty: the list shows a blank row, which can still be "
                   "selected and opened");
            return;
        }
        CheckTitleWidth(c, title, at);
        // try_emplace keeps the first title's origin, so every later equal title points back at
        // the first one listed.
        const auto [first, fresh] = titles.try_emplace(title, at);
        if (!fresh)
            AtLine(at, "duplicate-title",
                   "the title " + Quoted(title) + " is also that of " + Where(first->second) +
                       ", in the same category (" + std::to_string(c) +
                       "): the list shows two rows alike");
    }

    // Beside the preview, the list's column ends at its frame, or at its scroll bar when the
    // category has more items than slots; a longer title runs on across them towards the
    // preview. Across the whole width, a slot cuts its text at its widest.
    void CheckTitleWidth(int c, std::string_view title, catalogue::LineOrigin at)
    {
        const auto width = slotfont::TextWidth(title);
        // The width is unknown when a character is not in the list's font.
        if (!width) return; // a character from another font: no width to go by
        const std::string wide =
            "the title is " + std::to_string(*width) + " pixels wide in the list's font, and ";
        if (!catalogue::menu::ListedWithDetails(c)) {
            // Listed without details, a slot cuts its text at kSlotMaxWidth whatever the
            // category's length.
            if (*width > slotfont::kSlotMaxWidth)
                AtLine(at, "title-too-wide",
                       wide + "a slot shows at most " + std::to_string(slotfont::kSlotMaxWidth) +
                           ": the rest is cut off");
            return;
        }
        // With more items than slots the scroll bar appears, and the room ends at the bar instead
        // of the list's frame; room is that right edge minus the slot's left edge.
        const bool scrolls = catalogue_.CategoryItemCount(c) > slotfont::kListSlots;
        const int room =
            (scrolls ? slotfont::kScrollBarLeft : slotfont::kListFrameRight) - slotfont::kSlotLeft;
        if (*width > room)
            AtLine(at, "title-too-wide",
                   wide + "the list has room for " + std::to_string(room) +
                       " beside the preview: it runs on across the " +
                       (scrolls ? "scroll bar" : "list's frame") + " towards the preview");
    }

    // A content line as "path:line" for messages that point elsewhere.
    std::string Where(catalogue::LineOrigin at) const
    {
        return ContentPath(at.file) + ":" + std::to_string(at.line);
    }

    // Reports what is wrong with the path; returns the file when there is one to look into.
    std::optional<catalogue::ResolvedDiscPath>
    CheckPath(catalogue::LineOrigin at, const std::string& windowsPath, const std::string& what,
              std::string_view whenMissing, const std::string& hint)
    {
        // A name found in another letter case is reported and then goes on to the kind test, so
        // one path can give two findings.
        const auto r = disc_->Resolve(windowsPath);
        const std::string shown = Quoted(catalogue::DisplayPath(windowsPath));
        switch (r.status) {
        case DiscPathStatus::Missing:
            // An empty whenMissing makes a missing path silent.
            if (!whenMissing.empty()) AtLine(at, whenMissing, "no " + what + " " + shown + hint);
            return std::nullopt;
        case DiscPathStatus::OutsideDisc:
            AtLine(at, "leaves-disc", "the " + what + " " + shown + " leads off the disc");
            return std::nullopt;
        case DiscPathStatus::FoundOtherCase:
            AtLine(at, "letter-case",
                   "the " + what + " " + shown + " exists only as " + Quoted(r.relative) +
                       " (the letter case differs)");
            break;
        case DiscPathStatus::Found:
            break;
        }
        // Folders are exempted by their `what`; for anything else a non-file is reported and
        // nothing is returned to decode.
        if (what != "folder" && r.kind != catalogue::DiscEntryKind::File) {
            AtLine(at, "not-a-file",
                   "the " + what + " " + shown + " is " + WhatItIs(r) + ", not a file");
            return std::nullopt;
        }
        return r;
    }

    void CheckPictureFile(const catalogue::ResolvedDiscPath& file)
    {
        // Keyed by the path found, so a picture shared by several items is decoded and reported
        // once.
        if (!checkedPictures_.insert(file.relative).second) return;
        // Read as the browser reads it: opened beneath the disc's folder, under its size cap.
        std::optional<PictureProblem> problem;
        try {
            // A read failure, such as a file over kMaxFileBytes, becomes an error, like a picture
            // that cannot be decoded.
            problem = picture_(disc_->Read(file, platform::kMaxFileBytes).Bytes());
        } catch (const catalogue::FileReadError& e) {
            problem = PictureProblem{Severity::Error, "not a readable picture file: " +
                                                          platform::PictureReadMessage(e)};
        }
        // The problem's severity picks the rule: errors are bad-picture, warnings damaged-picture.
        if (problem)
            pictureDiagnostics_.push_back(MakeDiagnostic(
                file.relative, 0,
                problem->severity == Severity::Error ? "bad-picture" : "damaged-picture",
                problem->message));
    }

    std::shared_ptr<catalogue::FolderDisc> disc_;
    // Points to the collator catalogue_ owns; it is taken before the collator is moved in and
    // lives as long as catalogue_.
    const catalogue::LineCollator* collator_; // the catalogue's
    // Initialised after disc_, which it shares, because members are initialised in declaration
    // order.
    Catalogue catalogue_;
    // A reference to the caller's check, which must outlive the Checker; CheckDisc's argument does
    // for the length of the call.
    const PictureCheck& picture_;
    // Indexed by content file number, filled while the files are read.
    std::array<std::string, 5> contentPaths_;
    std::vector<Diagnostic> fileDiagnostics_;
    std::vector<std::pair<Order, Diagnostic>> lineDiagnostics_;
    std::vector<Diagnostic> pictureDiagnostics_;
    // Paths of pictures already decoded.
    std::set<std::string> checkedPictures_;
};

} // namespace

// A Checker lives only for this call.
std::vector<Diagnostic> CheckDisc(const std::filesystem::path& root, const PictureCheck& picture)
{
    return Checker(root, picture).Run();
}

std::optional<PictureProblem> CheckPicture(std::span<const std::uint8_t> file)
{
    try {
        // The smallest scale still runs the whole entropy decoder, so damage shows. The decoder
        // holds the picture's full size to the cap before it decodes at any scale: one the
        // screenshot window would refuse is refused here too.
        const auto picture = platform::DecodeJpegScaled(file, 1, 1);
        // An empty damage text means the picture decoded with no damage, so there is nothing to
        // report.
        if (picture.damage.empty()) return std::nullopt;
        std::string message = "damaged JPEG picture data: " + picture.damage;
        // The first damage is named and the rest counted: three warnings give "(and 2 more)".
        if (picture.damageWarnings > 1)
            message += " (and " + std::to_string(picture.damageWarnings - 1) + " more)";
        return PictureProblem{Severity::Warning,
                              message + "; the browser shows it with what is lost in grey"};
    } catch (const std::exception& e) {
        return PictureProblem{Severity::Error,
                              std::string("not a decodable JPEG picture: ") + e.what()};
    }
}

std::string FormatDiagnostic(const Diagnostic& d)
{
    std::string s = d.path;
    if (d.line > 0) s.append(1, ':').append(std::to_string(d.line));
    s.append(d.severity == Severity::Error ? ": error: " : ": warning: ").append(d.message);
    if (!d.rule.empty()) s.append(" [").append(d.rule).append(1, ']');
    return s;
}

// Plural unless exactly one: "0 errors", "1 error", "2 warnings".
std::string CountOf(int n, std::string_view noun)
{
    std::string s = std::to_string(n);
    s.append(1, ' ').append(noun);
    if (n != 1) s.append(1, 's');
    return s;
}

DiagnosticTotals CountDiagnostics(const std::vector<Diagnostic>& diagnostics)
{
    DiagnosticTotals totals;
    for (const auto& d : diagnostics)
        (d.severity == Severity::Error ? totals.errors : totals.warnings)++;
    return totals;
}

DiagnosticTotals PrintReport(const std::vector<Diagnostic>& diagnostics, std::FILE* to)
{
    const DiagnosticTotals totals = CountDiagnostics(diagnostics);
    // The report is built in full, then written in one call and flushed.
    std::string out;
    for (const auto& d : diagnostics)
        out += FormatDiagnostic(d) + "\n";
    out += CountOf(totals.errors, "error") + ", " + CountOf(totals.warnings, "warning") + "\n";
    std::fwrite(out.data(), 1, out.size(), to);
    std::fflush(to);
    return totals;
}

void AppendJsonString(std::string& out, std::string_view s)
{
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // A valid UTF-8 sequence is copied whole; a byte that starts none (length 0) becomes
            // U+FFFD and only that byte is skipped, so the output is always valid JSON text.
            const size_t n = catalogue::Utf8SequenceLength(s, i);
            out += n == 0 ? std::string_view("\xEF\xBF\xBD") : s.substr(i, n);
            i += n == 0 ? 1 : n;
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// The rules are written in kRules order, so each result's ruleIndex is its rule's position; result
// paths are relative URIs resolved against the DISCROOT base.
std::string SarifLog(const std::vector<Diagnostic>& diagnostics, const std::filesystem::path& root)
{
    const auto level = [](Severity s) { return s == Severity::Error ? "error" : "warning"; };
    std::string out = "{\"$schema\":\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/"
                      "os/schemas/sarif-schema-2.1.0.json\",\"version\":\"2.1.0\",\"runs\":[{";
    out += "\"tool\":{\"driver\":{\"name\":\"disccheck\",\"version\":\"" DISCBROWSER_VERSION
           "\",\"rules\":[";
    for (size_t k = 0; k < kRules.size(); ++k) {
        if (k > 0) out += ',';
        out += "{\"id\":";
        AppendJsonString(out, kRules[k].name);
        out += ",\"shortDescription\":{\"text\":";
        AppendJsonString(out, kRules[k].summary);
        out += "},\"defaultConfiguration\":{\"level\":\"";
        out += level(kRules[k].severity);
        out += "\"}}";
    }
    out += "]}},";

    std::error_code ec;
    // UTF-8 with "/" on every system (on Windows from its UTF-16, never its code page).
    const std::u8string generic =
        std::filesystem::absolute(root, ec).lexically_normal().generic_u8string();
    std::string base(generic.begin(), generic.end());
    // The base must end in "/" so that relative result URIs resolve inside the folder.
    if (!base.ends_with('/')) base += '/';
    // A Windows path starts with its drive ("C:/disc/"), which a file URI keeps as it is
    // after a third slash: file:///C:/disc/.
    std::string uri = "file://";
    if (!base.starts_with('/')) {
        uri += '/';
        if (base.size() >= 2 && base[1] == ':') {
            uri += base.substr(0, 2);
            base.erase(0, 2);
        }
    }
    out += "\"originalUriBaseIds\":{\"DISCROOT\":{\"uri\":";
    AppendJsonString(out, uri + UriPath(base));
    out += "}},\"results\":[";
    for (size_t k = 0; k < diagnostics.size(); ++k) {
        const Diagnostic& d = diagnostics[k];
        if (k > 0) out += ',';
        out += "{\"ruleId\":";
        AppendJsonString(out, d.rule);
        // The pointer difference gives the rule's position in kRules; a rule not in the table gets
        // no index.
        if (const Rule* r = FindRule(d.rule))
            out += ",\"ruleIndex\":" + std::to_string(r - kRules.data());
        out += ",\"level\":\"";
        out += level(d.severity);
        out += "\",\"message\":{\"text\":";
        AppendJsonString(out, d.message);
        out += "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":";
        // The diagnostic's path is relative to the disc, so it is percent-encoded and marked as
        // relative to DISCROOT.
        AppendJsonString(out, UriPath(d.path));
        out += ",\"uriBaseId\":\"DISCROOT\"}";
        // Only findings tied to a line get a region.
        if (d.line > 0) out += ",\"region\":{\"startLine\":" + std::to_string(d.line) + "}";
        out += "}}]}";
    }
    out += "]}]}\n";
    return out;
}

} // namespace tools
