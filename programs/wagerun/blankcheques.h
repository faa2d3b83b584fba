#pragma once
// Blank cheques: a run of numbered cheque faces with the MICR line and no payee, date or
// amount, written into a print file of their own.

#include <string>

// The faces of count cheques from the start number into a new print file of the data folder
// (its path in printFile). False, with the message shown, when the file cannot be created.
bool blankcheques_print(long start, int count, const std::string& dataFolder, std::string* printFile);
