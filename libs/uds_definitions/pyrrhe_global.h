/*
 * Exports the library's symbols when PYRRHE_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtGlobal>

#if defined(PYRRHE_LIBRARY)
#  define PYRRHE_EXPORT Q_DECL_EXPORT
#else
#  define PYRRHE_EXPORT Q_DECL_IMPORT
#endif
