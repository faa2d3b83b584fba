#pragma once
// A store's hand-over of its deposits to the head office: its store entry of a cycle date (one
// per source type 'P', client and date) in payadpStore and a payee line per deposit in
// payadpEmp, both of the payroll data folder.

#include "banklinkfiles.h"
#include "payadepb.h"

#include <string>

// Makes the store entry of the date (MMDDYY) the current record; false when there is none.
bool headOffice_findStore(CBankLinkFiles& files, const char* date);
// True when the head office has not taken the entry of the date (none, or no Header ID yet).
bool headOffice_canChange(CBankLinkFiles& files, const char* date);
// True when an entry of this store for another date still waits for the head office: the
// store can hold only one waiting entry (Header ID blank and client are a unique key).
bool headOffice_waitingElsewhere(CBankLinkFiles& files, const char* date);
// Finds the entry of the date or adds it (Status "0", total 0.00, source type 'P').
bool headOffice_openStore(CBankLinkFiles& files, const char* date);
// A payee line of the current store entry for a deposit, with the employee's name and the
// bank account of the paydepos slots.
bool headOffice_addPayee(CBankLinkFiles& files, const DepositBatchRecord& entry, const std::string& name);
// Adds the total and count to the entry of the date and sets the store's name and bank account.
bool headOffice_closeStore(CBankLinkFiles& files, const char* date, double total, int count);
// Deletes the entry of the date and its payee lines; true when there was none.
bool headOffice_undoStore(CBankLinkFiles& files, const char* date);
