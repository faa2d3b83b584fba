/*
 * Defines the one deduction table of the program, which starts zeroed, with count 0.
 */
#include "deductiontable.h"

DeductionTable g_deductionTable;
