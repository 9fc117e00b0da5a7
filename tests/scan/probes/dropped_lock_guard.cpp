// Compiled by a check, never linked: with DROP_GUARD it drops the guard of the lists'
// lock, which must not compile when unused results are errors.
#include "scan/scanned_meters.h"

void use_the_lists(scan::Scanned_Meters& meters) {
#ifdef DROP_GUARD
    meters.lock(); // unlocks at once: the lists below would be unguarded
#else
    auto lists = meters.lock();
    lists.List_Slave.clear();
#endif
}
