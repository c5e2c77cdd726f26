/* Starts the generated initialisation and prints its result after the
 * calls the stack stand-in recorded. */

#include <gen_define.h>
#include <co_canopen.h>
#include <app.h>
#include <gen_indication.h>

#include <stdio.h>

#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
/* Either macro switches CAN FD on. Both initialisation variants then take one more argument, the
   array of modes, in the prototypes here and in the calls in main(). */
# define STUB_FD 1
#endif

#ifdef STUB_PARA
# ifdef STUB_FD
RET_T coCanOpenStackInitPara(CO_EVENT_STORE_T pLoadFunction, CO_INIT_OPTION_T *pCoOptions, BOOL_T *pModes);
# else
RET_T coCanOpenStackInitPara(CO_EVENT_STORE_T pLoadFunction, CO_INIT_OPTION_T *pCoOptions);
# endif
#else
# ifdef STUB_FD
RET_T coCanOpenStackInit(CO_EVENT_STORE_T pLoadFunction, BOOL_T *pModes);
# else
RET_T coCanOpenStackInit(CO_EVENT_STORE_T pLoadFunction);
# endif
#endif

/* the application variables of the fixture */
UNSIGNED16 appValue0;
UNSIGNED16 appValue1;
char appText0[12];
char appText1[12];
UNSIGNED8 appOctets0[4];
UNSIGNED8 appOctets1[4];
#if defined(CO_OD_STUB_V4) && defined(CO_STUB_MULTI_LINE)
/* The parameters follow the callback type of the stack headers: the line number comes first in
   multi-line code only, and V4 passes the service as CO_EVENT_NMT_SERVICE_T where classic passes
   BOOL_T. */
RET_T appNmtInd(CAN_LINE_TYPE canLine, CO_EVENT_NMT_SERVICE_T service, CO_NMT_STATE_T newState)
#elif defined(CO_OD_STUB_V4)
RET_T appNmtInd(CO_EVENT_NMT_SERVICE_T service, CO_NMT_STATE_T newState)
#elif defined(CO_STUB_MULTI_LINE)
RET_T appNmtInd(UNSIGNED8 canLine, BOOL_T service, CO_NMT_STATE_T newState)
#else
RET_T appNmtInd(BOOL_T service, CO_NMT_STATE_T newState)
#endif
{
#ifdef CO_STUB_MULTI_LINE
    (void)canLine;
#endif
    (void)service;
    (void)newState;
    return RET_OK;
}

int main(void)
{
    RET_T retVal;
#ifdef STUB_FD
    /* The array has one entry for each possible line, so the generated code can index it with a
       line number even when the project uses fewer lines. */
    BOOL_T modes[CORE_MAX_LINES];
    int i;
    for (i = 0; i < CORE_MAX_LINES; i++)
        modes[i] = CO_TRUE;
#endif
#ifdef STUB_PARA
    CO_INIT_OPTION_T options[CORE_MAX_LINES];
    int j;
    for (j = 0; j < CORE_MAX_LINES; j++)
        options[j].master = 1;
# ifdef STUB_FD
    retVal = coCanOpenStackInitPara(NULL, options, modes);
# else
    retVal = coCanOpenStackInitPara(NULL, options);
# endif
#else
# ifdef STUB_FD
    retVal = coCanOpenStackInit(NULL, modes);
# else
    retVal = coCanOpenStackInit(NULL);
# endif
#endif
    printf("result %d\n", (int)retVal);
    /* The exit status only tells success from failure, 0 or 1. Which RET_T value came back can be
       read from the printed result line alone. */
    return retVal == RET_OK ? 0 : 1;
}
