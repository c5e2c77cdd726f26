#ifndef CORE_COMMON_H
#define CORE_COMMON_H 1

/* The V4 stack's common part, all that a UDS boot loader file needs. */
#include <gen_define.h>
#include <co_canopen.h>

#endif /* CORE_COMMON_H */
