#ifndef IJ1939_TRANSMIT_H
#define IJ1939_TRANSMIT_H 1

/* Included by generated J1939 safety code; nothing of it is used there. */
#include <co_datatype.h>

#endif /* IJ1939_TRANSMIT_H */
