#include "catalogue/collation.h"
#include "catalogue/discroot.h"
#include "catalogue/nativefile.h"
#include "catalogue/nativefile_windows.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <windows.h>
#include <winternl.h>

// ntdll's listing of an open folder, which winternl.h does not declare.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE FileHandle, HANDLE Event,
                                               PIO_APC_ROUTINE ApcRoutine, PVOID ApcContext,
                                               PIO_STATUS_BLOCK IoStatusBlock,
                                               PVOID FileInformation, ULONG Length,
                                               FILE_INFORMATION_CLASS FileInformationClass,
                                               BOOLEAN ReturnSingleEntry, PUNICODE_STRING FileName,
                                               BOOLEAN RestartScan);

namespace catalogue {

namespace fs = std::filesystem;

namespace {

constexpr NTSTATUS kNoMoreFiles = static_cast<NTSTATUS>(0x80000006L);

HANDLE AsHandle(const FileHandle& file)
{
    return reinterpret_cast<HANDLE>(file.get());
}

FileHandle Holding(HANDLE h)
{
    return FileHandle(reinterpret_cast<FileHandle::Native>(h));
}

// What a folder on the way is opened with: enough to open names beneath it, to list it and to
// ask what it is, so that a path that ends at it can be handed out as a copy of its handle.
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Others may go on reading, writing, renaming or deleting what the program has open: a folder
// held open must not keep the user from removing a copy of a disc.
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `name` (one name, no separator) in the open folder `folder`, as itself: a reparse point
// (a junction, a symbolic link, a mount point) opens as the point, never as what it points
// to. The handle is not inherited by the programs the desktop starts.
NTSTATUS OpenIn(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG options,
                HANDLE* opened)
{
    UNICODE_STRING unicode;
    unicode.Buffer = const_cast<wchar_t*>(name.c_str());
    unicode.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    unicode.MaximumLength = unicode.Length;
    OBJECT_ATTRIBUTES attributes;
    // Letter case ignored, as Windows' own opens do.
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    return ::NtCreateFile(opened, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, kShareAll,
                          FILE_OPEN,
                          options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                              FILE_OPEN_FOR_BACKUP_INTENT,
                          nullptr, 0);
}

int ErrnoOfStatus(NTSTATUS status)
{
    return ErrnoOfWindowsError(::RtlNtStatusToDosError(status));
}

// The attributes of what the handle has open; nothing when the system does not say.
std::optional<DWORD> AttributesOf(HANDLE h)
{
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info))
        return std::nullopt;
    return info.FileAttributes;
}

// The system's own path of what the handle has open ("\\?\C:\disc\Data"), with every junction
// and link on the way resolved; empty when it has none.
std::wstring FinalPath(HANDLE h)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(n + 1);
    }
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() &&
           ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// True when `path` is `root` or lies beneath it; both final paths.
bool Beneath(const std::wstring& path, const std::wstring& root)
{
    if (root.empty() || path.size() < root.size()) return false;
    if (!SameIgnoringCase(std::wstring_view(path).substr(0, root.size()), root)) return false;
    return path.size() == root.size() || root.back() == L'\\' || path[root.size()] == L'\\';
}

// A final path as the desktop and messages take it: "C:\disc", "\\server\share\disc".
fs::path Plain(const std::wstring& final)
{
    if (final.starts_with(L"\\\\?\\UNC\\")) return fs::path(L"\\\\" + final.substr(8));
    if (final.starts_with(L"\\\\?\\")) return fs::path(final.substr(4));
    return fs::path(final);
}

// A name that Windows would read as more than one name: a "\" would be a step of its own and
// a ":" names a stream of a file rather than a file, and no name holds a control character.
bool NamesNoFile(const std::string& name)
{
    return std::any_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
    });
}

} // namespace

bool DiscRoot::KernelResolvesBeneath()
{
    return false;
}

const DiscRoot::Held& DiscRoot::Hold() const
{
    // Opened at the first use rather than when made, as on POSIX: a slow drive must not keep
    // the window from the screen. A junction at the folder itself is followed: the user named
    // it; what lies beneath is opened as itself.
    std::call_once(opened_, [this] {
        const HANDLE h = ::CreateFileW(named_.c_str(), kFolderAccess, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            held_.error = ErrnoOfWindowsError(::GetLastError());
        } else {
            FileHandle root = Holding(h);
            const auto attributes = AttributesOf(h);
            if (!attributes || !(*attributes & FILE_ATTRIBUTE_DIRECTORY))
                held_.error = ENOTDIR;
            else
                held_.root = std::move(root);
        }
        held_.canonical = held_.root.valid() ? Plain(FinalPath(AsHandle(held_.root))) : named_;
        if (held_.canonical.empty()) held_.canonical = named_;
        held_.useKernel = false;
    });
    return held_;
}

fs::path DiscRoot::Where() const
{
    const FileHandle& root = Hold().root;
    if (!root.valid()) return {};
    // A folder deleted since has no place, while this handle keeps it from going for good.
    FILE_STANDARD_INFO info{};
    if (::GetFileInformationByHandleEx(AsHandle(root), FileStandardInfo, &info, sizeof info) &&
        info.DeletePending)
        return {};
    const std::wstring final = FinalPath(AsHandle(root));
    if (final.empty()) return named_;
    return Plain(final);
}

DiscEntryKind DiscRoot::KindOf(const FileHandle& opened)
{
    const auto attributes = AttributesOf(AsHandle(opened));
    if (!attributes) return DiscEntryKind::None;
    if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) return DiscEntryKind::Other;
    if (*attributes & FILE_ATTRIBUTE_DIRECTORY) return DiscEntryKind::Folder;
    // A disc file; a named pipe or a device is no file of the disc.
    return ::GetFileType(AsHandle(opened)) == FILE_TYPE_DISK ? DiscEntryKind::File
                                                             : DiscEntryKind::Other;
}

std::string DiscRoot::SpelledOnDisc(const FileHandle& opened, std::string_view relative) const
{
    const std::wstring root = FinalPath(AsHandle(Hold().root));
    const std::wstring path = FinalPath(AsHandle(opened));
    if (root.empty() || path.size() <= root.size() || !Beneath(path, root))
        return std::string(relative);
    std::wstring tail = path.substr(root.size() + (root.back() == L'\\' ? 0 : 1));
    std::replace(tail.begin(), tail.end(), L'\\', L'/');
    // Only a difference of letter case: a path that reached its file another way (a link of
    // Wine's that stays on the disc) keeps the name it was asked by.
    const std::wstring asked = NativePath(relative).native();
    if (!SameIgnoringCase(tail, asked)) return std::string(relative);
    return Utf8Of(fs::path(tail));
}

BeneathOpen DiscRoot::Open(std::string_view relative, OpenFor purpose) const
{
    const Held& held = Hold();
    if (!held.root.valid()) return BeneathOpen::Failed(held.error ? held.error : ENOENT);
    return Walk(relative, purpose);
}

BeneathOpen DiscRoot::Walk(std::string_view relative, OpenFor purpose) const
{
    // The folders walked into below the root, each held open: ".." steps back to the one before
    // and never past the root, whatever has been moved meanwhile.
    std::vector<FileHandle> folders;
    const HANDLE root = AsHandle(Hold().root);
    const auto current = [&] { return folders.empty() ? root : AsHandle(folders.back()); };
    // Whatever the walk opened must lie beneath the folder, by the system's own word on both:
    // a way off the disc that the walk did not see (a link of the system that Windows follows
    // without calling it a reparse point, as Wine follows the links of the file system it runs
    // on) is refused here.
    const auto checked = [&](FileHandle opened) {
        const std::wstring rootPath = FinalPath(root);
        const std::wstring path = FinalPath(AsHandle(opened));
        if (!Beneath(path, rootPath)) return BeneathOpen::OffDisc();
        BeneathOpen r;
        r.handle = std::move(opened);
        return r;
    };
    std::deque<std::string> names = Steps(relative);
    for (;;) {
        const Step step = NextStep(names, folders);
        if (step.kind == Step::Kind::OffDisc) return BeneathOpen::OffDisc();
        if (step.kind == Step::Kind::AtFolder) {
            // That folder itself, as a handle of its own that this walk does not close (read
            // as a file, the read refuses it).
            HANDLE copy = nullptr;
            if (!::DuplicateHandle(::GetCurrentProcess(), current(), ::GetCurrentProcess(), &copy,
                                   0, FALSE, DUPLICATE_SAME_ACCESS))
                return BeneathOpen::Failed(ErrnoOfWindowsError(::GetLastError()));
            return checked(Holding(copy));
        }
        const std::string& name = step.name;
        if (NamesNoFile(name)) return BeneathOpen::Failed(ENOENT);
        const bool last = step.last;

        ACCESS_MASK access = kFolderAccess;
        ULONG options = FILE_DIRECTORY_FILE;
        if (last) {
            switch (purpose) {
            case OpenFor::Looking:
                access = FILE_READ_ATTRIBUTES;
                options = 0;
                break;
            case OpenFor::Reading:
                // A folder opens too, and the read refuses it as a folder, as on POSIX.
                access = FILE_READ_DATA | FILE_READ_ATTRIBUTES;
                options = 0;
                break;
            case OpenFor::Listing:
                break;
            }
        }
        HANDLE h = nullptr;
        const NTSTATUS status = OpenIn(current(), NativePath(name).native(), access, options, &h);
        if (!NT_SUCCESS(status)) return BeneathOpen::Failed(ErrnoOfStatus(status));
        FileHandle opened = Holding(h);
        const auto attributes = AttributesOf(h);
        if (!attributes) return BeneathOpen::Failed(ErrnoOfWindowsError(::GetLastError()));
        // A junction, a symbolic link, a mount point: never followed, wherever it leads.
        if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) return BeneathOpen::OffDisc();
        if (last) return checked(std::move(opened));
        if (!(*attributes & FILE_ATTRIBUTE_DIRECTORY)) return BeneathOpen::Failed(ENOTDIR);
        folders.push_back(std::move(opened));
    }
}

std::optional<std::vector<std::string>> DiscRoot::List(std::string_view relative) const
{
    const BeneathOpen folder = Open(relative, OpenFor::Listing);
    if (!folder) return std::nullopt;
    std::vector<std::string> names;
    // Aligned for the entries the system writes into it.
    std::vector<ULONGLONG> buffer(8192);
    for (bool first = true;; first = false) {
        IO_STATUS_BLOCK io{};
        const NTSTATUS status = ::NtQueryDirectoryFile(
            AsHandle(folder.handle), nullptr, nullptr, nullptr, &io, buffer.data(),
            static_cast<ULONG>(buffer.size() * sizeof(ULONGLONG)), FileDirectoryInformation, FALSE,
            nullptr, first ? TRUE : FALSE);
        if (status == kNoMoreFiles) break;
        if (!NT_SUCCESS(status)) return std::nullopt;
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (size_t offset = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(bytes + offset);
            const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") names.push_back(Utf8Of(fs::path(name)));
            if (entry->NextEntryOffset == 0) break;
            offset += entry->NextEntryOffset;
        }
    }
    return names;
}

// --- The user's locale, which the lists' order follows (collation.h) ---------------------------

std::string LineCollator::UserLocale()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const int n = ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (n <= 1) return {};
    // A locale name is ASCII: "ru-RU", "sr-Cyrl-RS". ICU writes "_" where Windows writes "-".
    std::string locale;
    for (const wchar_t* c = name; *c; ++c)
        locale += *c == L'-' ? '_' : static_cast<char>(*c & 0x7f);
    return locale;
}

} // namespace catalogue
