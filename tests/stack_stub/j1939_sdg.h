#ifndef J1939_SDG_H
#define J1939_SDG_H 1

/*
 * J1939 functional safety (SDG) part of the stack stand-in: the types and
 * calls that a generated "gen_sdg.c" uses, for the classic and the V4 stack.
 * CO_MULTI_LINE (classic) or CAN_MULTI_LINE (V4) selects the per-line forms.
 */

#include <co_datatype.h>

#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE)
# define J1939_SDG_STUB_MULTI_LINE 1
#endif

/* the "null" source address: a reception record not yet in use */
#ifndef J1939_ADDR_NOT_VALID
# define J1939_ADDR_NOT_VALID 0xfeu
#endif
#ifndef J1939_SDG_REC_ADDR_CNT
# define J1939_SDG_REC_ADDR_CNT 1u
#endif

/* the CAN line parameter of the per-line functions */
#ifndef CO_LINE_TYPE
# define CO_LINE_TYPE UNSIGNED8
#endif
#ifndef CO_LINE
# define CO_LINE canLine
#endif

typedef enum {
    SDG_TYPE_0 = 0,
    SDG_TYPE_1,
    SDG_TYPE_2,
    SDG_FUSA_PROFILE_1
} SDG_TYPE_T;

/* configuration of a received SDG; the classic stack (SDG_CLASSIC) has the
 * first three members only */
typedef struct {
    UNSIGNED32  pgn;
    UNSIGNED16  cycleTime;
    UNSIGNED16  inhibitTime;
#ifndef SDG_CLASSIC
    SDG_TYPE_T  sdgType;
    UNSIGNED16  dataLen;
#endif
} SDG_REC_CONFIG_T;

/* state of one received SDG from one source address */
typedef struct {
    UNSIGNED8   srcAddr;
    UNSIGNED8   seqCnt;
    UNSIGNED16  timer;
} SDG_REC_T;

/* configuration and state of a transmitted SDG */
typedef struct {
    UNSIGNED32  pgn;
    UNSIGNED16  cycleTime;
    SDG_TYPE_T  sdgType;
} SDG_TR_CONFIG_T;

typedef struct {
    UNSIGNED8   seqCnt;
    UNSIGNED16  timer;
} SDG_TR_T;

#ifdef J1939_SDG_STUB_MULTI_LINE
RET_T genSdgGetTxPgn(CO_LINE_TYPE CO_LINE, UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetRxPgn(CO_LINE_TYPE CO_LINE, UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetTxSct(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED32 *pSct);
RET_T genSdgTransmitMapping(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
RET_T genSdgReceiveMapping(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
SDG_REC_T *genSdgGetRecord(CO_LINE_TYPE CO_LINE, UNSIGNED16 recSdg, UNSIGNED8 srcAddr);
CO_CONST SDG_REC_CONFIG_T *genSdgGetRecConfig(CO_LINE_TYPE CO_LINE, UNSIGNED16 recSdg);
/* application indication before a safety message is packed */
void sdgProducerIndication(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn);
#else
RET_T genSdgGetTxPgn(UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetRxPgn(UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetTxSct(UNSIGNED32 pgn, UNSIGNED32 *pSct);
RET_T genSdgTransmitMapping(UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
RET_T genSdgReceiveMapping(UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
SDG_REC_T *genSdgGetRecord(UNSIGNED16 recSdg, UNSIGNED8 srcAddr);
CO_CONST SDG_REC_CONFIG_T *genSdgGetRecConfig(UNSIGNED16 recSdg);
void sdgProducerIndication(UNSIGNED32 pgn);
#endif
UNSIGNED16 genSdgLoopCounter(void);
void genSdgShutDown(void);

#endif /* J1939_SDG_H */
