#pragma once
// The direct-deposit batch file "payadepb.": the payments waiting to be sent to the bank, held
// open and locked by one program at a time, with its record count and the next deposit number.

inline constexpr int kDepositBatchRecordSize = 36;

struct DepositBatchRecord {
    char employee[6];
    char payDate[7];
    char submissionDate[7]; // empty or "000000" while unsubmitted
    int depositNumber;
    double amount;
    int submissionNumber;
};

// Opens the client's file (creating it with the count 0 and the next number 1) and takes its
// lock. With retry a refused lock asks to close the other window and tries again after OK.
bool payadepb_open(bool retry);
// Reads (write false) or writes the shared record at slot n.
bool payadepb_record(int n, bool write);
// Adds one to the count and writes the shared record as the new last slot.
bool payadepb_append();
// Writes the two header numbers (count, next number) without closing: inside a kit group they
// reach the file with the group's records.
bool payadepb_writeHeader();
// Closes without writing the header (what committed groups wrote stands).
void payadepb_abandon();
// Puts the count back after a kit group that was taken back.
void payadepb_setCount(long count);
// Writes the two header numbers back, then closes.
void payadepb_close();

DepositBatchRecord& payadepb_current();
long payadepb_count();
long& payadepb_nextNumber();

void payadepb_pack(const DepositBatchRecord& record, unsigned char* image);
void payadepb_unpack(const unsigned char* image, DepositBatchRecord& record);
