#include "platform/fontconfiguration.h"

#include "catalogue/nativefile.h"
#include "platform/program.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace platform {

std::vector<std::filesystem::path> FontFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    // So that what is loaded does not depend on the order the folder lists them in.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::filesystem::path> ProgramFonts()
{
    // Packed with the program, unpacked into memory: none of them is read from the disc later.
    std::vector<std::pair<std::string, std::filesystem::path>> packed;
    for (const PackedFile& file : PackedFiles())
        if (file.name.starts_with("fonts/")) packed.emplace_back(file.name, file.path);
    if (!packed.empty()) {
        std::sort(packed.begin(), packed.end());
        std::vector<std::filesystem::path> fonts;
        for (auto& [name, path] : packed)
            fonts.push_back(std::move(path));
        return fonts;
    }
    const auto program = ProgramFile();
    if (program.empty()) return {};
    std::error_code ec;
    // Beside the program on a disc, under whatever letter case the system shows the disc's
    // names in ("FONTS" where a disc has no Rock Ridge names).
    for (const auto& entry : std::filesystem::directory_iterator(program.parent_path(), ec)) {
        std::string name = catalogue::Utf8Of(entry.path().filename());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "fonts" && entry.is_directory(ec)) return FontFilesIn(entry.path());
    }
    return FontFilesIn(program.parent_path().parent_path() / "share/discbrowser/fonts");
}

} // namespace platform
