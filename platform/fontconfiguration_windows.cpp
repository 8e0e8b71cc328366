#include "platform/fontconfiguration.h"

#include <windows.h>

namespace platform {

bool UseOwnFontConfiguration(const std::vector<std::filesystem::path>& fonts)
{
    // Windows has no rules that put another face in place of a font asked for by name; what
    // it may lack is DejaVu Sans itself, and then it draws a substitute of other widths. The
    // files beside the program are added for this process alone (FR_PRIVATE: nothing is
    // installed, and they go when the program ends), before Qt first lists the fonts.
    bool added = fonts.empty();
    for (const auto& file : fonts)
        if (::AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0) added = true;
    return added;
}

} // namespace platform
