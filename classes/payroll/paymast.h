#pragma once
// The employee master paymast: its layout (one record per employee), the earlier layout that
// older clients' files still have, and the procedural access path of the pay run, the
// employees program and the menus (kit files 1, 2 and 3, opened by the caller).

#include "ctreedb.h"
#include "proceduralrecord.h"

#include <functional>
#include <vector>

// Field numbers the programs use by name.
enum EmployeeMasterField {
    EMP_NAME = 1,
    EMP_DATE_OF_BIRTH = 7,
    EMP_TD1_FEDERAL = 11,
    EMP_TERM_DATE = 19,
    EMP_FIRST_DEDUCTION = 25, // amount of deduction d at 25 + 3 (d - 1), its code at +1, its maximum at +2
    EMP_TD1_PROVINCIAL = 99,
    EMP_NUMBER = 103,
    EMP_RESERVED_3 = 122,
};
inline constexpr int kEmployeeMasterLength = 1473;
inline constexpr int kEmployeeMasterFields = 122;

// Kit numbers of the procedural path.
enum EmployeeMasterFiles { PAYMAST_FILE = 1, PAYMAST_ACCOUNT_KEY = 2, PAYMAST_NAME_KEY = 3 };

// The layout (EmployeeMasterRecord) with its keys payidx and paynidx (1 and 2 in the table).
extern const FieldTable kEmployeeMasterRecord;
// The earlier 891-byte layout of 103 fields.
extern const FieldTable kEmployeeMasterRecordV1;

// The current employee of the procedural path; slots hold up to 127 characters.
CProceduralRecord& paymast_record();
char* paymast_field(int field);

void paymast_unpackFields(int trim);
int paymast_checkRecordSize(int fatal);
// Creates paymast, payidx and paynidx of the current client when missing, opens them under
// the procedural path's numbers and checks the record length (fatal on a mismatch).
void paymast_openOrCreate();
void paymast_close();
void paymast_copyField(int field, char* text, int direction);
void paymast_updateKey(int key, int mode);
void paymast_saveRecord(int isNew);
void paymast_deleteRecord();
// One change of many employees, whole or not at all: the records at `held`, each locked by the
// caller, are read in turn and `change` fills their fields, answering whether to save; all saves
// are one group, and every lock is freed after. False (the kit's failure shown) when the group
// could not be written: then no employee changed.
bool paymast_saveHeld(const std::vector<long>& held, const std::function<bool()>& change);
