#pragma once
// The order of the catalogue: whole lines compared linguistically for the user's locale with
// letter case ignored, equal lines kept once (the first read, with its own spelling).

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace catalogue {

class LineCollator
{
public:
    // An ICU locale name such as "ru_RU"; empty means ICU's root collation.
    explicit LineCollator(const std::string& icuLocale);
    ~LineCollator();
    LineCollator(const LineCollator&) = delete;
    LineCollator& operator=(const LineCollator&) = delete;

    // The locale the user's environment names (LC_ALL, then LC_COLLATE, then LANG), in ICU's
    // form; empty when it names none, or C or POSIX. ICU's en_US_POSIX would order letters by
    // case, so those get the root collation instead. On Windows, where the environment seldom
    // names one, the user's own locale (UserLocale()) when it names none.
    static std::string LocaleFromEnvironment();

    // The locale the system keeps for the user apart from the environment, in ICU's form:
    // Windows' user default locale ("ru-RU" gives "ru_RU"); empty on POSIX, where the
    // environment is the user's word. The system's own part lies with the disc
    // root's (discroot_posix.cpp, discroot_windows.cpp).
    static std::string UserLocale();

    // < 0, 0, > 0 as a compares to b (UTF-8).
    int Compare(std::string_view a, std::string_view b) const;

    // The indices of the lines that survive, in ascending order; the same result as inserting
    // the lines one by one in a sorted list that skips equal lines. For each dropped line,
    // `dropped` (if given) receives the pair (dropped index, kept index).
    std::vector<size_t> SortUnique(std::span<const std::string_view> lines,
                                   std::vector<std::pair<size_t, size_t>>* dropped = nullptr) const;

private:
    UCollator* collator_ = nullptr;
};

} // namespace catalogue
