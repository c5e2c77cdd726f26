/*
 * Marks library symbols as exported or imported, depending on TARROW_LIBRARY.
 */
#pragma once

#include <QtGlobal>

#if defined(TARROW_LIBRARY)
#  define TARROW_EXPORT Q_DECL_EXPORT
#else
#  define TARROW_EXPORT Q_DECL_IMPORT
#endif
