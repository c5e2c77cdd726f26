#include "fennix.h"

namespace Fennix {

const QString version = QStringLiteral("0.9");

} // namespace Fennix
