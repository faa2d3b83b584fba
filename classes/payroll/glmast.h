#pragma once
// The general ledger's account master glmast as the payroll programs and the shared library
// read it: the account's title, its type code and its account number, with the indexes glidx
// (the account number) and glidxf (its last three characters first).

#include "ctreedb.h"

#include <string>

enum GlMasterField { GLM_TITLE = 1, GLM_TYPE_CODE = 2, GLM_ACCOUNT = 47 };
inline constexpr int kGlMasterLength = 450;

// The layout's 47 fields fill 446 of the record's 450 bytes.
extern const FieldTable kGlMasterRecord;

// Ends the program when the open file under the kit number is not 450 bytes a record.
void glmast_checkRecordSize(int fileNumber);

// True when the account (seven characters, padded with blanks) has a master record, found
// through the open glidx, whose type code begins with '9': an account that can be posted to.
bool glmast_isPostableAccount(int dataFile, int indexFile, const char* account);
// The account's title, trailing blanks cut; empty when the account has no master record.
std::string glmast_accountTitle(int dataFile, int indexFile, const char* account);
