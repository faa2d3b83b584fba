#pragma once
// The windows of another program of the suite brought forward: the desktop gives no program
// the windows of another to raise itself, but a window manager honours the request a task list
// (a pager) sends it for a window it manages.

#include <sys/types.h>

// Asks the window manager to activate and raise every top-level window of the process. False
// when the process shows none that the window manager lists, or there is no X11 display.
bool ui_activateProcessWindows(pid_t pid);
