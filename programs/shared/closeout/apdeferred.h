#pragma once
// The payables module's deferred items, counted before an AP close-out: deferred payments
// "apdeferpay" (106-byte records, date index "apdeferpay_date") and deferred invoices
// "apdeferinv" (75 bytes, "apdeferinv_date") in the AP folder under the AP client.

inline constexpr int kApDeferPayLength = 106;
inline constexpr int kApDeferInvLength = 75;

// Opens the four files of g_closeout's AP folder and client; a missing data file counts as no
// deferred items. A wrong record length shows its message and ends the program (exit code 1).
void apdeferred_open();
void apdeferred_close();
// Deferred payments and invoices dated at or before the key bound (year first, six characters).
long apdeferred_countPayments(const char* bound);
long apdeferred_countInvoices(const char* bound);
// The bound "%02d%02d99" of the current GL period's calendar year and month, its first
// character a decade letter for the 2000s.
const char* apdeferred_bound();
// Before an AP close: 1 to go on (no items, or Yes to the warning), 0 back to Select Module.
int apdeferred_checkOutstanding();
