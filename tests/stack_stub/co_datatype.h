/*
 * Supplies the basic value types, return codes and NMT states on which other stack headers build,
 * directly or through core_datatype.h.
 */
#ifndef CO_DATATYPE_H
#define CO_DATATYPE_H 1

#include <stddef.h>

typedef unsigned char      UNSIGNED8;
typedef unsigned short     UNSIGNED16;
/* Based on int because long is 64 bits wide on LP64 platforms. */
typedef unsigned int       UNSIGNED32;
typedef unsigned long long UNSIGNED64;
typedef signed char        INTEGER8;
typedef signed short       INTEGER16;
typedef signed int         INTEGER32;
typedef signed long long   INTEGER64;
typedef float              REAL32;
typedef double             REAL64;
typedef unsigned char      BOOL_T;

/* Byte arrays keep the exact size without padding; b[0] holds the lowest byte, as U24_SET fills
   it. */
typedef struct { UNSIGNED8 b[3]; } UNSIGNED24;
typedef struct { UNSIGNED8 b[5]; } UNSIGNED40;
typedef struct { UNSIGNED8 b[6]; } UNSIGNED48;
typedef struct { UNSIGNED8 b[3]; } INTEGER24;

#define CO_TRUE  1u
#define CO_FALSE 0u

typedef enum {
    RET_OK = 0,
    RET_INVALID_PARAMETER,
    RET_OUT_OF_MEMORY,
    RET_INTERNAL_ERROR,
    RET_IDX_NOT_FOUND,
    RET_PARAMETER_INVALID,
    RET_MAP_ERROR,
    RET_CO_MAP_ERROR,
    RET_SERVICE_NOT_INITIALIZED,
    RET_NOT_INITIALIZED
} RET_T;

#ifndef CO_CONST
# define CO_CONST const
#endif
#ifndef CO_STORAGE_CLASS
# define CO_STORAGE_CLASS
#endif
#ifndef CO_CONST_STORAGE_CLASS
# define CO_CONST_STORAGE_CLASS
#endif

#define CO_HANDLE_WATCHDOG

/* The explicit numbers match the state codes in CANopen heartbeats, so they must not be
   renumbered. */
typedef enum {
    CO_NMT_STATE_UNKNOWN = 0,
    CO_NMT_STATE_STOPPED = 4,
    CO_NMT_STATE_OPERATIONAL = 5,
    CO_NMT_STATE_PREOP = 127
} CO_NMT_STATE_T;

#endif /* CO_DATATYPE_H */
