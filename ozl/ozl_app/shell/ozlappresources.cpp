/*
 * Registers four compiled-in resource collections on the first init() call; later calls return at
 * once.
 */
#include "shell/ozlappresources.h"

#include <QtGlobal>

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initResources()
{
    Q_INIT_RESOURCE(codb);
    Q_INIT_RESOURCE(icon);
    Q_INIT_RESOURCE(databases);
    Q_INIT_RESOURCE(txt);
}

void OzlAppResources::init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    initResources();
}
