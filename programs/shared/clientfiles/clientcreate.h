#pragma once
// A complete new client in the data folder and client of MKN_SETUP: the company file with its
// header and data-format stamp, the tax-table choice, the pay run's text files, the kit files
// with their indexes, the default pay codes and deductions and the default GL account settings.

#include "payname.h"

// The data-format stamp a new client gets and the current layout carries.
inline constexpr int kCurrentDataStamp = 232;
// The tax year whose tables a new client starts on.
inline constexpr int kNewClientTaxYear = 2026;

// Creates every file of the current client from the header and the province number (1 to 13).
// 1 when the client was created. 0 when its company file exists already ("Error - Trying to
// overwrite existing client") or any file could not be made: the message says which, and
// everything this call made is removed again, so no half client is ever listed. The company
// file is written last, because the client list and the overwrite check look for it.
int client_create(const CompanyHeader& header, int province);

// The lowest client number 1 to 99 whose company file is missing from the folder, 0 when all are
// taken.
int client_firstFreeNumber(const char* folder);
