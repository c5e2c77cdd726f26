#ifndef J1939_CAM11_CAM21_H
#define J1939_CAM11_CAM21_H 1

/* CiA 510 CAM11/CAM21 bridge: the object dictionary of its SDO server */

#include <core_datatype.h>
#include <co_odaccess.h>

RET_T j1939OdInit(CO_STUB_CAN_LINE_ONLY);

#endif /* J1939_CAM11_CAM21_H */
