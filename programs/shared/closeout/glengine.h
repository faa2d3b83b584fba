#pragma once
// The module engines' frame and the GL close-out: the file set of a module, the roll of the
// current-month and current-year flags in the live files, and the GL month end and year end.

// Kit numbers of the account master in a close.
enum CloseoutGlMasterFiles { CLOSE_GLMAST_FILE = 50, CLOSE_GLIDX_KEY = 51, CLOSE_GLIDXF_KEY = 52 };

// Sets the procedural data path to the module's folder and client and opens its file set
// (GL: glmast, glidx, glidxf, gllive and glsum made when missing, glreconcile with GLRECONCILE
// on, glrecurHead). 1; 0 when a file that is not made here is missing (after its message).
int closeout_openModuleFiles(int module);
void closeout_closeModuleFiles(int module);
// Whether GLRECONCILE was on and glreconcile is open.
bool closeout_reconcileOn();

// The GL engine for g_closeout's close mode: 1 done; 0 refused before anything changed (a month
// end at period 13: "A GL Year End is required"; a year end whose retained-earnings account is
// missing, "Invalid GL Account", or not post-able, "GL Account is not Post-able").
int closeout_runGL();

// The flag rolls of the module of the close (open file set).
void closeout_rollGlLiveFlags();
void closeout_rollGlReconcileFlags();
void closeout_rollGlSummaryFlags();
void closeout_resetRecurringHeaders();
