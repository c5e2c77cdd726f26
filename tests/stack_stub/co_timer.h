#ifndef CO_TIMER_H
#define CO_TIMER_H 1

/* Included by generated J1939 safety code; nothing of it is used there. */
#include <co_datatype.h>

#endif /* CO_TIMER_H */
