#include "catalogue/catalogue.h"

#include "catalogue/disc.h"
#include "catalogue/textdecoding.h"
#include "catalogue/wholefile.h"

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace catalogue {

namespace {

// A catalogue file's bytes, or the CatalogueError that tells the user why they cannot be had.
TextBuffer ReadCatalogueBytes(Disc& disc, const ResolvedDiscPath& file)
{
    const std::string& shownPath = file.relative;
    try {
        return disc.Read(file, kMaxCatalogueFileBytes);
    } catch (const FileReadError& e) {
        switch (e.failure()) {
        case FileReadFailure::Missing:
            throw CatalogueError("File not found", shownPath);
        case FileReadFailure::AccessDenied:
            throw CatalogueError("Access denied", shownPath);
        case FileReadFailure::CannotOpen:
            throw CatalogueError(std::string("Cannot open the file: ") + std::strerror(e.error()),
                                 shownPath);
        case FileReadFailure::Folder:
            throw CatalogueError("Is a folder, not a file", shownPath);
        case FileReadFailure::CannotStat:
        case FileReadFailure::NotRegular:
            throw CatalogueError("Not a regular file", shownPath);
        case FileReadFailure::TooLarge:
            throw CatalogueError("The file is too large to read: a catalogue file may hold at "
                                 "most " +
                                     std::to_string(kMaxCatalogueFileBytes >> 20) + " MiB",
                                 shownPath);
        case FileReadFailure::ReadFailed:
            break;
        }
        throw CatalogueError(std::string("Read error: ") + std::strerror(e.error()), shownPath);
    }
}

// The file behind a catalogue path, or the error that reading it would raise.
ResolvedDiscPath ResolveCatalogueFile(Disc& disc, std::string_view path)
{
    ResolvedDiscPath file = disc.Resolve(path);
    switch (file.status) {
    case DiscPathStatus::Missing:
    case DiscPathStatus::OutsideDisc:
        throw CatalogueError("File not found", file.relative);
    case DiscPathStatus::Found:
    case DiscPathStatus::FoundOtherCase:
        break;
    }
    if (file.kind == DiscEntryKind::Folder)
        throw CatalogueError("Is a folder, not a file", file.relative);
    // A pipe or a device would block the read or never end it.
    if (file.kind != DiscEntryKind::File) throw CatalogueError("Not a regular file", file.relative);
    return file;
}

DecodedText ReadResolved(Disc& disc, const ResolvedDiscPath& file)
{
    DecodedText text;
    try {
        text = DecodeCatalogueText(ReadCatalogueBytes(disc, file));
    } catch (const std::bad_alloc&) {
        throw CatalogueError("The file is too large to read", file.relative);
    }
    if (text.encoding == TextEncoding::Utf16LE || text.encoding == TextEncoding::Utf16BE)
        throw CatalogueError(
            // The window's error box shows only this text, so it names the file.
            "The file " + file.relative +
                " is in UTF-16, which a catalogue file cannot be: save it as Windows-1251 or "
                "UTF-8",
            file.relative, CatalogueError::Cause::Utf16);
    return text;
}

} // namespace

DecodedText ReadCatalogueText(Disc& disc, std::string_view path)
{
    return ReadResolved(disc, ResolveCatalogueFile(disc, path));
}

std::vector<std::string> ReadCatalogueFile(Disc& disc, std::string_view path)
{
    const DecodedText text = ReadCatalogueText(disc, path);
    return {text.lines.begin(), text.lines.end()};
}

bool HoldsCatalogue(const std::filesystem::path& folder)
{
    try {
        FolderDisc disc(folder);
        ResolveCatalogueFile(disc, kMenuFile);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Catalogue::Catalogue(std::filesystem::path discRoot)
    : Catalogue(std::move(discRoot),
                std::make_unique<LineCollator>(LineCollator::LocaleFromEnvironment()))
{
}

Catalogue::Catalogue(std::filesystem::path discRoot, std::unique_ptr<LineCollator> collator)
    : Catalogue(std::make_shared<FolderDisc>(std::move(discRoot)), std::move(collator))
{
}

Catalogue::Catalogue(std::shared_ptr<Disc> disc)
    : Catalogue(std::move(disc),
                std::make_unique<LineCollator>(LineCollator::LocaleFromEnvironment()))
{
}

Catalogue::Catalogue(std::shared_ptr<Disc> disc, std::unique_ptr<LineCollator> collator)
    : disc_(std::move(disc)), collator_(std::move(collator)), menuLines_(100)
{
}

Catalogue::~Catalogue() = default;

struct Catalogue::Reading::Tables
{
    std::array<Category, kCategoryCount> categories;
    std::vector<TextBuffer> texts;
};

Catalogue::Reading Catalogue::ReadApart()
{
    const std::lock_guard lock(readingMutex_);
    Reading reading;
    disc_->ClearCache();
    // The eight files are read one after another in the order they lie on a disc, so that one
    // head reads them in a forward pass: asked for at once, a drive would seek between them.
    // What they give, and the first failure in the load's own order, are as if they had been
    // read in that order.
    struct Read
    {
        DecodedText text;
        std::exception_ptr error;
    };
    std::array<Read, kCatalogueFilesOnDisc.size()> reads;
    for (size_t f = 0; f < reads.size(); ++f) {
        try {
            reads[f].text = ReadCatalogueText(*disc_, kCatalogueFilesOnDisc[f]);
        } catch (...) {
            reads[f].error = std::current_exception();
        }
    }
    const auto take = [&reads](std::string_view path) {
        for (size_t f = 0; f < reads.size(); ++f)
            if (kCatalogueFilesOnDisc[f] == path) {
                if (reads[f].error) std::rethrow_exception(reads[f].error);
                return std::move(reads[f].text);
            }
        throw std::logic_error("not a catalogue file");
    };
    try {
        std::array<DecodedText, kContentFiles.size()> texts;
        for (size_t f = 0; f < texts.size(); ++f)
            texts[f] = take(kContentFiles[f]);
        ContentPool pool = PoolOf(texts);
        const DecodedText menu = take(kMenuFile);
        reading.menu = std::vector<std::string>(menu.lines.begin(), menu.lines.end());
        const DecodedText manual = take(kAboutManualFile);
        if (!manual.lines.empty()) reading.aboutManual = std::string(manual.lines.back());
        const DecodedText midi = take(kAboutMidiFile);
        if (!midi.lines.empty()) reading.aboutMidi = std::string(midi.lines.back());
        reading.aboutFilesRead = true;
        auto tables = std::make_shared<Reading::Tables>();
        Distribute(std::move(pool), tables->categories, tables->texts);
        reading.tables = std::move(tables);
    } catch (...) {
        reading.error = std::current_exception();
    }
    return reading;
}

void Catalogue::Take(Reading&& reading)
{
    // As ReadMenuAndAboutFiles() assigns them, each file once read whole.
    if (reading.menu) {
        std::vector<std::string>& menu = *reading.menu;
        if (menu.size() > menuLines_.size()) menuLines_.resize(menu.size());
        for (size_t k = 0; k < menu.size(); ++k)
            menuLines_[k] = std::move(menu[k]);
    }
    if (reading.aboutManual) aboutManualText_ = std::move(*reading.aboutManual);
    if (reading.aboutMidi) aboutMidiText_ = std::move(*reading.aboutMidi);
    if (reading.tables) {
        categories_.swap(reading.tables->categories);
        texts_.swap(reading.tables->texts);
    }
}

void Catalogue::Load()
{
    ContentPool pool = ReadContentFiles();
    ReadMenuAndAboutFiles();
    SortAndDistribute(std::move(pool));
}

ContentPool Catalogue::ReadContentFiles()
{
    // The disc may have been changed since the last load. This is the one place where the
    // disc forgets what it found: whoever shares it (the window's questions about the items'
    // files) sees the disc afresh from each load on.
    disc_->ClearCache();

    constexpr size_t kFiles = kContentFiles.size();
    std::array<ResolvedDiscPath, kFiles> files;
    std::array<DecodedText, kFiles> texts;
    std::array<std::exception_ptr, kFiles> errors;
    for (size_t f = 0; f < kFiles; ++f) {
        try {
            files[f] = ResolveCatalogueFile(*disc_, kContentFiles[f]);
        } catch (...) {
            errors[f] = std::current_exception();
        }
    }

    // The error reported is that of the first file that fails.
    for (size_t f = 0; f < kFiles; ++f) {
        if (errors[f]) continue;
        try {
            texts[f] = ReadResolved(*disc_, files[f]);
        } catch (...) {
            errors[f] = std::current_exception();
        }
    }
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
    return PoolOf(texts);
}

ContentPool Catalogue::PoolOf(std::array<DecodedText, kContentFiles.size()>& texts)
{
    constexpr size_t kFiles = kContentFiles.size();
    ContentPool pool;
    size_t lines = 0;
    for (const auto& t : texts)
        lines += t.lines.size();
    pool.lines.reserve(lines);
    pool.origins.reserve(lines);
    for (size_t f = 0; f < kFiles; ++f) {
        for (size_t k = 0; k < texts[f].lines.size(); ++k)
            pool.origins.push_back({static_cast<int>(f), static_cast<int>(k + 1)});
        pool.lines.insert(pool.lines.end(), texts[f].lines.begin(), texts[f].lines.end());
        pool.texts.push_back(std::move(texts[f].text));
    }
    return pool;
}

void Catalogue::ReadMenuAndAboutFiles()
{
    // Each file is read whole before anything is assigned, so a failure leaves its values as
    // they were; lines a shorter menu file does not reach keep their earlier text.
    std::vector<std::string> menu = ReadCatalogueFile(*disc_, kMenuFile);
    if (menu.size() > menuLines_.size()) menuLines_.resize(menu.size());
    for (size_t k = 0; k < menu.size(); ++k)
        menuLines_[k] = std::move(menu[k]);

    // An about text is the last line of its file; an empty file leaves the text as it was.
    std::vector<std::string> manual = ReadCatalogueFile(*disc_, kAboutManualFile);
    if (!manual.empty()) aboutManualText_ = std::move(manual.back());
    std::vector<std::string> midi = ReadCatalogueFile(*disc_, kAboutMidiFile);
    if (!midi.empty()) aboutMidiText_ = std::move(midi.back());
}

DistributionReport Catalogue::SortAndDistribute(ContentPool pool)
{
    std::array<Category, kCategoryCount> fresh;
    std::vector<TextBuffer> texts;
    DistributionReport report = Distribute(std::move(pool), fresh, texts);
    categories_.swap(fresh);
    texts_.swap(texts);
    return report;
}

DistributionReport Catalogue::Distribute(ContentPool pool,
                                         std::array<Category, kCategoryCount>& fresh,
                                         std::vector<TextBuffer>& texts) const
{
    DistributionReport report;
    std::vector<std::pair<size_t, size_t>> dropped;
    const std::vector<size_t> sorted = collator_->SortUnique(pool.lines, &dropped);
    report.duplicates.reserve(dropped.size());
    for (auto [d, k] : dropped)
        report.duplicates.push_back({d, k});

    // Built aside and swapped in by the caller, so that running out of memory half-way leaves
    // the old tables. The tables are sized first; reading the codes in pool order keeps that
    // pass in the cache.
    std::vector<std::uint8_t> codes(pool.lines.size());
    for (size_t i = 0; i < pool.lines.size(); ++i) {
        const std::string_view line = pool.lines[i];
        codes[i] = static_cast<std::uint8_t>(CategoryOfCode(line.substr(0, line.find('@'))));
    }
    std::array<size_t, kCategoryCount + 1> counts{};
    for (size_t index : sorted)
        ++counts[codes[index]];
    for (size_t c = 0; c < fresh.size(); ++c)
        fresh[c].reserve(counts[c + 1]);
    // In sorted order the lines are scattered over the files; fetching a few ahead hides the
    // wait for memory, which is most of this loop's time in a big catalogue.
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < sorted.size(); ++k) {
        if (k + kAhead < sorted.size()) __builtin_prefetch(pool.lines[sorted[k + kAhead]].data());
        const size_t index = sorted[k];
        const ContentRecord record = ContentRecord::Split(pool.lines[index]);
        const int c = codes[index];
        if (c == 0) {
            report.uncategorised.emplace_back(index, WhyNoCategory(record.code));
            continue;
        }
        fresh[static_cast<size_t>(c - 1)].push_back(
            {record.title, record.folder, record.description, pool.origins[index]});
    }
    texts.swap(pool.texts);
    return report;
}

const Catalogue::Item* Catalogue::ItemAt(int category, int item) const
{
    if (category < 1 || category > kCategoryCount) return nullptr;
    const Category& c = categories_[static_cast<size_t>(category - 1)];
    if (item < 1 || static_cast<size_t>(item) > c.size()) return nullptr;
    return &c[static_cast<size_t>(item - 1)];
}

int Catalogue::CategoryItemCount(int category) const
{
    if (category < 1 || category > kCategoryCount) return 0;
    return static_cast<int>(categories_[static_cast<size_t>(category - 1)].size());
}

std::string_view Catalogue::CategoryTitles(int category, int item) const
{
    const Item* i = ItemAt(category, item);
    return i ? i->title : std::string_view();
}

std::string_view Catalogue::CategoryFolders(int category, int item) const
{
    const Item* i = ItemAt(category, item);
    return i ? i->folder : std::string_view();
}

std::string_view Catalogue::CategoryDescriptions(int category, int item) const
{
    const Item* i = ItemAt(category, item);
    return i ? i->description : std::string_view();
}

LineOrigin Catalogue::CategoryItemOrigin(int category, int item) const
{
    const Item* i = ItemAt(category, item);
    return i ? i->origin : LineOrigin{};
}

const std::string& Catalogue::MenuLines(int line) const
{
    static const std::string empty;
    if (line < 1 || static_cast<size_t>(line) > menuLines_.size()) return empty;
    return menuLines_[static_cast<size_t>(line - 1)];
}

} // namespace catalogue
