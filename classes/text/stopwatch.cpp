#include "stopwatch.h"

#include <chrono>
#include <optional>

int timer_msSinceLast(int restart) {
    using Clock = std::chrono::steady_clock;
    // Owned by the stopwatch: the time of the previous call.
    static std::optional<Clock::time_point> last;
    Clock::time_point now = Clock::now();
    int elapsed = 0;
    if (last && !restart)
        elapsed =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - *last).count());
    last = now;
    return elapsed;
}
