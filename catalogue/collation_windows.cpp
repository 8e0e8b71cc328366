#include "catalogue/collation.h"

#include <windows.h>

namespace catalogue {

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
