#include "deductiondefinition.h"
#include "paycodeentry.h"

// Defined with their types so that the calculation engine, which reads them, needs nothing of
// the files that fill them.
PayCodeTable g_payCodeTable;
DeductionTable g_deductionTable;
