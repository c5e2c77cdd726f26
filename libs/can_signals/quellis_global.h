/*
 * Makes QUELLIS_EXPORT export symbols when QUELLIS_LIBRARY is defined and import them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(QUELLIS_LIBRARY)
#  define QUELLIS_EXPORT Q_DECL_EXPORT
#else
#  define QUELLIS_EXPORT Q_DECL_IMPORT
#endif
