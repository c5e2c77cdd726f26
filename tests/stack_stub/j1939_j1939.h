#ifndef J1939_J1939_H
#define J1939_J1939_H 1

/*
 * J1939 part of the stack stand-in: the types, constants and calls that a
 * generated "gen_pgn.c" uses, for the classic and the V4 stack.
 *
 * The layout follows the "gen_define.h" included before: only the V4 stack's
 * header defines J1939_RECEIVE_PGN_CFG_CNT, so that define selects the V4
 * structures. CO_MULTI_LINE (classic) or CAN_MULTI_LINE (V4) selects the
 * per-line forms of the calls. Define J1939_STUB_NO_INIT_EXTERNS to leave
 * out the declarations of commonInitVars and serviceInitVars, which a
 * generated file of the older initialisation form only refers to.
 */

#include <gen_define.h>
#include <core_datatype.h>
#include <co_canopen.h>

#ifndef J1939_MAX_LINES
# define J1939_MAX_LINES 32
#endif

#if defined(J1939_RECEIVE_PGN_CFG_CNT)
# define J1939_STUB_V4 1
#endif
#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE)
# define J1939_STUB_MULTI_LINE 1
#endif

/* type of a mapped value: CORE_DTYPE_T of core_datatype.h */
typedef CORE_DTYPE_T J1939_DTYPE_T;

/* CAN FD assurance of a parameter group */
typedef enum {
    J1939_ATF_SAE_NONE = 0,
    J1939_ATF_MANU_CYBERSEC_32,
    J1939_ATF_MANU_CYBERSEC_64,
    J1939_ATF_MANU_FUNC_SAFETY_32,
    J1939_ATF_MANU_FUNC_SAFETY_64,
    J1939_ATF_MANU_FUNC_CYB_SAFE_32
} J1939_ATF_T;
typedef enum {
    J1939_ADT_NONE = 0,
    J1939_ADT_MANU_CYBERSEC,
    J1939_ADT_MANU_FUNC_SAFETY,
    J1939_ADT_MANU_FUNC_CYB_SAFE
} J1939_ADT_T;
#ifndef INVALID_VALUE
# define INVALID_VALUE 0xffu
#endif

/* service counts, one array per kind. The older form of the classic stack
 * (without STUB_NEW_INIT_STRUCTURE) lists buffers, COBs and PGNs; the newer
 * forms list the PGNs and SDO channels (V4: receive configurations first),
 * then the safety counts and the CAN FD buffers (V4: the other way round). */
#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
# define J1939_STUB_FD_COUNTS(kind) UNSIGNED16 kind[J1939_MAX_LINES];
#else
# define J1939_STUB_FD_COUNTS(kind)
#endif
#ifdef J1939_SDG_SUPPORTED
# define J1939_STUB_SDG_COUNTS UNSIGNED16 sdgTransCounts[J1939_MAX_LINES]; UNSIGNED16 sdgRecCounts[J1939_MAX_LINES];
#else
# define J1939_STUB_SDG_COUNTS
#endif
typedef struct {
    UNSIGNED8  structVersion;
#if defined(J1939_STUB_V4)
    UNSIGNED16 receiveCfgCounts[J1939_MAX_LINES];
    UNSIGNED16 receiveCounts[J1939_MAX_LINES];
    UNSIGNED16 transmitCounts[J1939_MAX_LINES];
    UNSIGNED16 ssdoCounts[J1939_MAX_LINES];
    UNSIGNED16 csdoCounts[J1939_MAX_LINES];
    J1939_STUB_FD_COUNTS(destBufferCounts)
    J1939_STUB_SDG_COUNTS
#elif defined(STUB_NEW_INIT_STRUCTURE)
    UNSIGNED16 receiveCounts[J1939_MAX_LINES];
    UNSIGNED16 transmitCounts[J1939_MAX_LINES];
    UNSIGNED16 ssdoCounts[J1939_MAX_LINES];
    UNSIGNED16 csdoCounts[J1939_MAX_LINES];
    J1939_STUB_SDG_COUNTS
    J1939_STUB_FD_COUNTS(destBufferCounts)
#else
    UNSIGNED16 recBufferCounts[J1939_MAX_LINES];
    UNSIGNED16 trBufferCounts[J1939_MAX_LINES];
    UNSIGNED16 cobCounts[J1939_MAX_LINES];
    UNSIGNED16 receiveCounts[J1939_MAX_LINES];
    UNSIGNED16 transmitCounts[J1939_MAX_LINES];
#endif
} J1939_SERVICE_INIT_VAL_T;

#ifdef J1939_STUB_V4

typedef struct {
    UNSIGNED32 spn;
    UNSIGNED16 bitPosition;
    UNSIGNED16 bitLength;
    UNSIGNED8  dataType;
#ifdef J1939_DYNAMIC_PGN
    UNSIGNED8  dynamic;
#endif
} J1939_MAPPING_T;

typedef struct {
    UNSIGNED32 pgn;
    const J1939_MAPPING_T *pMapping;
    UNSIGNED8 * const *pData;
    UNSIGNED16 mappingCnt;
#ifdef J1939_MULTI_SRC_ADDR
    UNSIGNED8  sourceAddressCnt;
#endif
    UNSIGNED16 cycleTime;
    UNSIGNED16 inhibitTime;
    UNSIGNED8  priority;
#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
    J1939_ATF_T trailerFormat;
    J1939_ADT_T assuranceType;
    UNSIGNED8  assuranceDataSize;
#endif
} J1939_PGN_CONFIG_T;

/* the stack's own mapping of the NAME (nine fields) */
extern const J1939_MAPPING_T j1939AddressClaimMapping[];

typedef CORE_COMMON_INIT_VAL_T J1939_STUB_COMMON_INIT_VAL_T;

#else /* classic stack */

typedef struct {
    void      *pVariable;
    UNSIGNED16 bitLength;
    UNSIGNED32 spn;
    UNSIGNED8  dataType;
#ifdef J1939_DYNAMIC_PGN
    UNSIGNED8  dynamic;
#endif
} J1939_MAPPING_T;

typedef struct {
    UNSIGNED32 pgn;
    const J1939_MAPPING_T *pMapping;
    UNSIGNED16 cycleTime;
    UNSIGNED16 inhibitTime;
    UNSIGNED8  priority;
    UNSIGNED16 mappingCnt;
#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
    J1939_ATF_T trailerFormat;
    J1939_ADT_T assuranceType;
    UNSIGNED8  assuranceDataSize;
#endif
} J1939_PGN_CONFIG_T;

typedef CO_COMMON_INIT_VAL_T J1939_STUB_COMMON_INIT_VAL_T;

#endif /* J1939_STUB_V4 */

typedef struct {
    const J1939_PGN_CONFIG_T *pTransmitConfig;
    UNSIGNED16 transmitCnt;
    const J1939_PGN_CONFIG_T *pReceiveConfig;
    UNSIGNED16 receiveCnt;
    const J1939_PGN_CONFIG_T *pAddressClaimConfig;
    UNSIGNED8  startAddress;
} J1939_CONFIG_T;

#ifndef J1939_STUB_NO_INIT_EXTERNS
extern J1939_STUB_COMMON_INIT_VAL_T commonInitVars;
extern const J1939_SERVICE_INIT_VAL_T serviceInitVars;
#endif

RET_T j1939StackInit_common(const J1939_SERVICE_INIT_VAL_T *pInitVals);
#ifdef J1939_STUB_MULTI_LINE
RET_T j1939StackInit_line(UNSIGNED8 canLine, const J1939_CONFIG_T *pConfig);
RET_T j1939OdInit(UNSIGNED8 canLine);
#else
RET_T j1939StackInit_line(const J1939_CONFIG_T *pConfig);
RET_T j1939OdInit(void);
#endif

#endif /* J1939_J1939_H */
