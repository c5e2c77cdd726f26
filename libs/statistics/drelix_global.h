/*
 * Exports the library's symbols when DRELIX_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(DRELIX_LIBRARY)
#  define DRELIX_EXPORT Q_DECL_EXPORT
#else
#  define DRELIX_EXPORT Q_DECL_IMPORT
#endif
