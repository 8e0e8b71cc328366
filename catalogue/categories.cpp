/*
 * Maps the catalogue's one-character category codes to category numbers (counted from 1) and back,
 * says why a code field names no category, and builds each category's Windows-style disc paths.
 * CodeOfCategory and CategoryOfCode index the same code string, so the code of category n sits at
 * position n-1. PathsOfCategory picks a row of the path table, and the three path builders join
 * that row's bases with an item folder and a picture name.
 */
#include "catalogue/categories.h"

#include <array>

namespace catalogue {

namespace {

// Category 10 is 'A'. There is no 'J', so the letter after 'I' is not a code.
constexpr std::string_view kCodes = "123456789ABCDEFGHIK";

// Each base ends in a backslash, so an item folder can be appended directly.
constexpr std::string_view kJava = ".\\Data\\Java\\Data\\";
constexpr std::string_view kData = ".\\Data\\";
constexpr std::string_view kClassical = ".\\Data\\MIDI\\classical midis\\";
constexpr std::string_view kFolk = ".\\Data\\MIDI\\Folk MIDI\\";
constexpr std::string_view kSoft = ".\\Data\\Soft\\";
constexpr std::string_view kManual = ".\\Data\\Manual\\";

// Each picture name starts with a backslash, so it can follow a folder directly.
constexpr std::string_view kPic1 = "\\pic1.jpg";
constexpr std::string_view kResized = "\\Resize of foto.jpg";
constexpr std::string_view kFoto = "\\foto.jpg";

// Categories 4, 5 and 12 look for the full-size picture straight under Data rather than under
// their own base; discs were built around that, so it stays.
constexpr std::array<CategoryPaths, kCategoryCount> kPaths{{
    {kJava, kPic1, kJava, false, true},       // 1
    {kJava, kPic1, kJava, false, true},       // 2
    {kData, kResized, kData, false, true},    // 3
    {kClassical, kFoto, kData, true, true},   // 4
    {kFolk, kFoto, kData, true, true},        // 5
    {kSoft, kResized, kSoft, false, true},    // 6
    {kData, kResized, kData, false, true},    // 7
    {kSoft, kResized, kSoft, false, true},    // 8
    {kData, kResized, kData, false, true},    // 9
    {kSoft, kResized, kSoft, false, true},    // 10
    {kData, kResized, kData, false, true},    // 11
    {kManual, kResized, kData, false, false}, // 12
    {kData, kResized, kData, false, false},   // 13
    {kSoft, kResized, kSoft, false, true},    // 14
    {kData, kResized, kData, false, true},    // 15
    {kSoft, kResized, kSoft, false, true},    // 16
    {kSoft, kResized, kSoft, false, true},    // 17
    {kData, kResized, kData, false, true},    // 18
    {kSoft, kResized, kSoft, false, true},    // 19
}};

// Reserves the full length first, so the three appends need only one allocation. `c` defaults to
// empty for two-part paths.
std::string Concat(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
}

} // namespace

std::string_view CodeOfCategory(int category)
{
    // A number out of range, zero included, gives an empty view rather than making substr throw.
    if (category < 1 || category > kCategoryCount) return {};
    return kCodes.substr(static_cast<size_t>(category - 1), 1);
}

int CategoryOfCode(std::string_view field)
{
    // Only a field of exactly one byte can match. Empty fields, longer fields and codes padded
    // with spaces give 0.
    if (field.size() != 1) return 0;
    const auto at = kCodes.find(field[0]);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

NoCategoryReason WhyNoCategory(std::string_view field)
{
    if (CategoryOfCode(field) != 0) return NoCategoryReason::None;
    if (field.empty()) return NoCategoryReason::EmptyCode;
    // Count characters, not bytes: a single Cyrillic letter is one character of UTF-8's two.
    size_t characters = 0;
    // Skips continuation bytes (10xxxxxx), so a two-byte Cyrillic letter counts as one character
    // and falls through to UnknownCode.
    for (char c : field)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    if (characters > 1) {
        // " A" trims to "A", a valid code, and so gives SpaceBesideCode. "AB" gives TooLong, and
        // so does an all-space field, which has no non-space character.
        const bool spaced = field.front() == ' ' || field.back() == ' ';
        if (spaced) {
            const auto first = field.find_first_not_of(' ');
            const auto last = field.find_last_not_of(' ');
            if (first != std::string_view::npos &&
                CategoryOfCode(field.substr(first, last - first + 1)) != 0)
                return NoCategoryReason::SpaceBesideCode;
        }
        return NoCategoryReason::TooLong;
    }
    const char c = field[0];
    if (c == 'J') return NoCategoryReason::LetterJ;
    // Only ASCII letters count as lower case, and 'j' is reported here rather than as LetterJ.
    if (c >= 'a' && c <= 'z') return NoCategoryReason::LowerCase;
    return NoCategoryReason::UnknownCode;
}

const CategoryPaths& PathsOfCategory(int category)
{
    // A category out of range falls back to the first row, so the builders always get a row.
    if (category < 1 || category > kCategoryCount) category = 1;
    return kPaths[static_cast<size_t>(category - 1)];
}

std::string PreviewPath(int category, std::string_view folder)
{
    const auto& p = PathsOfCategory(category);
    // Category 6 with folder "abc" gives ".\Data\Soft\abc\Resize of foto.jpg".
    return Concat(p.itemBase, folder, p.previewName);
}

std::string OpenTarget(int category, std::string_view folder)
{
    // Gives the item folder itself, with no file name, under the category's item base.
    return Concat(PathsOfCategory(category).itemBase, folder);
}

std::string FullPicturePath(int category, std::string_view folder)
{
    // Category 4 with folder "x" gives ".\Data\x" followed by the full picture name.
    return Concat(PathsOfCategory(category).fullBase, folder, kFullPictureName);
}

} // namespace catalogue
