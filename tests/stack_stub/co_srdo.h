#ifndef CO_SRDO_H
#define CO_SRDO_H 1

/*
 * CANopen Safety (SRDO) part of the stack stand-in: the types and names that
 * the fragments of a generated "gen_srdo.c" refer to. CO_MULTI_LINE or
 * CAN_MULTI_LINE selects the per-line forms of the entry tables.
 */

#include <co_datatype.h>

#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE)
# define CO_SRDO_STUB_MULTI_LINE 1
#endif

/* the CAN line selector of the per-line switches */
#ifndef CAN_LINE
# define CAN_LINE canLine
#endif

#ifndef NULL
# define NULL ((void *)0)
#endif

#define CO_SRDO_DATA_UNKNOWN 0u

/* configuration and state of one SRDO */
typedef struct {
    UNSIGNED8   direction;
    UNSIGNED16  refreshTime;
    UNSIGNED8   srvt;
    UNSIGNED8   transType;
    UNSIGNED32  cobId1;
    UNSIGNED32  cobId2;
    UNSIGNED8   mapCnt;
    UNSIGNED8   mapLen;
    UNSIGNED8   dataValid;
    UNSIGNED8   maxMapCnt;
    const UNSIGNED32 *mapTable;
    UNSIGNED16  signature;
#ifdef CORE_CAN_TIMESTAMP_SUPPORTED
    UNSIGNED32  timeStamp;
#endif
} CO_SRDO_DATA_T;

/* object dictionary entry of a mapped process variable (static form) */
#ifdef CO_SRDO_STUB_MULTI_LINE
# define CO_SRDO_STUB_ENTRY(name, type) \
    typedef struct { UNSIGNED8 line; UNSIGNED16 index; UNSIGNED8 subIndex; type *pVar; UNSIGNED8 srdoNr; } name
#else
# define CO_SRDO_STUB_ENTRY(name, type) \
    typedef struct { UNSIGNED16 index; UNSIGNED8 subIndex; type *pVar; UNSIGNED8 srdoNr; } name
#endif
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_U8_T, UNSIGNED8);
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_U16_T, UNSIGNED16);
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_U32_T, UNSIGNED32);
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_U64_T, UNSIGNED64);
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_I8_T, INTEGER8);
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_I16_T, INTEGER16);
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_I32_T, INTEGER32);
CO_SRDO_STUB_ENTRY(SRDO_OD_ENTRY_R32_T, REAL32);

#endif /* CO_SRDO_H */
