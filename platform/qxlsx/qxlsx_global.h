/*
 * Exports the library's symbols while QXLSX_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(QXLSX_LIBRARY)
#define QXLSX_EXPORT Q_DECL_EXPORT
#else
#define QXLSX_EXPORT Q_DECL_IMPORT
#endif
