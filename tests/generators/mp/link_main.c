/* Starts the stack through the main initialisation function of a generated
 * multi-protocol file and prints its result. The test gives the protocols
 * of the lines (MAIN_PROTOCOLS) and the form of the main function
 * (MAIN_RAWCAN for gen_rawcan.c, MAIN_FD with CAN FD). */

#include <gen_define.h>
#include <mp_mp.h>

#include <stdio.h>

#ifndef MAIN_PROTOCOLS
# define MAIN_PROTOCOLS { 0 }
#endif

#ifdef MP_STUB_V4
typedef CORE_PROTOCOL_TYPE_T MAIN_PROTOCOL_T;
#else
typedef MP_PROTOCOL_TYPE_T MAIN_PROTOCOL_T;
#endif

#if defined(MAIN_RAWCAN)
# if defined(MAIN_FD) && (defined(MP_STUB_V4) || !defined(MP_STUB_MULTI_LINE))
RET_T rawcanStackInit(BOOL_T *pModes);
#  define MAIN_CALL rawcanStackInit(modes)
# else
RET_T rawcanStackInit(void);
#  define MAIN_CALL rawcanStackInit()
# endif
#elif defined(MP_STUB_V4)
RET_T mpStackInit(CORE_PROTOCOL_TYPE_T *pProtType
# ifdef CANOPEN_SUPPORTED
                  , CO_EVENT_STORE_T pLoadFunction
# endif
# ifdef MAIN_FD
                  , BOOL_T *pModes
# endif
);
# if defined(CANOPEN_SUPPORTED) && defined(MAIN_FD)
#  define MAIN_CALL mpStackInit(protocols, NULL, modes)
# elif defined(CANOPEN_SUPPORTED)
#  define MAIN_CALL mpStackInit(protocols, NULL)
# elif defined(MAIN_FD)
#  define MAIN_CALL mpStackInit(protocols, modes)
# else
#  define MAIN_CALL mpStackInit(protocols)
# endif
#else
# ifdef MAIN_FD
RET_T mpStackInit(CO_EVENT_STORE_T pLoadFunction, MP_PROTOCOL_TYPE_T *pProtType, BOOL_T *pModes);
#  define MAIN_CALL mpStackInit(NULL, protocols, modes)
# else
RET_T mpStackInit(CO_EVENT_STORE_T pLoadFunction, MP_PROTOCOL_TYPE_T *pProtType);
#  define MAIN_CALL mpStackInit(NULL, protocols)
# endif
#endif

int main(void)
{
    MAIN_PROTOCOL_T protocols[32] = MAIN_PROTOCOLS;
    BOOL_T modes[32] = { CO_TRUE };
    RET_T result;
    (void)protocols;
    (void)modes;
    result = MAIN_CALL;
    printf("result %d\n", (int)result);
    return 0;
}
