#pragma once
// How an engine reports while it runs: status lines (1 the step, 2 the overall progress) and
// two progress bars (1 the step bar, 2 the overall bar in percent). The close-out program's
// dialog installs the sink that shows them; without one they go nowhere.

#include <functional>
#include <string>

struct CloseoutProgressSink {
    std::function<void(int line, const std::string& text, int holdSeconds)> status;
    std::function<void(int bar, int position)> progress; // position -1: one step
    std::function<void(int bar, int maximum)> range;
};

// Installs the sink and returns the one it replaces.
CloseoutProgressSink closeout_setProgressSink(CloseoutProgressSink sink);

// The text to the line, held for the seconds given; the third argument has no effect.
void closeout_postStatus(int line, const char* text, int ignored, int holdSeconds);
// With a maximum, the bar's range first; then its position.
void closeout_postProgress(int bar, int position, int maximum);
