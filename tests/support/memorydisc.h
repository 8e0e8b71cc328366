#pragma once
// The items' files of a disc held in memory, in the place of the disc folder: a window test
// puts pictures there without touching the file system, and can make a read fail as no disc
// written by a test running as root can.

#include "desktop.h"
#include "discpath.h"
#include "wholefile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace testsupport {

class MemoryDisc : public platform::DiscFiles
{
public:
    // Where the paths handed out lie; nothing is there.
    static inline const std::filesystem::path kRoot = "/disc-in-memory";

    // `relative` uses "/" separators and the letter case the disc has. A folder exists where
    // something lies in it, or where it was made.
    void Write(std::string_view relative, std::string_view bytes)
    {
        entries_[std::string(relative)] = std::string(bytes);
    }
    void MakeFolder(std::string_view relative) { entries_[std::string(relative)] = Folder{}; }
    // A file whose every read fails so.
    void WriteUnreadable(std::string_view relative, catalogue::FileReadFailure failure, int error)
    {
        entries_[std::string(relative)] = catalogue::FileReadError(failure, error);
    }
    void Remove(std::string_view relative) { entries_.erase(std::string(relative)); }

    bool FileExists(std::string_view windowsPath) override
    {
        const auto found = Find(windowsPath);
        return found && !std::holds_alternative<Folder>(*found->entry);
    }
    catalogue::FileBytes ReadFile(std::string_view windowsPath, std::size_t cap) override
    {
        using catalogue::FileReadError;
        using catalogue::FileReadFailure;
        const auto found = Find(windowsPath);
        if (!found) throw FileReadError(FileReadFailure::Missing, ENOENT);
        if (const auto* failure = std::get_if<FileReadError>(found->entry)) throw *failure;
        const auto* bytes = std::get_if<std::string>(found->entry);
        if (!bytes) throw FileReadError(FileReadFailure::Folder, 0);
        if (bytes->size() > cap) throw FileReadError(FileReadFailure::TooLarge, 0, bytes->size());
        catalogue::FileBytes out = catalogue::FileBytes::WithSize(bytes->size());
        std::memcpy(out.data.get(), bytes->data(), bytes->size());
        return out;
    }
    std::optional<std::filesystem::path> FilePath(std::string_view windowsPath) override
    {
        if (!FileExists(windowsPath)) return std::nullopt;
        return OpenTarget(windowsPath);
    }
    std::optional<std::filesystem::path> OpenTarget(std::string_view windowsPath) override
    {
        const auto found = Find(windowsPath);
        if (!found) return std::nullopt;
        return found->relative.empty() ? kRoot : kRoot / found->relative;
    }

private:
    struct Folder
    {
    };
    using Entry = std::variant<std::string, Folder, catalogue::FileReadError>;

    struct Found
    {
        std::string relative; // with the disc's letter case
        const Entry* entry;
    };

    // What a disc path names, as written or else ignoring letter case, as on the disc folder.
    std::optional<Found> Find(std::string_view windowsPath) const
    {
        static const Entry folder = Folder{};
        if (catalogue::LeavesDisc(windowsPath)) return std::nullopt;
        const std::string wanted = catalogue::DisplayPath(windowsPath);
        if (wanted.empty()) return Found{"", &folder};
        if (const auto it = entries_.find(wanted); it != entries_.end())
            return Found{wanted, &it->second};
        const std::string folded = catalogue::FoldCase(wanted);
        for (const auto& [relative, entry] : entries_) {
            if (catalogue::FoldCase(relative) == folded) return Found{relative, &entry};
            // A folder on the way to something.
            if (relative.size() > wanted.size() && relative[wanted.size()] == '/' &&
                catalogue::FoldCase(relative.substr(0, wanted.size())) == folded)
                return Found{relative.substr(0, wanted.size()), &folder};
        }
        return std::nullopt;
    }

    std::map<std::string, Entry> entries_;
};

} // namespace testsupport
