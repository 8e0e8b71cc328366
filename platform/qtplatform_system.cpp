#include "platform/qtplatform.h"

namespace platform {

void ChooseQtPlatform() {}

} // namespace platform
