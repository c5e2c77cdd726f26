#ifndef ICO_COMMTASK_H
#define ICO_COMMTASK_H 1

/* Internal task, COB handler and queue interfaces of the stack: nothing a
 * generated file refers to. */
#include <core_datatype.h>

#endif /* ICO_COMMTASK_H */
