#pragma once
// Loading the in-memory deduction table from the deduction file, and the rule texts.

#include "deductiondefinition.h"

class CDeductionFile;

// Fills the table from the program's deduction file in key order (at most 24); the count. A
// file that is not open is reported and leaves the table empty.
int deduct_loadTable(CDeductionFile& file);
// The description of a whole rule code, "" for a code outside the table.
const char* deduct_ruleText(const char* code);
// One sentence for the user ("Deduct $25.00 every payment as Union Dues "); "" for a zero
// amount. One shared buffer, valid until the next call.
const char* deduct_describe(double amount, const char* code);
