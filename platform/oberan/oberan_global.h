/*
 * Exports the library's symbols while OBERAN_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(OBERAN_LIBRARY)
#define OBERAN_EXPORT Q_DECL_EXPORT
#else
#define OBERAN_EXPORT Q_DECL_IMPORT
#endif
