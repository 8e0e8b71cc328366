#pragma once
// The disc's catalogue: the nineteen category tables built from the five content files, the
// menu lines and the two about texts. Free of any user interface, so the window and the
// checker load it the same way.

#include "catalogue/categories.h"
#include "catalogue/collation.h"
#include "catalogue/contentrecord.h"
#include "catalogue/textdecoding.h"

#include <array>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

class Disc;

// A catalogue file that could not be read. what() is the message the user sees ("File not
// found" for a missing file); path() names the file for tools that want it.
class CatalogueError : public std::runtime_error
{
public:
    enum class Cause {
        Unreadable, // missing, not a file, or failing to read
        Utf16,      // read, but UTF-16, which a catalogue file cannot be
    };
    CatalogueError(std::string message, std::string path, Cause cause = Cause::Unreadable)
        : std::runtime_error(std::move(message)), path_(std::move(path)), cause_(cause)
    {
    }
    const std::string& path() const { return path_; }
    Cause cause() const { return cause_; }

private:
    std::string path_;
    Cause cause_;
};

// The most a catalogue file may hold. A real catalogue is a few hundred kilobytes and the
// benchmarks' catalogue of a million lines 67 MB; a disc may carry a file of gigabytes (a DVD
// holds 4.7 GB), which would take that much memory to read.
inline constexpr std::size_t kMaxCatalogueFileBytes = std::size_t{256} << 20;

// The catalogue files, as the disc names them.
inline constexpr std::array<std::string_view, 5> kContentFiles = {
    ".\\DB\\dbsoft.mob", ".\\DB\\dbjava.mob", ".\\DB\\dbinstruktion.mob", ".\\DB\\dbMIDI.mob",
    ".\\DB\\dbArticles.mob"};
inline constexpr std::string_view kMenuFile = ".\\DB\\Menu.mob";
inline constexpr std::string_view kAboutManualFile = ".\\DB\\AboutManual.mob";
inline constexpr std::string_view kAboutMidiFile = ".\\DB\\AboutMIDI.mob";

// The eight catalogue files in the order they lie on a disc: by name, letter case ignored, as
// ISO 9660 sorts a folder's names and as mastering programs write the files' data; mkdisc lays
// them out so too. A load reads them in this order, one after another, so that a drive reads
// them in one forward pass instead of seeking between them.
inline constexpr std::array<std::string_view, 8> kCatalogueFilesOnDisc = {
    kAboutManualFile,    kAboutMidiFile,      ".\\DB\\dbArticles.mob", ".\\DB\\dbinstruktion.mob",
    ".\\DB\\dbjava.mob", ".\\DB\\dbMIDI.mob", ".\\DB\\dbsoft.mob",     kMenuFile};

// Where a line came from: the index into kContentFiles and its line number, both from 0 / 1.
struct LineOrigin
{
    int file = 0;
    int line = 0;
};

// The first half of a load: every line of the five content files, in reading order. The lines
// are views into the decoded files, which the catalogue keeps once the load is complete.
struct ContentPool
{
    std::vector<TextBuffer> texts;
    std::vector<std::string_view> lines; // UTF-8
    std::vector<LineOrigin> origins;
};

// What the second half of a load found, for the checker.
struct DistributionReport
{
    // A line left out because an earlier one compares equal: pool indices.
    struct Duplicate
    {
        size_t dropped;
        size_t kept;
    };
    std::vector<Duplicate> duplicates;
    // Lines (pool indices) that belong to no category, each with the reason.
    std::vector<std::pair<size_t, NoCategoryReason>> uncategorised;
};

// Reads one catalogue file (a Windows path under the root) and returns its lines as UTF-8.
// Throws CatalogueError, also for a file in UTF-16: its text is not read rather than shown
// as nonsense.
DecodedText ReadCatalogueText(Disc& disc, std::string_view path);
std::vector<std::string> ReadCatalogueFile(Disc& disc, std::string_view path);

// True when the folder is a disc's root: it holds the menu file, found as a load finds it.
// Anything that goes wrong on the way counts as no.
bool HoldsCatalogue(const std::filesystem::path& folder);

class Catalogue
{
public:
    // The collation follows the user's locale from the environment.
    explicit Catalogue(std::filesystem::path discRoot);
    Catalogue(std::filesystem::path discRoot, std::unique_ptr<LineCollator> collator);
    // On a disc shared with others that ask about its files; each load clears its cache for all
    // of them.
    explicit Catalogue(std::shared_ptr<Disc> disc);
    Catalogue(std::shared_ptr<Disc> disc, std::unique_ptr<LineCollator> collator);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The whole load, as one activation of the window runs it. On an error the tables keep
    // what the previous complete load put there.
    void Load();

    // A load read and sorted apart from the tables in use, so that it can run on another thread
    // while the window reads them: what it read, up to the first failure, and that failure.
    // Take() then puts in place what a Load() that failed there would have changed.
    struct Reading
    {
        struct Tables;
        std::optional<std::vector<std::string>> menu; // the menu file, when it was read
        std::optional<std::string> aboutManual;       // an about file's last line, when read
        std::optional<std::string> aboutMidi;         //   and not empty
        bool aboutFilesRead = false;                  // both about files were read
        std::shared_ptr<Tables> tables;               // set when everything was read and sorted
        std::exception_ptr error;                     // the first failure (a CatalogueError)
    };
    // Safe beside readers of this catalogue on another thread; two at once take turns.
    Reading ReadApart();
    void Take(Reading&& reading);

    // The load in its halves, with the menu and about files between them, so that a caller
    // can show the section captions before the content is sorted.
    ContentPool ReadContentFiles();
    void ReadMenuAndAboutFiles();
    DistributionReport SortAndDistribute(ContentPool pool);

    // Items are numbered from 1; entries past a category's count, and categories outside
    // 1..19, read as empty texts. The texts stay valid until the next complete load.
    int CategoryItemCount(int category) const;
    std::string_view CategoryTitles(int category, int item) const;
    std::string_view CategoryFolders(int category, int item) const;
    std::string_view CategoryDescriptions(int category, int item) const;
    LineOrigin CategoryItemOrigin(int category, int item) const;

    // Menu lines are numbered from 1; there are at least 100, more when the file has more.
    const std::string& MenuLines(int line) const;
    int MenuLineCount() const { return static_cast<int>(menuLines_.size()); }

    const std::string& AboutManualText() const { return aboutManualText_; }
    const std::string& AboutMidiText() const { return aboutMidiText_; }

private:
    struct Item
    {
        std::string_view title, folder, description;
        LineOrigin origin;
    };
    using Category = std::vector<Item>;
    const Item* ItemAt(int category, int item) const;
    // The pool of the five content files' texts, in their order.
    static ContentPool PoolOf(std::array<DecodedText, kContentFiles.size()>& texts);
    // Sorts and distributes the pool into `fresh`, and hands its texts to `texts`.
    DistributionReport Distribute(ContentPool pool, std::array<Category, kCategoryCount>& fresh,
                                  std::vector<TextBuffer>& texts) const;

    std::shared_ptr<Disc> disc_;
    std::unique_ptr<LineCollator> collator_;
    std::mutex readingMutex_; // one ReadApart() at a time: the collator serves one
    std::vector<TextBuffer> texts_; // what the items' texts point into
    std::array<Category, kCategoryCount> categories_;
    std::vector<std::string> menuLines_;
    std::string aboutManualText_;
    std::string aboutMidiText_;
};

} // namespace catalogue
