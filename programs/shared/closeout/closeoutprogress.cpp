/*
 * Passes reports from a running close to whichever sink is installed, so engines need to know
 * nothing of a window. Each callback is tested before use, and a missing one simply drops its
 * report. A status hold is only handed along here; the waiting is done where closeout_hold is
 * called.
 */
#include "closeoutprogress.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Owned here: the sink the running close reports to.
CloseoutProgressSink& sink() {
    static CloseoutProgressSink s;
    return s;
}

// Owned here: the pace of holds, a test setting.
std::atomic<int> holdPace{1000};

} // namespace

CloseoutProgressSink closeout_setProgressSink(CloseoutProgressSink next) {
    CloseoutProgressSink old = sink();
    sink() = std::move(next);
    return old;
}

void closeout_postStatus(int line, const char* text, int, int holdSeconds) {
    if (sink().status)
        sink().status(line, text ? text : "", holdSeconds);
}

void closeout_postScriptText(const std::string& text) {
    if (sink().scriptText)
        sink().scriptText(text);
}

void closeout_setHoldMilliseconds(int perSecond) {
    // A negative pace becomes 0, which turns holds off.
    holdPace = perSecond < 0 ? 0 : perSecond;
}

int closeout_holdMilliseconds(int seconds) {
    // At a pace of 10, a hold of 3 seconds lasts 30 ms.
    return seconds > 0 ? seconds * holdPace.load() : 0;
}

void closeout_hold(int seconds) {
    const int ms = closeout_holdMilliseconds(seconds);
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void closeout_postProgress(int bar, int position, int maximum) {
    // The range goes first so that the position is read against the new maximum; a maximum of 0
    // keeps the range as it is.
    if (maximum != 0 && sink().range)
        sink().range(bar, maximum);
    if (sink().progress)
        sink().progress(bar, position);
}
