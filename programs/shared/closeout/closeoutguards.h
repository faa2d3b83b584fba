#pragma once
// The guards of Close (Close Outs): how long ago the last close-out of the kind ran, monthly
// transactions left before a year end, the retained-earnings account of a GL year end and the
// backup safety of the configured backup. Each asks or tells through the message seam and the
// question box and answers whether the close may go on; nothing is changed by any of them.

#include <string>

// The maker's staff: on an internal test server or with an internal account. Each use relaxes a
// guard and is written to the system log with the user and the guard named.
bool closeout_staffRelaxed(const char* guard);

// Month end under 10 days, year end under 200 days after the last close-out of the kind asks
// for "OVERRIDE" (typed exactly); a year end under 30 days is refused ("Allowing User" for the
// staff). No last close (empty date) skips them. Dates MMDDYY.
bool closeout_checkDistance(int mode, const char* lastClose, const char* today);
// Year mode: "Monthly transactions exist, cannot perform Year End"; only the staff may go on,
// answering Yes to "Ignore and Continue ?".
bool closeout_checkMonthlyTransactions(int module);
// GL year end: the account must be in the account master and post-able ("Invalid GL Account",
// "GL Account is not Post-able"). Opens and closes the GL file set.
bool closeout_checkRetainedEarnings(const std::string& account);
// The configured backup of the mode against the module's client (caption "Backup Safety").
bool closeout_checkBackupSafety(int mode, int module);
