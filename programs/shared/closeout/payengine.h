#pragma once
// The payroll close-out: every employee marked for the new month, or the year-to-date figures
// cleared at a year end; the job totals reset; the pay run's side files emptied or packed; the
// current-month and current-year flags of paylive and of the payroll lines of gllive rolled.
// Runs on g_closeout's payroll folder and client, inside the caller's kit group.

// 1 when every employee record can be locked; else the message naming the first one held
// ("Employee %s (%s) is locked by another user, cannot proceed") and 0.
int closeout_checkEmployeeLocks();
// The close for g_closeout's close mode: 1 done; 0 with nothing changed when a pay-run file is
// held by another program or missing, or an employee is locked (each after its message).
int closeout_runPAY();
// The cheque list rewritten as empty (reset), or with only its outstanding ('0') and deferred
// ('3') cheques. False when it cannot be read or written.
bool paychl_keepOutstanding(bool reset);
// The deposit batch without its sent and deleted records, its next number kept.
bool payadepb_packBatch();
// The paylive flag roll of the close mode.
void paylive_rollFlags();
