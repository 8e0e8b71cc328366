// libFuzzer target: any bytes as a content file, through decoding, sorting and distribution.
// Checks that every line is either listed once or reported (no category, or a duplicate of a
// line that compares equal), that every listed item lies in the category its code names, and
// that each category is in strictly increasing collation order.

#include "catalogue/catalogue.h"
#include "catalogue/contentrecord.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace catalogue;
    static Catalogue cat("/nonexistent", std::make_unique<LineCollator>(""));
    static LineCollator collator("");

    TextBuffer bytes = TextBuffer::WithSize(size);
    if (size) std::memcpy(bytes.data.get(), data, size);
    DecodedText text = DecodeCatalogueText(std::move(bytes));
    ContentPool pool;
    pool.lines = text.lines;
    for (size_t k = 0; k < text.lines.size(); ++k)
        pool.origins.push_back({0, static_cast<int>(k + 1)});
    pool.texts.push_back(std::move(text.text)); // the lines' bytes move with it, unchanged
    const std::vector<std::string_view> lines = pool.lines;
    const auto report = cat.SortAndDistribute(std::move(pool));

    size_t items = 0;
    for (int c = 1; c <= kCategoryCount; ++c)
        items += static_cast<size_t>(cat.CategoryItemCount(c));
    if (items + report.uncategorised.size() + report.duplicates.size() != lines.size())
        std::abort();
    for (const auto& d : report.duplicates)
        if (d.dropped >= lines.size() || d.kept >= lines.size() ||
            collator.Compare(lines[d.dropped], lines[d.kept]) != 0)
            std::abort();

    const auto lineOf = [&](int c, int i) {
        const size_t index = static_cast<size_t>(cat.CategoryItemOrigin(c, i).line - 1);
        if (index >= lines.size()) std::abort();
        return lines[index];
    };
    for (int c = 1; c <= kCategoryCount; ++c)
        for (int i = 1; i <= cat.CategoryItemCount(c); ++i) {
            const std::string_view line = lineOf(c, i);
            if (ContentRecord::Split(line).Category() != c) std::abort();
            if (cat.CategoryTitles(c, i) != ContentRecord::Split(line).title) std::abort();
            if (i > 1 && collator.Compare(lineOf(c, i - 1), line) >= 0) std::abort();
        }
    return 0;
}
