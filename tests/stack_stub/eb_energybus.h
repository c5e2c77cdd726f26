#ifndef EB_ENERGYBUS_H
#define EB_ENERGYBUS_H 1

/*
 * EnergyBus part of the stack stand-in: the header a "gen_objdict.c" of
 * the EnergyBus edition includes. Its counts and offsets come from the
 * "gen_define.h" included before.
 */

#include <gen_define.h>

#ifndef EB_VIRTUAL_DEV_CNT
# define EB_VIRTUAL_DEV_CNT 0u
#endif

#endif /* EB_ENERGYBUS_H */
