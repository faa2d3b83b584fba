#include "syswait.h"

#include <ctime>

namespace {

// A clock reading every millisecond keeps the wait from holding a processor.
void pause() {
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
}

} // namespace

void sys_spinSeconds(int seconds) {
    time_t start = time(nullptr);
    long readings = 0;
    long limit = static_cast<long>(seconds) * 3500;
    while (time(nullptr) - start < seconds && readings < limit) {
        ++readings;
        pause();
    }
}

void sys_waitSeconds(int seconds) {
    time_t end = time(nullptr) + seconds;
    while (time(nullptr) < end)
        sys_spinSeconds(1);
}
