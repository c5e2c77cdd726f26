#ifndef ICORE_QUEUE_H
#define ICORE_QUEUE_H 1

/* Internal task, COB handler and queue interfaces of the stack: nothing a
 * generated file refers to. */
#include <core_datatype.h>

#endif /* ICORE_QUEUE_H */
