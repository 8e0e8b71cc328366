// The ICU functions the browser calls, for the copy of it that runs on a system's own Qt: taken
// when first called from the ICU the system has, whatever its version, rather than from the
// ICU the browser was built with, which the disc would have to supply. A system with a Qt
// nearly always has an ICU, which its Qt has most likely loaded already; the disc's own ICU is
// read only where there is none. ICU's C functions keep their signatures from version to
// version; only the version suffix of their names changes ("ucol_open_74").
//
// Linked into that copy alone, in place of ICU's libraries: these definitions stand for the
// ones ICU's headers name, and stay inside the program (hidden), so that a library of the
// system that calls its own ICU under the same names still reaches its own.

// ICU's headers give its functions default visibility, which would win over the hidden one
// below.
#define U_EXPORT
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <string>
#include <string_view>
#include <unicode/ucasemap.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/ucsdet.h>
#include <unicode/uiter.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>
#include <vector>

#define ICU_FORWARD __attribute__((visibility("hidden")))

namespace {

// ICU's functions live in two libraries: the common one and the one of collation, charset
// detection and the like.
enum class Part { kCommon, kI18n };

struct Icu
{
    void* common = nullptr;
    void* i18n = nullptr;
    std::string suffix; // "_74", or empty for an ICU built without versioned names
};

// Older ICUs lack functions the browser calls (ucol_strcollUTF8 came with 50).
constexpr int kOldest = 50;
constexpr int kNewest = 200;

// The major version of the libicuuc already loaded, by its name (libicuuc.so.74), or 0.
int LoadedVersion()
{
    int version = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            const auto at = path.rfind("/libicuuc.so.");
            if (at == std::string_view::npos) return 0;
            const std::string_view rest = path.substr(at + std::strlen("/libicuuc.so."));
            int found = 0;
            const auto [end, error] =
                std::from_chars(rest.data(), rest.data() + rest.size(), found);
            if (error != std::errc() || (end != rest.data() + rest.size() && *end != '.')) return 0;
            *static_cast<int*>(data) = found;
            return 1;
        },
        &version);
    return version;
}

bool Open(Icu& icu, const std::string& common, const std::string& i18n, int version)
{
    icu.common = dlopen(common.c_str(), RTLD_NOW | RTLD_LOCAL);
    icu.i18n = icu.common ? dlopen(i18n.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!icu.i18n) {
        if (icu.common) dlclose(icu.common);
        icu.common = nullptr;
        return false;
    }
    icu.suffix = "_" + std::to_string(version);
    // An ICU built without versioned names has the plain ones only.
    if (!dlsym(icu.common, ("u_strToUTF8" + icu.suffix).c_str())) icu.suffix.clear();
    return true;
}

bool OpenSystems(Icu& icu, int version)
{
    const std::string v = std::to_string(version);
    return Open(icu, "libicuuc.so." + v, "libicui18n.so." + v, version);
}

// The ICU already loaded, else the newest the loader finds, else the disc's own in icu/ beside
// this program's folder. Where there is none at all the program ends as the loader would end
// it for a missing library, so that the disc's autorun starts the browser on the disc's own Qt
// and ICU.
const Icu& TheIcu()
{
    static const Icu icu = [] {
        Icu found;
        const int loaded = LoadedVersion();
        if (loaded >= kOldest && OpenSystems(found, loaded)) return found;
        for (int version = kNewest; version >= kOldest; --version)
            if (OpenSystems(found, version)) return found;
        std::error_code ec;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        const auto lib = program.parent_path().parent_path() / "icu";
        const std::string v = std::to_string(U_ICU_VERSION_MAJOR_NUM);
        // Its data first, by its path: the loader then has it when the others ask for it by
        // name, whatever paths this program's file names.
        if (!ec && dlopen((lib / ("libicudata.so." + v)).c_str(), RTLD_NOW | RTLD_LOCAL) &&
            Open(found, lib / ("libicuuc.so." + v), lib / ("libicui18n.so." + v),
                 U_ICU_VERSION_MAJOR_NUM))
            return found;
        std::fprintf(stderr, "discbrowser: no ICU library (libicuuc, libicui18n) found\n");
        std::_Exit(127);
    }();
    return icu;
}

// The function `name` of the ICU found, of the type of F, found once.
template <auto F> auto Function(Part part, const char* name)
{
    static const auto function = [part, name] {
        const Icu& icu = TheIcu();
        void* library = part == Part::kCommon ? icu.common : icu.i18n;
        void* symbol = dlsym(library, (name + icu.suffix).c_str());
        if (!symbol) {
            std::fprintf(stderr, "discbrowser: ICU has no %s%s\n", name, icu.suffix.c_str());
            std::_Exit(127);
        }
        return reinterpret_cast<decltype(F)>(symbol);
    }();
    return function;
}

} // namespace

// Each of ICU's names (the headers make ucol_open ucol_open_72) forwards to the same function
// of the ICU found.
#define FORWARD(part, name) Function<&name>(Part::part, #name)

extern "C" {

ICU_FORWARD char* u_strToUTF8(char* dest, int32_t destCapacity, int32_t* pDestLength,
                              const UChar* src, int32_t srcLength, UErrorCode* pErrorCode)
{
    return FORWARD(kCommon, u_strToUTF8)(dest, destCapacity, pDestLength, src, srcLength,
                                         pErrorCode);
}

ICU_FORWARD UCaseMap* ucasemap_open(const char* locale, uint32_t options, UErrorCode* pErrorCode)
{
    return FORWARD(kCommon, ucasemap_open)(locale, options, pErrorCode);
}

ICU_FORWARD int32_t ucasemap_utf8FoldCase(const UCaseMap* csm, char* dest, int32_t destCapacity,
                                          const char* src, int32_t srcLength,
                                          UErrorCode* pErrorCode)
{
    return FORWARD(kCommon, ucasemap_utf8FoldCase)(csm, dest, destCapacity, src, srcLength,
                                                   pErrorCode);
}

ICU_FORWARD void ucnv_close(UConverter* converter)
{
    FORWARD(kCommon, ucnv_close)(converter);
}

ICU_FORWARD int32_t ucnv_fromAlgorithmic(UConverter* cnv, UConverterType algorithmicType,
                                         char* target, int32_t targetCapacity, const char* source,
                                         int32_t sourceLength, UErrorCode* pErrorCode)
{
    return FORWARD(kCommon, ucnv_fromAlgorithmic)(cnv, algorithmicType, target, targetCapacity,
                                                  source, sourceLength, pErrorCode);
}

ICU_FORWARD UConverter* ucnv_open(const char* converterName, UErrorCode* err)
{
    return FORWARD(kCommon, ucnv_open)(converterName, err);
}

ICU_FORWARD void ucnv_reset(UConverter* converter)
{
    FORWARD(kCommon, ucnv_reset)(converter);
}

ICU_FORWARD int32_t ucnv_toUChars(UConverter* cnv, UChar* dest, int32_t destCapacity,
                                  const char* src, int32_t srcLength, UErrorCode* pErrorCode)
{
    return FORWARD(kCommon, ucnv_toUChars)(cnv, dest, destCapacity, src, srcLength, pErrorCode);
}

ICU_FORWARD void uiter_setUTF8(UCharIterator* iter, const char* s, int32_t length)
{
    FORWARD(kCommon, uiter_setUTF8)(iter, s, length);
}

ICU_FORWARD void ucol_close(UCollator* coll)
{
    FORWARD(kI18n, ucol_close)(coll);
}

ICU_FORWARD int32_t ucol_nextSortKeyPart(const UCollator* coll, UCharIterator* iter,
                                         uint32_t state[2], uint8_t* dest, int32_t count,
                                         UErrorCode* status)
{
    return FORWARD(kI18n, ucol_nextSortKeyPart)(coll, iter, state, dest, count, status);
}

ICU_FORWARD UCollator* ucol_open(const char* loc, UErrorCode* status)
{
    return FORWARD(kI18n, ucol_open)(loc, status);
}

ICU_FORWARD void ucol_setStrength(UCollator* coll, UCollationStrength strength)
{
    FORWARD(kI18n, ucol_setStrength)(coll, strength);
}

ICU_FORWARD UCollationResult ucol_strcollUTF8(const UCollator* coll, const char* source,
                                              int32_t sourceLength, const char* target,
                                              int32_t targetLength, UErrorCode* status)
{
    return FORWARD(kI18n, ucol_strcollUTF8)(coll, source, sourceLength, target, targetLength,
                                            status);
}

ICU_FORWARD void ucsdet_close(UCharsetDetector* ucsd)
{
    FORWARD(kI18n, ucsdet_close)(ucsd);
}

ICU_FORWARD const UCharsetMatch** ucsdet_detectAll(UCharsetDetector* ucsd, int32_t* matchesFound,
                                                   UErrorCode* status)
{
    return FORWARD(kI18n, ucsdet_detectAll)(ucsd, matchesFound, status);
}

ICU_FORWARD int32_t ucsdet_getConfidence(const UCharsetMatch* ucsm, UErrorCode* status)
{
    return FORWARD(kI18n, ucsdet_getConfidence)(ucsm, status);
}

ICU_FORWARD const char* ucsdet_getName(const UCharsetMatch* ucsm, UErrorCode* status)
{
    return FORWARD(kI18n, ucsdet_getName)(ucsm, status);
}

ICU_FORWARD UCharsetDetector* ucsdet_open(UErrorCode* status)
{
    return FORWARD(kI18n, ucsdet_open)(status);
}

ICU_FORWARD void ucsdet_setText(UCharsetDetector* ucsd, const char* textIn, int32_t len,
                                UErrorCode* status)
{
    FORWARD(kI18n, ucsdet_setText)(ucsd, textIn, len, status);
}

// Not called by the browser, but by the catalogue's tests to write their fixtures, so that
// those tests run on this layer as well.

ICU_FORWARD UChar* u_strFromUTF8(UChar* dest, int32_t destCapacity, int32_t* pDestLength,
                                 const char* src, int32_t srcLength, UErrorCode* pErrorCode)
{
    return FORWARD(kCommon, u_strFromUTF8)(dest, destCapacity, pDestLength, src, srcLength,
                                           pErrorCode);
}

ICU_FORWARD int32_t ucnv_fromUChars(UConverter* cnv, char* dest, int32_t destCapacity,
                                    const UChar* src, int32_t srcLength, UErrorCode* pErrorCode)
{
    return FORWARD(kCommon, ucnv_fromUChars)(cnv, dest, destCapacity, src, srcLength, pErrorCode);
}

ICU_FORWARD int8_t ucnv_getMaxCharSize(const UConverter* converter)
{
    return FORWARD(kCommon, ucnv_getMaxCharSize)(converter);
}

ICU_FORWARD void ucnv_setSubstChars(UConverter* converter, const char* subChars, int8_t len,
                                    UErrorCode* err)
{
    FORWARD(kCommon, ucnv_setSubstChars)(converter, subChars, len, err);
}

} // extern "C"
