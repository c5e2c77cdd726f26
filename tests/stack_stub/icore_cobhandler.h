#ifndef ICORE_COBHANDLER_H
#define ICORE_COBHANDLER_H 1

/* Internal task, COB handler and queue interfaces of the stack: nothing a
 * generated file refers to. */
#include <core_datatype.h>

#endif /* ICORE_COBHANDLER_H */
