// How the disc's browser has its own file read from a slow drive, before anything else of the
// program runs.
//
// The link lays out what a start uses at the front of the file's sections, between the markers
// below (tools/bundle/startup-order.txt names them around it): the read-only data from the
// file's start to discbrowser_startup_data_end, the code from discbrowser_startup_code_begin to
// discbrowser_startup_code_end. Those runs are asked for whole, at once, in long reads; every
// other page is read alone when first touched, instead of with the 128 KiB around it that a
// drive's read-ahead would bring for each of the few pages a start touches there.

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

extern "C" {

__attribute__((used, noinline)) void discbrowser_startup_code_begin()
{
    asm("");
}

__attribute__((used, noinline)) void discbrowser_startup_code_end()
{
    asm("");
}

__attribute__((used)) extern const char discbrowser_startup_data_end[1];
const char discbrowser_startup_data_end[1] = {0};
}

namespace {

void Advise(std::uintptr_t from, std::uintptr_t to, int advice)
{
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    from &= ~(page - 1);
    to = (to + page - 1) & ~(page - 1);
    // Advice only: where the kernel will not take it, the file is read as it would be anyway.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, advice);
}

int AdviseSegments(dl_phdr_info* info, size_t, void*)
{
    // The program itself comes first; its segments are where the link put them (no PIE).
    const auto code_begin = reinterpret_cast<std::uintptr_t>(&discbrowser_startup_code_begin);
    const auto code_end = reinterpret_cast<std::uintptr_t>(&discbrowser_startup_code_end);
    const auto data_end = reinterpret_cast<std::uintptr_t>(&discbrowser_startup_data_end[1]);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t end = begin + segment.p_filesz;
        Advise(begin, end, MADV_RANDOM);
        if (segment.p_flags & PF_W) {
            // The program's own variables: small, and most of their pages are touched.
            Advise(begin, end, MADV_WILLNEED);
        } else if (segment.p_flags & PF_X) {
            if (code_begin >= begin && code_end <= end)
                Advise(code_begin, code_end, MADV_WILLNEED);
        } else if (data_end > begin && data_end <= end) {
            Advise(begin, data_end, MADV_WILLNEED);
        }
    }
    return 1; // the program's own entry is the first; the libraries are the system's
}

__attribute__((constructor(101))) void ReadWhatAStartUses()
{
    dl_iterate_phdr(AdviseSegments, nullptr);
}

} // namespace
