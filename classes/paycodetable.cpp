/*
 * Defines g_payCodeTable, the one global PayCodeTable object, with static lifetime.
 */
#include "paycodetable.h"

PayCodeTable g_payCodeTable;
