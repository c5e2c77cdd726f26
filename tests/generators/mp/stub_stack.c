/* Stand-ins for the stack calls of a generated multi-protocol file. Each
 * call is written to standard output, one line per call, with what it was
 * configured with; a raw CAN line's tables are walked row by row and every
 * mapped variable is read, so a row pointing at a missing table shows. */

#include <gen_define.h>
#include <mp_mp.h>
#ifdef STUB_UDS
# include <uds_uds.h>
#endif

#include <stdio.h>

#ifdef MP_STUB_MULTI_LINE
/* The macro brings its own trailing comma, so one definition serves both stacks: with several
   lines the parameter list starts with canLine, with one line the macro expands to nothing and the
   next parameter comes first. */
# define STUB_LINE UNSIGNED8 canLine,
# define STUB_LINE_ONLY UNSIGNED8 canLine
# define STUB_LINE_OF ((int)canLine)
#else
# define STUB_LINE
/* A list without further parameters needs its own macro, since the comma of STUB_LINE would be
   left dangling there; without a line it must read void. */
# define STUB_LINE_ONLY void
# define STUB_LINE_OF 0
#endif

#ifdef J1939_STUB_V4
/* Without an initialiser the nine entries are zero. In C a const object at file scope still has
   external linkage, so another source of the program can refer to it. */
const J1939_MAPPING_T j1939AddressClaimMapping[9];
#endif

/* Sum of the bytes read through the mapped pointers. Its value is not printed; it just gives the
   reads a destination. */
static unsigned stubRead;

static void call(const char *name, int line)
{
    printf("%s %d\n", name, line);
}

/* Reads one byte behind each row's pointer. The volatile access keeps the optimiser from dropping
   a read whose value nobody uses. With a count of 0 the mapping is not touched, so an identifier
   without data elements may pass NULL. */
static void walk(const CORE_MAPPING_T *mapping, UNSIGNED16 count)
{
    UNSIGNED16 i;
    for (i = 0; i < count; i++)
        stubRead += *(const volatile UNSIGNED8 *)mapping[i].pVariable;
}

#ifdef MP_STUB_V4
RET_T coreStackInit(const CORE_COMMON_INIT_VAL_T *pInitVals)
#else
RET_T commonStackInit(const CO_COMMON_INIT_VAL_T *pInitVals)
#endif
{
    (void)pInitVals;
    printf("common\n");
    return RET_OK;
}

RET_T j1939StackInit_common(const J1939_SERVICE_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    printf("j1939 common\n");
    return RET_OK;
}

#ifdef J1939_STUB_MULTI_LINE
/* J1939 decides by its own macro whether its line function takes a line, so STUB_LINE cannot be
   used here and both forms are written out. */
RET_T j1939StackInit_line(UNSIGNED8 canLine, const J1939_CONFIG_T *pConfig)
{
    (void)pConfig;
    call("j1939 line", canLine);
    return RET_OK;
}
#else
RET_T j1939StackInit_line(const J1939_CONFIG_T *pConfig)
{
    (void)pConfig;
    call("j1939 line", 0);
    return RET_OK;
}
#endif

RET_T rawcanStackInit_common(const RAWCAN_SERVICE_INIT_VAL_T *initVars)
{
    (void)initVars;
    printf("rawcan common\n");
    return RET_OK;
}

RET_T rawcanStackInit_line(STUB_LINE const RAWCAN_CONFIG_T *pConfig)
{
    UNSIGNED16 i;
    printf("rawcan line %d", STUB_LINE_OF);
    for (i = 0; i < pConfig->transmitCnt; i++) {
        const RAWCAN_TR_CONFIG_T *row = &pConfig->pTransmitConfig[i];
        printf(" tx %lu/%u", (unsigned long)row->canId, (unsigned)row->mappingCnt);
        walk(row->pMapping, row->mappingCnt);
    }
    for (i = 0; i < pConfig->receiveCnt; i++) {
        const RAWCAN_REC_CONFIG_T *row = &pConfig->pReceiveConfig[i];
        printf(" rx %lu/%u", (unsigned long)row->canId, (unsigned)row->mappingCnt);
        walk(row->pMapping, row->mappingCnt);
    }
    printf("\n");
    return RET_OK;
}

RET_T coCanOpenStackVarInit(const CO_SERVICE_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    printf("canopen common\n");
    return RET_OK;
}

RET_T coEventRegister_LOAD_PARA(CO_EVENT_STORE_T pFunction)
{
    (void)pFunction;
    /* Prints nothing, so the call does not appear in the list that the test compares. */
    return RET_OK;
}

RET_T coPdoNetworkRouting(void)
{
    printf("routing\n");
    return RET_OK;
}

void icoOdAccessVarInit(void)
{
}

void coOdInitOdPtr(STUB_LINE const CO_OD_ASSIGN_T *pAssign, UNSIGNED16 assignCnt,
                    const CO_OBJECT_DESC_T *pDescription, UNSIGNED16 descriptionCnt, void *pEvents,
                    const CO_OD_DATA_VARIABLES_T *pVariables)
{
    (void)pDescription;
    (void)pEvents;
    (void)pVariables;
    /* Shows the first and last index of the part of the table that belongs to this line, which
       makes a wrong offset or count visible. assignCnt must be at least 1, because the last entry
       is taken from assignCnt - 1. */
    printf("od %d %u..%u\n", STUB_LINE_OF, (unsigned)pAssign->index, (unsigned)pAssign[assignCnt - 1].index);
    (void)descriptionCnt;
}

/* a PDO's parameters and its mapped variables, read entry by entry */
RET_T coPdoTransmitInit(STUB_LINE UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit, UNSIGNED16 eventTime,
                        UNSIGNED8 syncStart, const PDO_TR_MAP_TABLE_T *pMapTable)
{
    UNSIGNED8 i;
    (void)syncStart;
    printf("coPdoTransmitInit %d %u type %u inhibit %u event %u map %u\n", STUB_LINE_OF, (unsigned)pdoNr,
           (unsigned)transType, (unsigned)inhibit, (unsigned)eventTime, pMapTable ? (unsigned)pMapTable->mapCnt : 0u);
    /* A PDO without a map table is allowed: it is printed as "map 0" above, and the null check
       keeps the loop from running. */
    for (i = 0; pMapTable && i < pMapTable->mapCnt; i++)
        stubRead += *(const volatile UNSIGNED8 *)pMapTable->mapEntry[i].pVar;
    return RET_OK;
}

RET_T coPdoReceiveInit(STUB_LINE UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit, UNSIGNED16 eventTime,
                       const PDO_REC_MAP_TABLE_T *pMapTable)
{
    UNSIGNED8 i;
    printf("coPdoReceiveInit %d %u type %u inhibit %u event %u map %u\n", STUB_LINE_OF, (unsigned)pdoNr,
           (unsigned)transType, (unsigned)inhibit, (unsigned)eventTime, pMapTable ? (unsigned)pMapTable->mapCnt : 0u);
    for (i = 0; pMapTable && i < pMapTable->mapCnt; i++)
        stubRead += *(volatile UNSIGNED8 *)pMapTable->mapEntry[i].pVar;
    return RET_OK;
}

/* services whose values the calls do not show: their parameters go unused */
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STUB_SERVICE(name, parameters) \
    RET_T name parameters { call(#name, STUB_LINE_OF); return RET_OK; }
#define STUB_VOID_SERVICE(name, parameters) \
    void name parameters { call(#name, STUB_LINE_OF); }

/* The parameter list is passed with its parentheses, which keeps the commas in it from splitting
   the macro's arguments. */
STUB_SERVICE(coSdoServerInit, (STUB_LINE UNSIGNED8 server))
STUB_SERVICE(coUsdoServerInit, (STUB_LINE_ONLY))
STUB_SERVICE(coSdoClientInit, (STUB_LINE UNSIGNED8 client))
STUB_SERVICE(coUsdoClientInit, (STUB_LINE_ONLY))
STUB_SERVICE(coEmcyProducerInit, (STUB_LINE_ONLY))
STUB_SERVICE(coEmcyConsumerInit, (STUB_LINE UNSIGNED8 consumerCnt))
STUB_SERVICE(coTimeInit, (STUB_LINE BOOL_T producer, BOOL_T consumer))
STUB_SERVICE(coSrdInit, (STUB_LINE_ONLY))
STUB_SERVICE(coGfcInit, (STUB_LINE BOOL_T producer, BOOL_T consumer))
STUB_SERVICE(coSrdoInit, (STUB_LINE UNSIGNED16 srdo))
STUB_SERVICE(coGuardingInit, (STUB_LINE_ONLY))
STUB_SERVICE(coLssInit, (STUB_LINE_ONLY))
STUB_SERVICE(coLssMasterInit, (STUB_LINE_ONLY))
STUB_SERVICE(coNmtInit, (STUB_LINE UNSIGNED8 master))
STUB_SERVICE(isoTpInit, (STUB_LINE_ONLY))
STUB_VOID_SERVICE(coIdNegoInit, (STUB_LINE_ONLY))
STUB_VOID_SERVICE(coLedInit, (STUB_LINE_ONLY))

/* the values the services are started with */
RET_T coErrorCtrlInit(STUB_LINE UNSIGNED16 heartbeatTime, UNSIGNED8 consumerCnt)
{
    /* The heartbeat time comes from object 0x1017 of the line, so the output shows whether each
       line got its own value. */
    printf("coErrorCtrlInit %d heartbeat %u consumers %u\n", STUB_LINE_OF, (unsigned)heartbeatTime, (unsigned)consumerCnt);
    return RET_OK;
}

RET_T coSyncInit(STUB_LINE UNSIGNED32 cobId)
{
    printf("coSyncInit %d 0x%lx\n", STUB_LINE_OF, (unsigned long)cobId);
    return RET_OK;
}

/* what the COB-ID overwrite functions use */
UNSIGNED8 coNmtGetNodeId(STUB_LINE_ONLY)
{
    return 5u;
}

RET_T coOdGetDefaultVal_u32(STUB_LINE UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 *pValue)
{
    (void)index;
    (void)subIndex;
    *pValue = 0u;
    /* The value handed back is 0 with a successful result, so callers have a defined number to
       work on. */
    return RET_OK;
}

RET_T coOdSetCobid(STUB_LINE UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 cobId)
{
    (void)index;
    (void)subIndex;
    (void)cobId;
    return RET_OK;
}

#ifdef STUB_UDS
RET_T udsStackInit_common(const UDS_SERVICE_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    printf("uds common\n");
    return RET_OK;
}

# if defined(CORE_LINE_CNT) && (CORE_LINE_CNT > 1)
/* The UDS line function follows CORE_LINE_CNT and not the macro behind STUB_LINE, hence the two
   written-out forms. */
RET_T udsStackInit_line(UNSIGNED8 canLine, const UDS_CONFIG_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    call("uds line", canLine);
    return RET_OK;
}
# else
RET_T udsStackInit_line(const UDS_CONFIG_INIT_VAL_T *pInitVals)
{
    (void)pInitVals;
    call("uds line", 0);
    return RET_OK;
}
# endif
#endif
