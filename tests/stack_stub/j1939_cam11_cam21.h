#ifndef J1939_CAM11_CAM21_H
#define J1939_CAM11_CAM21_H 1

/* CiA 510 CAM11/CAM21 bridge: the object dictionary of its SDO server */

#include <core_datatype.h>
#include <co_odaccess.h>

#endif /* J1939_CAM11_CAM21_H */
