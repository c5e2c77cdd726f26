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

typedef UNSIGNED8 MP_PROTOCOL_TYPE_T;
typedef UNSIGNED8 CORE_PROTOCOL_TYPE_T;
typedef UNSIGNED8 CO_LINE_TYPE;
typedef UNSIGNED8 CAN_LINE_TYPE;

#ifndef MP_STUB_LINES
# define MP_STUB_LINES 32
#endif

typedef UNSIGNED8 (*CO_NODE_ID_FUNCTION_T)(void);

/* instance counts of the CANopen services per line */
typedef struct {
    UNSIGNED8  structVersion;
    UNSIGNED16 objectCnt[MP_STUB_LINES];
    UNSIGNED16 txPdoCnt[MP_STUB_LINES];
    UNSIGNED16 rxPdoCnt[MP_STUB_LINES];
#ifdef CO_SRDO_SUPPORTED
    UNSIGNED16 srdoCnt[MP_STUB_LINES];
#endif
    UNSIGNED16 ssdoCnt[MP_STUB_LINES];
    UNSIGNED16 csdoCnt[MP_STUB_LINES];
#if defined(MP_STUB_V4) && defined(CO_USDO_SERVER_MAX_CONN_CNT)
    UNSIGNED16 usdoServerCnt[MP_STUB_LINES];
#endif
#if defined(MP_STUB_V4) && defined(CO_USDO_CLIENT_MAX_CONN_CNT)
    UNSIGNED16 usdoClientCnt[MP_STUB_LINES];
#endif
    UNSIGNED16 errCtrlCnt[MP_STUB_LINES];
    UNSIGNED16 errHistCnt[MP_STUB_LINES];
    UNSIGNED16 actErrHistCnt[MP_STUB_LINES];
    UNSIGNED16 emcyConsCnt[MP_STUB_LINES];
#ifdef CO_NETWORK_ROUTING_CNT
    UNSIGNED16 routingCnt[MP_STUB_LINES];
#endif
    UNSIGNED16 assignCnt[MP_STUB_LINES];
    UNSIGNED16 guardingCnt[MP_STUB_LINES];
    UNSIGNED8  nodeId[MP_STUB_LINES];
    CO_NODE_ID_FUNCTION_T nodeIdFunction[MP_STUB_LINES];
} CO_SERVICE_INIT_VAL_T;

void coCanOpenStackVarInit(const CO_SERVICE_INIT_VAL_T *pInitVals);
RET_T coEventRegister_LOAD_PARA(CO_EVENT_STORE_T pFunction);
RET_T coPdoNetworkRouting(void);
void icoOdAccessVarInit(void);

#ifdef MP_STUB_MULTI_LINE
# define MP_STUB_LINE UNSIGNED8 canLine,
# define MP_STUB_LINE_ONLY UNSIGNED8 canLine
#else
# define MP_STUB_LINE
# define MP_STUB_LINE_ONLY void
#endif

RET_T coOdInitOdPtr(MP_STUB_LINE const CO_OD_ASSIGN_T *pAssign, UNSIGNED16 assignCnt,
                    const CO_OBJECT_DESC_T *pDescription, UNSIGNED16 descriptionCnt, void *pEvents,
                    const CO_OD_DATA_VARIABLES_T *pVariables);
RET_T coSdoServerInit(MP_STUB_LINE UNSIGNED8 server);
RET_T coUsdoServerInit(MP_STUB_LINE_ONLY);
RET_T coSdoClientInit(MP_STUB_LINE UNSIGNED8 client);
RET_T coErrorCtrlInit(MP_STUB_LINE UNSIGNED16 heartbeatTime, UNSIGNED8 consumerCnt);
RET_T coEmcyProducerInit(MP_STUB_LINE_ONLY);
RET_T coSyncInit(MP_STUB_LINE UNSIGNED32 cobId);
RET_T coEmcyConsumerInit(MP_STUB_LINE UNSIGNED8 consumerCnt);
RET_T coTimeInit(MP_STUB_LINE BOOL_T producer, BOOL_T consumer);
RET_T coSrdInit(MP_STUB_LINE_ONLY);
RET_T coGfcInit(MP_STUB_LINE BOOL_T producer, BOOL_T consumer);
RET_T coSrdoInit(MP_STUB_LINE UNSIGNED16 srdo);
void coLedInit(MP_STUB_LINE_ONLY);
RET_T coLssInit(MP_STUB_LINE_ONLY);
RET_T coLssMasterInit(MP_STUB_LINE_ONLY);
RET_T coIdNegoInit(MP_STUB_LINE_ONLY);
RET_T coNmtInit(MP_STUB_LINE UNSIGNED8 master);
RET_T isoTpInit(MP_STUB_LINE_ONLY);

#endif /* MP_MP_H */
