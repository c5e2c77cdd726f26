#ifndef ICO_ODACCESS_H
#define ICO_ODACCESS_H 1

/* Internal object dictionary access of the stack, for the CiA 510 server
 * of a J1939 line. */
#include <co_odaccess.h>

void icoOdAccessVarInit(void);

#endif /* ICO_ODACCESS_H */
