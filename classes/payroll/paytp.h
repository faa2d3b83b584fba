#pragma once
// The pay-transaction file "paytp.": the time sheets' payments waiting for the pay run, held
// open and locked by one program at a time. Records are changed in memory and written back one
// by one; a deleted one is marked "]]DEL" and dropped when the file is compacted at its close.

#include "paytransaction.h"

#include <vector>

inline constexpr int kPayTransactionRecordSize = 1260;
inline constexpr const char* kDeletedMark = "]]DEL";

// Opens the client's file (creating it with the count 0), takes its lock and reads the count.
// 0 when another program holds it or the file can be neither opened nor created.
int paytp_open();
// Reads records 1 to count into the table; the number read. A file that cannot be read whole
// is never compacted.
int paytp_readAll();
// Reads the count and the records again, as the file holds them: after the caller's group was
// taken back, the table forgets what the group wrote. The number read.
int paytp_reread();
// Writes table record n back to slot n.
bool paytp_writeRecord(int n);
// Rewrites the file without the deleted records and writes the new count.
void paytp_compact();
// Compacts, then closes, which releases the lock.
void paytp_close();

// The records in memory by slot number (element 0 unused) and the file's count.
std::vector<PayTransaction>& paytp_table();
int paytp_count();
// A new record after the last one, written at once; its slot number.
int paytp_addRecord(const PayTransaction& record);
bool paytp_isDeleted(const PayTransaction& record);
void paytp_markDeleted(PayTransaction& record);

// The record's file image and back.
void paytp_pack(const PayTransaction& record, unsigned char* image);
void paytp_unpack(const unsigned char* image, PayTransaction& record);
