#pragma once
// The close-log entry every close-out writes into the GL close-out log (which must be open).

// Type 'M' month end, 'Y' year end, 'G' GL update (then with its audit number and date range).
// The run's date and time are the application server's, or this machine's when it does not
// answer. Part of the kit's current group; false when the record could not be written.
bool closeout_writeLogEntry(char type, int audit, const char* rangeStart, const char* rangeEnd);
