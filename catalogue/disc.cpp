#include "catalogue/disc.h"

#include <cerrno>

namespace catalogue {

ResolvedDiscPath FolderDisc::Resolve(std::string_view windowsPath)
{
    return resolver_.Resolve(windowsPath);
}

FileBytes FolderDisc::Read(const ResolvedDiscPath& file, std::size_t cap)
{
    // Opened again beneath the root by its real name: whatever became of the path since it was
    // found, nothing off the disc is read.
    const BeneathOpen opened = Root().Open(file.relative, OpenFor::Reading);
    if (opened.offDisc) throw FileReadError(FileReadFailure::Missing, ENOENT);
    if (!opened) ThrowOpenFailure(opened.error);
    return ReadWholeFile(opened.handle, cap);
}

void FolderDisc::ClearCache()
{
    resolver_.ClearCache();
}

} // namespace catalogue
