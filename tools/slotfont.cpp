#include "tools/slotfont.h"

#include "catalogue/textdecoding.h"

#include <algorithm>

namespace tools::slotfont {

std::optional<int> TextWidth(std::string_view utf8)
{
    // An empty caption is measured as one blank, so that an empty slot can still be clicked.
    if (utf8.empty()) utf8 = " ";
    std::int64_t units = 0;
    char32_t previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = catalogue::Utf8SequenceLength(utf8, i);
        if (n == 0) return std::nullopt; // the catalogue only ever holds valid UTF-8
        const char32_t c = catalogue::Utf8CodePoint(utf8, i, n);
        i += n;
        const auto advance =
            std::lower_bound(kAdvances.begin(), kAdvances.end(), c,
                             [](const Advance& a, char32_t key) { return a.character < key; });
        if (advance == kAdvances.end() || advance->character != c) return std::nullopt;
        units += advance->units;
        if (previous != 0) {
            const auto kern =
                std::lower_bound(kKerning.begin(), kKerning.end(), std::pair(previous, c),
                                 [](const Kerning& k, std::pair<char32_t, char32_t> key) {
                                     return std::pair(k.first, k.second) < key;
                                 });
            if (kern != kKerning.end() && kern->first == previous && kern->second == c)
                units += kern->units;
        }
        previous = c;
    }
    // Rounded to the nearest pixel, halves up, as the font engine's fixed-point numbers are.
    return static_cast<int>((units + kUnitsPerPixel / 2) / kUnitsPerPixel);
}

} // namespace tools::slotfont
