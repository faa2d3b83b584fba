#pragma once
// The exports of libqorcommon.so, the shared library of dialogs and searches. Every export is a
// plain function; texts are NUL-terminated single-byte Windows-1252 texts. A text an export
// returns lives in a buffer of the library and stays valid only until the next call of the same
// export: copy it at once. The library keeps its own session, data path and kit state, read
// afresh from the process environment and the control file at each call.
//
// Exports that show a window need the program's QApplication; without one they return their
// cancelled result (an empty text, a null pointer, 0).

#include "debugenvrecord.h"

#include <cstdint>

class QWidget;

#define QORCOMMON_API __attribute__((visibility("default")))
#define QORCOMMON_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// The printer chosen in the "Print" dialog of _qorGetPrinter.
struct QorPrinterChoice {
    char displayName[128];
    char destination[128]; // the printer setting of the slot
    char moduleCode[8];    // "gl", "ar", "ap", "inv" or "pay"
    std::int32_t slot;     // a slot number, or a negative pseudo-destination code
};

extern "C" {

// Message window: one or two lines, optionally over one or two progress bars. An empty text
// removes the window. Lines and bars are numbered 1 and 2.
QORCOMMON_API void _messagewindow_settext(const char* text);
QORCOMMON_API void _messagewindow_settextEx(const char* format, ...) QORCOMMON_PRINTF(1, 2);
QORCOMMON_API void _messagewindow_setProgressText(int line, const char* text);
QORCOMMON_API void _messagewindow_setProgressRange(int bar, int low, int high);
// position -1 advances the bar by one step.
QORCOMMON_API void _messagewindow_setProgress(int bar, int position);
QORCOMMON_API void _messagewindow_setbars(int count);
QORCOMMON_API void _messagewindow_setParent(QWidget* owner);
QORCOMMON_API void _messagewindow_setsize(int height, int width);
QORCOMMON_API void _messagewindow_showTimed(int seconds, const char* format, ...) QORCOMMON_PRINTF(2, 3);

// Progress window: a scrolling text log.
QORCOMMON_API void _progresswindow_settext(const char* text);
QORCOMMON_API void _progresswindow_appendtext(const char* text);
QORCOMMON_API void _progresswindow_settextEx(int append, const char* format, ...) QORCOMMON_PRINTF(2, 3);
QORCOMMON_API void _progresswindow_setsize(int width, int height);

// Calendar: the start date of the next showing (MMDDYY, decade letter allowed); returns 8.
QORCOMMON_API int _qorcalendar_setDate(const char* date, int lateDecade);
// The chosen date MMDDYY with plain digits, empty when closed without choosing.
QORCOMMON_API const char* _qorcalendar_show(int x, int y);
// Module 1 GL, 2 AR, 3 AP, 5 PAY, anything else INV; null after Cancel.
QORCOMMON_API QorPrinterChoice* _qorGetPrinter(int module, int slot);

// Asks the user's PC (remote session) for a file: the local path of the received copy
// ("tmpdata/<name>"), empty when nothing arrived or the user cancelled; unless cancelled the
// file's name goes into fileName (at least 256 bytes).
QORCOMMON_API const char* qor_remoteFileOpenDlg(char* fileName, const char* extension, const char* title,
                                                const char* filter, int maxSize);

} // extern "C"
