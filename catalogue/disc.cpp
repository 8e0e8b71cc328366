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

void FolderDisc::ClearCache()
{
    resolver_.ClearCache();
}

} // namespace catalogue
