#include "catalogue/disc.h"

#include <system_error>

namespace catalogue {

ResolvedDiscPath FolderDisc::Resolve(std::string_view windowsPath)
{
    return resolver_.Resolve(windowsPath);
}

FileBytes FolderDisc::Read(const ResolvedDiscPath& file, std::size_t cap)
{
    return ReadWholeFile(file.path, cap);
}

std::uintmax_t FolderDisc::SizeHint(const ResolvedDiscPath& file)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file.path, ec);
    return ec ? 0 : size;
}

void FolderDisc::ClearCache()
{
    resolver_.ClearCache();
}

} // namespace catalogue
