#pragma once
// Loading the in-memory pay-code table from the pay-code file.

#include "paycodeentry.h"

class CPayCodeFile;

// Fills the table from the program's pay-code file in key order (at most 18); the count. A file
// that is not open is reported and leaves the table empty.
int paycode_loadTable(CPayCodeFile& file);
