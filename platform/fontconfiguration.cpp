#include "platform/fontconfiguration.h"

#include "catalogue/nativefile.h"
#include "platform/program.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

std::filesystem::path ProgramFonts()
{
    const auto program = ProgramFile();
    if (program.empty()) return {};
    std::error_code ec;
    // Beside the program on a disc, under whatever letter case the system shows the disc's
    // names in ("FONTS" where a disc has no Rock Ridge names).
    for (const auto& entry : std::filesystem::directory_iterator(program.parent_path(), ec)) {
        std::string name = catalogue::Utf8Of(entry.path().filename());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "fonts" && entry.is_directory(ec)) return entry.path();
    }
    const auto installed = program.parent_path().parent_path() / "share/discbrowser/fonts";
    if (std::filesystem::is_directory(installed, ec)) return installed;
    return {};
}

} // namespace platform
