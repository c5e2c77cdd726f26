/* A CANopen stack stand-in that records the calls of the generated
 * initialisation, one line each, with what they were handed: the line
 * ("L<n> ") in multi-line code, numbers, and the values the generated
 * tables hold for them. */

#include <gen_define.h>
#include <co_canopen.h>
#ifdef STUB_UDS
# ifndef CO_OD_STUB_V4
#  include <iso_tp.h>
# endif
# include <uds_uds.h>
#endif

#include <stdio.h>

#ifdef CO_STUB_MULTI_LINE
/* The macro reads a variable called canLine, so in multi-line code it can only be used in
   functions whose parameter list supplies that name. */
# define TRACE_LINE() printf("L%u ", (unsigned)canLine)
#else
/* Single-line code has no canLine to print. The void expression keeps TRACE_LINE(); a valid
   statement, so the functions need no conditional of their own. */
# define TRACE_LINE() ((void)0)
#endif

/* mapping tables get numbers in the order they are first handed over */
static const void *txTables[64];
/* Transmit and receive tables are counted apart, so t0 and r0 can both appear in one trace and
   mean different tables. */
static int txTableCount;
static const void *rxTables[64];
static int rxTableCount;

/* Turns a table address into a small number, because addresses differ from run to run and would
   make the trace impossible to compare. The tables are told apart by address and not by content:
   handing over A, B and A again gives 0, 1 and 0, and NULL gives -1. */
static int tableNumber(const void **tables, int *count, const void *table)
{
    int i;
    if (table == NULL)
        return -1;
    for (i = 0; i < *count; i++) {
        if (tables[i] == table)
            return i;
    }
    /* The post-increment stores the new table in the first free place and raises the count, so the
       return below yields its number. Once 64 tables are stored a further one is not remembered
       and gets the last number, 63. */
    if (*count < 64)
        tables[(*count)++] = table;
    return *count - 1;
}

#ifdef CO_OD_STUB_V4
/* Common initialisation is done once for all lines, so there is no canLine parameter and no line
   prefix in the trace. */
RET_T coreStackInit(const CORE_COMMON_INIT_VAL_T *pInitVals)
{
    printf("coreStackInit %u\n", (unsigned)pInitVals->protocolType[0]);
    return RET_OK;
}
#else
RET_T commonStackInit(const CO_COMMON_INIT_VAL_T *pInitVals)
{
    printf("commonStackInit %u\n", (unsigned)pInitVals->protocolType[0]);
    return RET_OK;
}
#endif

RET_T coCanOpenStackVarInit(const CO_SERVICE_INIT_VAL_T *pServiceInitVals)
{
    (void)pServiceInitVals;
    printf("coCanOpenStackVarInit\n");
    return RET_OK;
}

/* Needs at least one row in pOdAssign, since the last row is read at odAssignCnt - 1. The two
   indices show which slice of the assignment table a line was given, without printing the whole
   table. */
void coOdInitOdPtr(CO_STUB_CAN_LINE const CO_OD_ASSIGN_T *pOdAssign, UNSIGNED16 odAssignCnt,
                   const CO_OBJECT_DESC_T *pObjDesc, UNSIGNED16 objDescCnt, void *pEvent,
                   const CO_OD_DATA_VARIABLES_T *pOdVars)
{
    (void)pObjDesc;
    (void)objDescCnt;
    (void)pEvent;
    (void)pOdVars;
    TRACE_LINE();
    /* the first and the last object the line's rows describe */
    printf("coOdInitOdPtr 0x%04x 0x%04x\n", (unsigned)pOdAssign[0].index, (unsigned)pOdAssign[odAssignCnt - 1].index);
}

RET_T coSdoServerInit(CO_STUB_CAN_LINE UNSIGNED8 sdoNr)
{
    /* The prefix goes out without a line end, so it has to be printed before the call's own text
       to stand on the same line. */
    TRACE_LINE();
    printf("coSdoServerInit %u\n", (unsigned)sdoNr);
    return RET_OK;
}

RET_T coUsdoServerInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coUsdoServerInit\n");
    return RET_OK;
}

RET_T coSdoClientInit(CO_STUB_CAN_LINE UNSIGNED8 sdoNr)
{
    TRACE_LINE();
    printf("coSdoClientInit %u\n", (unsigned)sdoNr);
    return RET_OK;
}

RET_T coUsdoClientInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coUsdoClientInit\n");
    return RET_OK;
}

RET_T coErrorCtrlInit(CO_STUB_CAN_LINE UNSIGNED16 hbProducerTime, UNSIGNED8 hbConsumerCnt)
{
    TRACE_LINE();
    printf("coErrorCtrlInit %u %u\n", (unsigned)hbProducerTime, (unsigned)hbConsumerCnt);
    return RET_OK;
}

RET_T coEmcyProducerInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coEmcyProducerInit\n");
    return RET_OK;
}

RET_T coSyncInit(CO_STUB_CAN_LINE UNSIGNED32 cobId)
{
    TRACE_LINE();
    printf("coSyncInit 0x%x\n", (unsigned)cobId);
    return RET_OK;
}

RET_T coEmcyConsumerInit(CO_STUB_CAN_LINE UNSIGNED8 consumerCnt)
{
    TRACE_LINE();
    printf("coEmcyConsumerInit %u\n", (unsigned)consumerCnt);
    return RET_OK;
}

RET_T coTimeInit(CO_STUB_CAN_LINE BOOL_T producer, BOOL_T consumer)
{
    TRACE_LINE();
    printf("coTimeInit %u %u\n", (unsigned)producer, (unsigned)consumer);
    return RET_OK;
}

/* The mapping table is traced as its number and its count of mappings: the first table handed
   over, with two mappings, adds " t0/2" to the line. The number makes visible whether two PDOs
   share one table. */
RET_T coPdoTransmitInit(CO_STUB_CAN_LINE UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit,
                        UNSIGNED16 eventTime, UNSIGNED8 syncStart, const PDO_TR_MAP_TABLE_T *pMapTable)
{
    TRACE_LINE();
    printf("coPdoTransmitInit %u %u %u %u %u", (unsigned)pdoNr, (unsigned)transType, (unsigned)inhibit,
           (unsigned)eventTime, (unsigned)syncStart);
    /* Without a mapping table the line ends after the SYNC start value. The line end is printed
       separately below so that both cases get exactly one. */
    if (pMapTable != NULL)
        printf(" t%d/%u", tableNumber(txTables, &txTableCount, pMapTable), (unsigned)pMapTable->mapCnt);
    printf("\n");
    return RET_OK;
}

RET_T coPdoReceiveInit(CO_STUB_CAN_LINE UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit,
                       UNSIGNED16 eventTime, const PDO_REC_MAP_TABLE_T *pMapTable)
{
    TRACE_LINE();
    printf("coPdoReceiveInit %u %u %u %u", (unsigned)pdoNr, (unsigned)transType, (unsigned)inhibit,
           (unsigned)eventTime);
    /* The letter r and the separate counter keep receive tables apart from the transmit tables,
       which are numbered from 0 as well. */
    if (pMapTable != NULL)
        printf(" r%d/%u", tableNumber(rxTables, &rxTableCount, pMapTable), (unsigned)pMapTable->mapCnt);
    printf("\n");
    return RET_OK;
}

RET_T coSrdInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coSrdInit\n");
    return RET_OK;
}

RET_T coGfcInit(CO_STUB_CAN_LINE BOOL_T producer, BOOL_T consumer)
{
    TRACE_LINE();
    printf("coGfcInit %u %u\n", (unsigned)producer, (unsigned)consumer);
    return RET_OK;
}

RET_T coSrdoInit(CO_STUB_CAN_LINE UNSIGNED16 srdoNr)
{
    TRACE_LINE();
    printf("coSrdoInit %u\n", (unsigned)srdoNr);
    return RET_OK;
}

RET_T isoTpInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("isoTpInit\n");
    return RET_OK;
}

/* Returns nothing, as coLedInit() does, so the generated code has no result to check after this
   call. */
void coIdNegoInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coIdNegoInit\n");
}

RET_T coGuardingInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coGuardingInit\n");
    return RET_OK;
}

/* Takes only the function and no line number, so its trace line has no prefix even in multi-line
   code. The function handed over is not called here. */
RET_T coEventRegister_LOAD_PARA(CO_EVENT_STORE_T pFunction)
{
    (void)pFunction;
    printf("coEventRegister_LOAD_PARA\n");
    return RET_OK;
}

RET_T coLssMasterInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coLssMasterInit\n");
    return RET_OK;
}

RET_T coLssInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coLssInit\n");
    return RET_OK;
}

RET_T coNmtInit(CO_STUB_CAN_LINE UNSIGNED8 master)
{
    TRACE_LINE();
    printf("coNmtInit %u\n", (unsigned)master);
    return RET_OK;
}

void coLedInit(CO_STUB_CAN_LINE_ONLY)
{
    TRACE_LINE();
    printf("coLedInit\n");
}

RET_T coPdoNetworkRouting(void)
{
    printf("coPdoNetworkRouting\n");
    return RET_OK;
}

#ifdef STUB_UDS
/* The structure version is the one value traced. It is read through the pointer, so the caller has
   to pass a filled structure. */
RET_T udsStackInit_common(const UDS_SERVICE_INIT_VAL_T *pInitVals)
{
    printf("udsStackInit_common %u\n", (unsigned)pInitVals->structVersion);
    return RET_OK;
}

# ifdef CO_STUB_MULTI_LINE
RET_T udsStackInit_line(UNSIGNED8 canLine, const UDS_CONFIG_INIT_VAL_T *pInitVals)
# else
RET_T udsStackInit_line(const UDS_CONFIG_INIT_VAL_T *pInitVals)
# endif
{
    /* The signatures above differ, yet one body serves both: canLine is only touched through the
       macro, which expands to nothing useful in single-line code. */
    TRACE_LINE();
    /* the request CAN-ID and the rows of the session table */
    printf("udsStackInit_line 0x%x %u\n", (unsigned)pInitVals->serverPhysAddrReqCanID,
           (unsigned)pInitVals->sessionTableCnt);
    return RET_OK;
}
#endif
