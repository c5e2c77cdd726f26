#ifndef ISO_TP_H
#define ISO_TP_H 1

/* The classic stack's name of the ISO-TP header. Its UDS line
 * configuration has no periodic-identifier field (uds_uds.h). */
#define UDS_STUB_CLASSIC 1
#include <core_isotp.h>

#endif /* ISO_TP_H */
