#ifndef ICO_QUEUE_H
#define ICO_QUEUE_H 1

/* Internal task, COB handler and queue interfaces of the stack: nothing a
 * generated file refers to. */
#include <core_datatype.h>

#endif /* ICO_QUEUE_H */
