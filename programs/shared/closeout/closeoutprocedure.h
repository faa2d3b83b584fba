#pragma once
// One close-out run as its worker does it, without a window: pre-close script, automatic
// backup, the module's engine (or the hand-off to the server), the log entry, post-close
// script; and what follows a run: the year-end backup client raised, the GL update offered,
// the message and the checks after a month end.

#include <functional>

// The engine of each module (1 GL ... 5 PAY): 1 done, 0 failed after its message; this
// library's engines unless another is bound.
using CloseoutEngine = std::function<int()>;
CloseoutEngine closeout_setEngine(int module, CloseoutEngine engine);
const CloseoutEngine& closeout_engine(int module);

// Update General Ledger for the module after its month end (payroll mode given); empty until
// the GL update is bound.
using GlUpdateHook = std::function<void(int module, bool payrollMode)>;
GlUpdateHook closeout_setGlUpdateHook(GlUpdateHook hook);

// The worker's steps for g_closeout's module and mode: 1 complete (g_closeout.completed 1;
// a post-close script failure is only reported), -1 failed at a step. The engine and its log
// entry are one kit group; payroll-alone writes no log entry.
int closeout_workerRun();

// After a complete run: the year-end increment, the GL update when asked for, the message
// "<module> - Close Out Complete" and, after a month end, the look at the new GL period. True
// when the user chose to go on with the GL year end.
bool closeout_afterRun(bool updateGl, bool payrollMode);
