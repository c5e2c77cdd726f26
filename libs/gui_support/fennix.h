#pragma once

#include "fennix_global.h"

#include <QString>

namespace Fennix {

// Version of the library itself ("0.9"), independent of the application's.
FENNIX_EXPORT extern const QString version;

} // namespace Fennix
