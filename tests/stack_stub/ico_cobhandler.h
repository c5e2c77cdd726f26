#ifndef ICO_COBHANDLER_H
#define ICO_COBHANDLER_H 1

/* Included by generated J1939 safety code; nothing of it is used there. */
#include <co_datatype.h>

#endif /* ICO_COBHANDLER_H */
