#ifndef CO_ODACCESS_H
#define CO_ODACCESS_H 1

/*
 * Object dictionary part of the stack stand-in: the types, codes and flags
 * that a generated "gen_objdict.c" uses, for the classic and the V4 stack.
 *
 * The layout of CO_OBJECT_DESC_T follows the "gen_define.h" included
 * before: only the V4 stack's header defines CORE_COB_CNT, so that define
 * selects the V4 row (with its data-specification column).
 */

#include <core_datatype.h>

#if defined(CORE_COB_CNT)
# define CO_OD_STUB_V4 1
#endif

/* multi-line code passes the line first */
#if defined(CO_MULTI_LINE) || defined(CAN_MULTI_LINE)
# define CO_STUB_MULTI_LINE 1
# define CO_STUB_CAN_LINE UNSIGNED8 canLine,
# define CO_STUB_CAN_LINE_ONLY UNSIGNED8 canLine
#else
# define CO_STUB_CAN_LINE
# define CO_STUB_CAN_LINE_ONLY void
#endif

/* value types of the variable tables */
typedef char       *VIS_STRING;
typedef UNSIGNED8   OCTET_STRING;
typedef UNSIGNED8  *CO_DOMAIN_PTR;
#ifndef CO_UTF8_STRING_MAX_BYTES
# define CO_UTF8_STRING_MAX_BYTES 256
#endif
typedef UNSIGNED8   UTF8_STRING[CO_UTF8_STRING_MAX_BYTES];

/* classic type codes: every type name with every storage or service kind */
#define CO_OD_STUB_DTYPE(t) \
    CO_DTYPE_##t, CO_DTYPE_##t##_CONST, CO_DTYPE_##t##_VAR, CO_DTYPE_##t##_PTR, CO_DTYPE_##t##_SYNC, \
    CO_DTYPE_##t##_EMCY, CO_DTYPE_##t##_ERRCTRL, CO_DTYPE_##t##_STORE, CO_DTYPE_##t##_TIME, CO_DTYPE_##t##_NMT, \
    CO_DTYPE_##t##_SDO_SERVER, CO_DTYPE_##t##_SDO_CLIENT, CO_DTYPE_##t##_GFC, CO_DTYPE_##t##_SRDO, \
    CO_DTYPE_##t##_RPDO, CO_DTYPE_##t##_RMAP, CO_DTYPE_##t##_TPDO, CO_DTYPE_##t##_TMAP, CO_DTYPE_##t##_SRD, \
    CO_DTYPE_##t##_NETWORK, CO_DTYPE_##t##_FLYMA

enum {
    CO_OD_STUB_DTYPE(BOOL), CO_OD_STUB_DTYPE(I8), CO_OD_STUB_DTYPE(I16), CO_OD_STUB_DTYPE(I24),
    CO_OD_STUB_DTYPE(I32), CO_OD_STUB_DTYPE(I40), CO_OD_STUB_DTYPE(I48), CO_OD_STUB_DTYPE(I56),
    CO_OD_STUB_DTYPE(I64), CO_OD_STUB_DTYPE(U8), CO_OD_STUB_DTYPE(U16), CO_OD_STUB_DTYPE(U24),
    CO_OD_STUB_DTYPE(U32), CO_OD_STUB_DTYPE(U40), CO_OD_STUB_DTYPE(U48), CO_OD_STUB_DTYPE(U56),
    CO_OD_STUB_DTYPE(U64), CO_OD_STUB_DTYPE(U2), CO_OD_STUB_DTYPE(U3), CO_OD_STUB_DTYPE(U4),
    CO_OD_STUB_DTYPE(U5), CO_OD_STUB_DTYPE(U6), CO_OD_STUB_DTYPE(U7), CO_OD_STUB_DTYPE(U9), CO_OD_STUB_DTYPE(U10), CO_OD_STUB_DTYPE(U11),
    CO_OD_STUB_DTYPE(U12), CO_OD_STUB_DTYPE(U13), CO_OD_STUB_DTYPE(U14), CO_OD_STUB_DTYPE(U15),
    CO_OD_STUB_DTYPE(U18), CO_OD_STUB_DTYPE(U19), CO_OD_STUB_DTYPE(U21), CO_OD_STUB_DTYPE(U29),
    CO_OD_STUB_DTYPE(R32), CO_OD_STUB_DTYPE(R64), CO_OD_STUB_DTYPE(VS), CO_OD_STUB_DTYPE(OS),
    CO_OD_STUB_DTYPE(US), CO_OD_STUB_DTYPE(VSN), CO_OD_STUB_DTYPE(VSA), CO_OD_STUB_DTYPE(UTF8),
    CO_OD_STUB_DTYPE(TOD), CO_OD_STUB_DTYPE(TD), CO_OD_STUB_DTYPE(DOMAIN)
};

/* V4 data specifications: where a value lives or which service owns it */
typedef enum {
    CO_DSPEC = 0, CO_DSPEC_CONST, CO_DSPEC_VAR, CO_DSPEC_PTR, CO_DSPEC_SYNC, CO_DSPEC_EMCY, CO_DSPEC_ERRCTRL,
    CO_DSPEC_STORE, CO_DSPEC_TIME, CO_DSPEC_NMT, CO_DSPEC_SDO_SERVER, CO_DSPEC_SDO_CLIENT, CO_DSPEC_GFC,
    CO_DSPEC_SRDO, CO_DSPEC_RPDO, CO_DSPEC_RMAP, CO_DSPEC_TPDO, CO_DSPEC_TMAP, CO_DSPEC_SRD, CO_DSPEC_NETWORK,
    CO_DSPEC_FLYMA
} CO_DSPEC_T;

/* attributes of a sub-object */
#define CO_ATTR_NUM     0x0001u
#define CO_ATTR_READ    0x0002u
#define CO_ATTR_WRITE   0x0004u
#define CO_ATTR_MAP_TR  0x0008u
#define CO_ATTR_MAP_REC 0x0010u
#define CO_ATTR_DEFVAL  0x0020u
#define CO_ATTR_LIMIT   0x0040u
#define CO_ATTR_STORE   0x0080u
#define CO_ATTR_COMPACT 0x0100u
#define CO_ATTR_DYNOD   0x0200u

/* object types of od_assign */
#define CO_ODTYPE_DOM    2u
#define CO_ODTYPE_VAR    7u
#define CO_ODTYPE_ARRAY  8u
#define CO_ODTYPE_STRUCT 9u

/* one row of od_description; the limit columns are written with limit
 * checking only (gen_define.h: CO_CONFIG_LIMIT_CHECK) */
typedef struct {
    UNSIGNED8  subIndex;
#ifdef CO_OD_STUB_V4
    CORE_DTYPE_T dType;
    CO_DSPEC_T dSpec;
#else
    UNSIGNED16 dType;
#endif
    UNSIGNED16 tableIdx;
    UNSIGNED16 attr;
    UNSIGNED16 defValIdx;
#ifdef CO_CONFIG_LIMIT_CHECK
    UNSIGNED16 limitMinIdx;
    UNSIGNED16 limitMaxIdx;
#endif
} CO_OBJECT_DESC_T;

/* one row of od_assign */
typedef struct {
    UNSIGNED16 index;
    UNSIGNED16 numDescrEntries;
    UNSIGNED8  highestSubIndex;
    UNSIGNED8  odType;
    UNSIGNED16 odDescIdx;
} CO_OD_ASSIGN_T;

/* the value tables of the object dictionary */
typedef struct {
    const UNSIGNED8  *pConstU8;
    const UNSIGNED16 *pConstU16;
    const UNSIGNED32 *pConstU32;
    const REAL32     *pConstR32;
#ifdef CO_EXTENDED_DATA_TYPES
    const UNSIGNED24 *pConstU24;
    const UNSIGNED40 *pConstU40;
    const UNSIGNED48 *pConstU48;
    const UNSIGNED64 *pConstU64;
#endif
    UNSIGNED8  *pU8;
    UNSIGNED16 *pU16;
    UNSIGNED32 *pU32;
    REAL32     *pR32;
#ifdef CO_EXTENDED_DATA_TYPES
    UNSIGNED24 *pU24;
    UNSIGNED40 *pU40;
    UNSIGNED48 *pU48;
    UNSIGNED64 *pU64;
#endif
    const INTEGER8  *pConstI8;
    const INTEGER16 *pConstI16;
    const INTEGER32 *pConstI32;
    INTEGER8  *pI8;
    INTEGER16 *pI16;
    INTEGER32 *pI32;
    UNSIGNED8  * const *pPtrU8;
    UNSIGNED16 * const *pPtrU16;
    UNSIGNED32 * const *pPtrU32;
#ifdef CO_EXTENDED_DATA_TYPES
    UNSIGNED24 * const *pPtrU24;
    UNSIGNED40 * const *pPtrU40;
    UNSIGNED48 * const *pPtrU48;
    UNSIGNED64 * const *pPtrU64;
#endif
    INTEGER8  * const *pPtrI8;
    INTEGER16 * const *pPtrI16;
    INTEGER32 * const *pPtrI32;
    REAL32    * const *pPtrR32;
    const VIS_STRING *pConstVisString;
    const UNSIGNED32 *pConstVisStringLen;
    VIS_STRING *pVisString;
    UNSIGNED32 *pVisStringLen;
    UNSIGNED32 *pVisStringActLen;
#ifdef CO_UTF8_DATA_TYPE
    const UTF8_STRING *pConstUtf8String;
    const UNSIGNED32 *pConstUtf8StringLen;
    VIS_STRING *pUtf8String;
    UNSIGNED32 *pUtf8StringLen;
    UNSIGNED32 *pUtf8StringActLen;
#endif
    OCTET_STRING **pOctetString;
    UNSIGNED32 *pOctetStringLen;
    UNSIGNED32 *pOctetStringActLen;
    CO_DOMAIN_PTR *pDomain;
    UNSIGNED32 *pDomainLen;
    UNSIGNED32 *pDomainActLen;
} CO_OD_DATA_VARIABLES_T;

/* hands the tables to the stack (the event argument is unused here) */
void coOdInitOdPtr(CO_STUB_CAN_LINE const CO_OD_ASSIGN_T *pOdAssign, UNSIGNED16 odAssignCnt,
                   const CO_OBJECT_DESC_T *pObjDesc, UNSIGNED16 objDescCnt, void *pEvent,
                   const CO_OD_DATA_VARIABLES_T *pOdVars);

#endif /* CO_ODACCESS_H */
