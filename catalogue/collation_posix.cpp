/*
 * Gives no user locale, so on POSIX the locale comes only from the environment.
 */
#include "catalogue/collation.h"

namespace catalogue {

std::string LineCollator::UserLocale()
{
    return {};
}

} // namespace catalogue
