#include "closeoutprogress.h"

namespace {

// Owned here: the sink the running close reports to.
CloseoutProgressSink& sink() {
    static CloseoutProgressSink s;
    return s;
}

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

void closeout_postProgress(int bar, int position, int maximum) {
    if (maximum != 0 && sink().range)
        sink().range(bar, maximum);
    if (sink().progress)
        sink().progress(bar, position);
}
