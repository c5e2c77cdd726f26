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

/* byte-wise initialisers of the odd-sized integer types */
#define U24_SET(b2, b1, b0) { { (b0), (b1), (b2) } }
#define I24_SET(b2, b1, b0) { { (b0), (b1), (b2) } }
#define U40_SET(b4, b3, b2, b1, b0) { { (b0), (b1), (b2), (b3), (b4) } }
#define U48_SET(b5, b4, b3, b2, b1, b0) { { (b0), (b1), (b2), (b3), (b4), (b5) } }
#define U64_SET(b7, b6, b5, b4, b3, b2, b1, b0) \
    ((UNSIGNED64)(b0) | ((UNSIGNED64)(b1) << 8) | ((UNSIGNED64)(b2) << 16) | ((UNSIGNED64)(b3) << 24) \
     | ((UNSIGNED64)(b4) << 32) | ((UNSIGNED64)(b5) << 40) | ((UNSIGNED64)(b6) << 48) | ((UNSIGNED64)(b7) << 56))

#endif /* CORE_DATATYPE_H */
