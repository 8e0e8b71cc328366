#include "platform/fontconfiguration.h"

#include <algorithm>
#include <vector>
#include <windows.h>

namespace platform {

bool UseOwnFontConfiguration(const std::filesystem::path& ownFonts)
{
    // Windows has no rules that put another face in place of a font asked for by name; what
    // it may lack is DejaVu Sans itself, and then it draws a substitute of other widths. The
    // files beside the program are added for this process alone (FR_PRIVATE: nothing is
    // installed, and they go when the program ends), before Qt first lists the fonts.
    std::error_code ec;
    if (ownFonts.empty() || !std::filesystem::is_directory(ownFonts, ec)) return true;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ownFonts, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    bool added = files.empty();
    for (const auto& file : files)
        if (::AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0) added = true;
    return added;
}

} // namespace platform
