#ifndef RAWCAN_RAWCAN_H
#define RAWCAN_RAWCAN_H 1

/*
 * Raw CAN part of the stack stand-in: the identifier tables and calls that
 * a generated "gen_mp.c" or "gen_rawcan.c" uses, for the classic and the V4
 * stack. The stack of the "gen_define.h" included before is told by its
 * COB count define (CORE_COB_COUNTS: V4), tested before co_canopen.h gives
 * it a default; its multi-line define selects the per-line call.
 */

#include <gen_define.h>

#if !defined(MP_STUB_V4) && (defined(CORE_COB_COUNTS) || defined(CORE_COB_CNT))
# define MP_STUB_V4 1
#endif
#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE)
# define MP_STUB_MULTI_LINE 1
#endif

/* The V4 file defines commonInitVars and serviceInitVars itself. */
#if defined(MP_STUB_V4) && !defined(J1939_STUB_NO_INIT_EXTERNS)
# define J1939_STUB_NO_INIT_EXTERNS 1
#endif

#include <co_canopen.h>
/* the protocol constants and the classic common initialisation */
#include <j1939_j1939.h>

#ifndef RAWCAN_STUB_LINES
# define RAWCAN_STUB_LINES 32
#endif

/* one mapped data element of an identifier */
typedef struct {
    void        *pVariable;
#ifdef MP_STUB_V4
    UNSIGNED16   bitPosition;
#endif
    UNSIGNED16   bitLength;
    CORE_DTYPE_T dataType;
} CORE_MAPPING_T;

typedef struct {
    UNSIGNED32 canId;
    const CORE_MAPPING_T *pMapping;
    UNSIGNED16 cycleTime;
    UNSIGNED16 inhibitTime;
    UNSIGNED16 mappingCnt;
} RAWCAN_TR_CONFIG_T;

typedef struct {
    UNSIGNED32 canId;
    UNSIGNED32 ignoreMask;
    const CORE_MAPPING_T *pMapping;
#ifdef MP_STUB_V4
    UNSIGNED16 monitorTime;
#endif
    UNSIGNED16 mappingCnt;
} RAWCAN_REC_CONFIG_T;

typedef struct {
    const RAWCAN_TR_CONFIG_T *pTransmitConfig;
    UNSIGNED16 transmitCnt;
    const RAWCAN_REC_CONFIG_T *pReceiveConfig;
    UNSIGNED16 receiveCnt;
} RAWCAN_CONFIG_T;

/* counts per line; the older form of the classic stack (without
 * STUB_NEW_INIT_STRUCTURE) lists the buffers and COBs first */
typedef struct {
    UNSIGNED8  structVersion;
#if !defined(MP_STUB_V4) && !defined(STUB_NEW_INIT_STRUCTURE)
    UNSIGNED16 recBufferCounts[RAWCAN_STUB_LINES];
    UNSIGNED16 trBufferCounts[RAWCAN_STUB_LINES];
    UNSIGNED16 cobCounts[RAWCAN_STUB_LINES];
#endif
    UNSIGNED16 receiveCounts[RAWCAN_STUB_LINES];
    UNSIGNED16 transmitCounts[RAWCAN_STUB_LINES];
} RAWCAN_SERVICE_INIT_VAL_T;

RET_T rawcanStackInit_common(const RAWCAN_SERVICE_INIT_VAL_T *initVars);
#ifdef MP_STUB_MULTI_LINE
RET_T rawcanStackInit_line(UNSIGNED8 canLine, const RAWCAN_CONFIG_T *pConfig);
#else
RET_T rawcanStackInit_line(const RAWCAN_CONFIG_T *pConfig);
#endif

#endif /* RAWCAN_RAWCAN_H */
