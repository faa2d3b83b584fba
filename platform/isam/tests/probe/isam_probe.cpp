// A shared library with its own copy of the kit, as the shared dialog library has: its instance
// and its locks are its own.

#include "isam.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT int probe_start() {
    return INTISAM(8, 8, 4);
}

PROBE_EXPORT int probe_lock(const char* dataFile, long address) {
    if (GETFIL(1, 3) == -1 && OPNFIL(1, dataFile, ISAM_SHARED) != 0)
        return -1;
    return LOKREC(1, ISAM_LOCK_NOWAIT, address);
}

PROBE_EXPORT int probe_stop() {
    return CLISAM();
}
