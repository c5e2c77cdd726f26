#ifndef CORE_DATATYPE_H
#define CORE_DATATYPE_H 1

#include <co_datatype.h>

#ifndef CORE_CONST
# define CORE_CONST const
#endif
#ifndef CORE_STORAGE_CLASS
# define CORE_STORAGE_CLASS
#endif
#ifndef CORE_CONST_STORAGE_CLASS
# define CORE_CONST_STORAGE_CLASS
#endif

#define CORE_HANDLE_WATCHDOG

/* the line that multi-line code passes first to every indication; the
 * "gen_define.h" included before says whether the code is multi-line */
#ifndef CAN_LINE_TYPE
# define CAN_LINE_TYPE UNSIGNED8
#endif
#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE)
# define CORE_STUB_LINE_ARG(type) type,
#else
# define CORE_STUB_LINE_ARG(type)
#endif

/* type of a value: of a J1939 mapping entry, of a V4 object description
 * row and of a V4 PDO mapping entry */
typedef enum {
    CORE_DTYPE_U1 = 1, CORE_DTYPE_U2, CORE_DTYPE_U3, CORE_DTYPE_U4, CORE_DTYPE_U5, CORE_DTYPE_U6, CORE_DTYPE_U7,
    CORE_DTYPE_U8, CORE_DTYPE_U16, CORE_DTYPE_U32, CORE_DTYPE_U40, CORE_DTYPE_U48, CORE_DTYPE_U56, CORE_DTYPE_U64,
    CORE_DTYPE_I8, CORE_DTYPE_I16, CORE_DTYPE_I24, CORE_DTYPE_I32, CORE_DTYPE_I40, CORE_DTYPE_I48, CORE_DTYPE_I56,
    CORE_DTYPE_I64, CORE_DTYPE_R32, CORE_DTYPE_R64, CORE_DTYPE_US, CORE_DTYPE_D,
    CORE_DTYPE_TOD, CORE_DTYPE_TD, CORE_DTYPE_VSN, CORE_DTYPE_VSA, CORE_DTYPE_UTF8,
    CORE_DTYPE_STRING_NULL, CORE_DTYPE_STRING_ASTERIKS, CORE_DTYPE_NON_NUMERIC,
    CORE_DTYPE_BOOL, CORE_DTYPE_U24, CORE_DTYPE_U9, CORE_DTYPE_U10, CORE_DTYPE_U11, CORE_DTYPE_U12,
    CORE_DTYPE_U13, CORE_DTYPE_U14, CORE_DTYPE_U15, CORE_DTYPE_U18, CORE_DTYPE_U19, CORE_DTYPE_U21,
    CORE_DTYPE_U29, CORE_DTYPE_DOMAIN, CORE_DTYPE_OCTET_STRING
} CORE_DTYPE_T;

/* byte-wise initialisers of the odd-sized integer types */
#define U24_SET(b2, b1, b0) { { (b0), (b1), (b2) } }
#define I24_SET(b2, b1, b0) { { (b0), (b1), (b2) } }
#define U40_SET(b4, b3, b2, b1, b0) { { (b0), (b1), (b2), (b3), (b4) } }
#define U48_SET(b5, b4, b3, b2, b1, b0) { { (b0), (b1), (b2), (b3), (b4), (b5) } }
#define U64_SET(b7, b6, b5, b4, b3, b2, b1, b0) \
    ((UNSIGNED64)(b0) | ((UNSIGNED64)(b1) << 8) | ((UNSIGNED64)(b2) << 16) | ((UNSIGNED64)(b3) << 24) \
     | ((UNSIGNED64)(b4) << 32) | ((UNSIGNED64)(b5) << 40) | ((UNSIGNED64)(b6) << 48) | ((UNSIGNED64)(b7) << 56))

#endif /* CORE_DATATYPE_H */
