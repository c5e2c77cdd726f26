/*
 * Exports the library's symbols when MORVANE_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(MORVANE_LIBRARY)
#  define MORVANE_EXPORT Q_DECL_EXPORT
#else
#  define MORVANE_EXPORT Q_DECL_IMPORT
#endif
