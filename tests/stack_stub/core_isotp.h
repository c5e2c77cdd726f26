/*
 * Provides the ISO-TP addressing formats, and client and server counts of one each unless defined
 * earlier.
 */
#ifndef CORE_ISOTP_H
#define CORE_ISOTP_H 1

#include <core_datatype.h>

#ifndef ISOTP_CLIENT_COUNTS
# define ISOTP_CLIENT_COUNTS 1u
#endif
#ifndef ISOTP_SERVER_COUNTS
# define ISOTP_SERVER_COUNTS 1u
#endif

typedef enum {
    ISOTP_FORMAT_NORMAL = 0,
    ISOTP_FORMAT_NORMAL_FIXED,
    ISOTP_FORMAT_EXTENDED
} ISOTP_FORMAT_T;

#endif /* CORE_ISOTP_H */
