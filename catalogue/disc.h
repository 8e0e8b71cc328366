#pragma once
// The disc as everything that reads it sees it: its Windows paths found under the root, and its
// files read whole. The catalogue's load, the window's questions about the items' files and
// disccheck all go through one Disc per disc, so that a disc path becomes the same file for all
// of them and each load lets all of them see the disc afresh. Window tests put a disc held in
// memory in its place.

#include "catalogue/discpath.h"
#include "catalogue/wholefile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace catalogue {

class Disc
{
public:
    virtual ~Disc() = default;

    // What a disc path names: found as written or else ignoring letter case, or why not. What
    // was found may be remembered until ClearCache().
    virtual ResolvedDiscPath Resolve(std::string_view windowsPath) = 0;
    // The whole file that Resolve() found, of at most `cap` bytes. Throws FileReadError (a
    // folder or a pipe is refused, and a file gone since is missing), or std::bad_alloc.
    virtual FileBytes Read(const ResolvedDiscPath& file, std::size_t cap) = 0;
    // Forgets what Resolve() remembered, since the disc may have changed. Each load does this
    // first.
    virtual void ClearCache() = 0;
};

// The disc in a folder of this machine: its paths through one resolver, which remembers the
// names it found, and its files opened beneath the folder held open since the start, so that the
// catalogue and the pictures are always read from the same disc, and from nowhere else.
class FolderDisc : public Disc
{
public:
    explicit FolderDisc(const std::filesystem::path& root,
                        BeneathMethod method = BeneathMethod::Automatic)
        : resolver_(root, method)
    {
    }

    ResolvedDiscPath Resolve(std::string_view windowsPath) override;
    FileBytes Read(const ResolvedDiscPath& file, std::size_t cap) override;
    void ClearCache() override;

    const DiscRoot& Root() const { return resolver_.Root(); }

private:
    DiscPathResolver resolver_;
};

} // namespace catalogue
