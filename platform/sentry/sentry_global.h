/*
 * Exports the layer's functions while SENTRY_LOCAL_LIBRARY is defined, imports them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(SENTRY_LOCAL_LIBRARY)
#define SENTRY_EXPORT Q_DECL_EXPORT
#else
#define SENTRY_EXPORT Q_DECL_IMPORT
#endif
