/*
 * Marks classes as exported inside the library and imported elsewhere.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(FENNIX_LIBRARY)
#define FENNIX_EXPORT Q_DECL_EXPORT
#else
#define FENNIX_EXPORT Q_DECL_IMPORT
#endif
