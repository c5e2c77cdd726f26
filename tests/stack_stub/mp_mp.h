#ifndef MP_MP_H
#define MP_MP_H 1

/*
 * Multi-protocol part of the stack stand-in: what a generated "gen_mp.c"
 * calls to start the protocols of every line, for the classic and the V4
 * stack. The stack and the multi-line form follow the "gen_define.h"
 * included before (see rawcan_rawcan.h); the classic stack's CANopen calls
 * take the line first in the multi-line form.
 */

#include <gen_define.h>
#include <rawcan_rawcan.h>
#include <co_odaccess.h>
#include <ico_odaccess.h>

typedef UNSIGNED8 MP_PROTOCOL_TYPE_T;
typedef UNSIGNED8 CORE_PROTOCOL_TYPE_T;

#ifndef MP_STUB_LINES
# define MP_STUB_LINES 32
#endif

/* The CANopen services and their instance counts are those of co_canopen.h. */

#endif /* MP_MP_H */
