#pragma once
// How an engine reports while it runs: status lines (1 the step, 2 the overall progress) and
// two progress bars (1 the step bar, 2 the overall bar in percent). The close-out program's
// dialog installs the sink that shows them and waits out the holds of status lines on the
// right thread; without one they go nowhere and nothing is held.

#include <functional>
#include <string>

struct CloseoutProgressSink {
    std::function<void(int line, const std::string& text, int holdSeconds)> status;
    std::function<void(int bar, int position)> progress; // position -1: one step
    std::function<void(int bar, int maximum)> range;
    // The script text window: the text appended; an empty text clears it.
    std::function<void(const std::string& text)> scriptText;
};

// Installs the sink and returns the one it replaces.
CloseoutProgressSink closeout_setProgressSink(CloseoutProgressSink sink);

// The text to the line, held for the seconds given; the third argument has no effect.
void closeout_postStatus(int line, const char* text, int ignored, int holdSeconds);
// With a maximum, the bar's range first; then its position.
void closeout_postProgress(int bar, int position, int maximum);
// A script's reply line to the text window (an empty text clears it).
void closeout_postScriptText(const std::string& text);

// How long a second of a hold lasts, in milliseconds (1000; tests shorten it).
void closeout_setHoldMilliseconds(int perSecond);
int closeout_holdMilliseconds(int seconds);
// Waits the seconds of a hold at the set pace, on the calling thread.
void closeout_hold(int seconds);
