#pragma once
// A disc held in memory, in the place of the disc folder: its catalogue files and the items'
// files alike. A window test puts a whole disc there without touching the file system, and can
// make a read fail as no disc written by a test running as root can.

#include "catalogue/catalogue.h"
#include "catalogue/discpath.h"
#include "catalogue/wholefile.h"
#include "platform/desktop.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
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
    // The window's disc worker reads it on its threads while the test changes it.
    void Write(std::string_view relative, std::string_view bytes)
    {
        const std::lock_guard lock(entriesMutex_);
        entries_[std::string(relative)] = std::string(bytes);
    }
    void MakeFolder(std::string_view relative)
    {
        const std::lock_guard lock(entriesMutex_);
        entries_[std::string(relative)] = Folder{};
    }
    // A file whose every read fails so.
    void WriteUnreadable(std::string_view relative, catalogue::FileReadFailure failure, int error)
    {
        const std::lock_guard lock(entriesMutex_);
        entries_[std::string(relative)] = catalogue::FileReadError(failure, error);
    }
    void Remove(std::string_view relative)
    {
        const std::lock_guard lock(entriesMutex_);
        entries_.erase(std::string(relative));
    }
    // How many reads have reached the disc, as the drive would count them; a test also waits on
    // it to know that a worker is at a read.
    int ReadsBegun() const
    {
        const std::lock_guard lock(gate_);
        return readsBegun_;
    }

    // Holds every read until ReleaseReads(), as a slow drive would: the window's picture thread
    // then waits in the middle of a decode.
    void HoldReads()
    {
        const std::lock_guard lock(gate_);
        held_ = true;
    }
    void ReleaseReads()
    {
        {
            const std::lock_guard lock(gate_);
            held_ = false;
        }
        opened_.notify_all();
    }

    // The eight catalogue files, all empty: a disc that loads, with nothing on it.
    void WriteEmptyCatalogue()
    {
        for (const std::string_view file : catalogue::kContentFiles)
            Write(catalogue::DisplayPath(file), "");
        for (const std::string_view file :
             {catalogue::kMenuFile, catalogue::kAboutManualFile, catalogue::kAboutMidiFile})
            Write(catalogue::DisplayPath(file), "");
    }

    // Nothing is remembered between look-ups, so the disc is always seen as it is now.
    catalogue::ResolvedDiscPath Resolve(std::string_view windowsPath) override
    {
        using catalogue::DiscEntryKind;
        using catalogue::DiscPathStatus;
        catalogue::ResolvedDiscPath r;
        const std::lock_guard lock(entriesMutex_);
        const std::string wanted = catalogue::DisplayPath(windowsPath);
        const auto found = catalogue::LeavesDisc(windowsPath) ? std::nullopt : Find(wanted);
        if (!found) {
            r.status = catalogue::LeavesDisc(windowsPath) ? DiscPathStatus::OutsideDisc
                                                          : DiscPathStatus::Missing;
            r.relative = wanted;
            return r;
        }
        r.status =
            found->relative == wanted ? DiscPathStatus::Found : DiscPathStatus::FoundOtherCase;
        r.kind = std::holds_alternative<Folder>(*found->entry) ? DiscEntryKind::Folder
                                                               : DiscEntryKind::File;
        r.path = found->relative.empty() ? kRoot : kRoot / found->relative;
        r.relative = found->relative;
        return r;
    }

    catalogue::FileBytes Read(const catalogue::ResolvedDiscPath& file, std::size_t cap) override
    {
        using catalogue::FileReadError;
        using catalogue::FileReadFailure;
        {
            std::unique_lock lock(gate_);
            ++readsBegun_;
            opened_.wait(lock, [this] { return !held_; });
        }
        const std::lock_guard lock(entriesMutex_);
        const auto found = Find(file.relative);
        if (!found) throw FileReadError(FileReadFailure::Missing, ENOENT); // removed since
        if (const auto* failure = std::get_if<FileReadError>(found->entry)) throw *failure;
        const auto* bytes = std::get_if<std::string>(found->entry);
        if (!bytes) throw FileReadError(FileReadFailure::Folder, 0);
        if (bytes->size() > cap) throw FileReadError(FileReadFailure::TooLarge, 0, bytes->size());
        catalogue::FileBytes out = catalogue::FileBytes::WithSize(bytes->size());
        std::memcpy(out.data.get(), bytes->data(), bytes->size());
        return out;
    }

    void ClearCache() override {}

private:
    mutable std::mutex gate_;
    std::condition_variable opened_;
    bool held_ = false;
    int readsBegun_ = 0;
    mutable std::mutex entriesMutex_;

    struct Folder
    {
    };
    using Entry = std::variant<std::string, Folder, catalogue::FileReadError>;

    struct Found
    {
        std::string relative; // with the disc's letter case
        const Entry* entry;
    };

    // What a path relative to the root names, as written or else ignoring letter case, as on
    // the disc folder.
    std::optional<Found> Find(const std::string& wanted) const
    {
        static const Entry folder = Folder{};
        if (wanted.empty()) return Found{"", &folder};
        if (const auto it = entries_.find(wanted); it != entries_.end())
            return Found{wanted, &it->second};
        const auto leadsTo = [&](const std::string& relative, bool sameCase) {
            if (relative.size() <= wanted.size() || relative[wanted.size()] != '/') return false;
            const std::string head = relative.substr(0, wanted.size());
            return sameCase ? head == wanted
                            : catalogue::FoldCase(head) == catalogue::FoldCase(wanted);
        };
        // A folder on the way to something, as written before in other letter case.
        for (const auto& [relative, entry] : entries_)
            if (leadsTo(relative, true)) return Found{wanted, &folder};
        const std::string folded = catalogue::FoldCase(wanted);
        for (const auto& [relative, entry] : entries_) {
            if (catalogue::FoldCase(relative) == folded) return Found{relative, &entry};
            if (leadsTo(relative, false)) return Found{relative.substr(0, wanted.size()), &folder};
        }
        return std::nullopt;
    }

    std::map<std::string, Entry> entries_;
};

} // namespace testsupport
