#pragma once
// The employees' bank accounts paydepos (kit files 10 and 11 on the procedural path) and the
// client's bank settings paydepinfo.

#include "ctreedb.h"
#include "proceduralrecord.h"

#include <array>
#include <string>

enum EmployeeDepositField {
    DEP_EMPLOYEE = 1,
    DEP_BANK_NAME,
    DEP_TRANSIT,
    DEP_INSTITUTION,
    DEP_ACCOUNT,
    DEP_STATUS,
    DEP_CHANGED_USER,
    DEP_APPROVED_USER,
    DEP_RESERVED,
};
inline constexpr int kEmployeeDepositLength = 66;
enum EmployeeDepositFiles { PAYDEPOS_FILE = 10, PAYDEPOS_KEY = 11 };
inline constexpr int kBankSettingsLines = 18;

// The layout (EmployeeDepositRecord) with its key paydepoi.
extern const FieldTable kEmployeeDepositRecord;

CProceduralRecord& paydepos_record();
char* paydepos_field(int field);

// Opens paydepos and paydepoi and reads paydepinfo (paydepinfo_read's result).
int paydepos_open();
void paydepos_close();
// Creates the pair when paydepos is missing.
void paydepos_create();
// 0 when the employee has a usable bank account, else 1; the slots hold the record.
int paydepos_readEmployee(const char* employee);
// direction 1: the text into the record at the field, blank-padded; 0: the field out.
void paydepos_copyField(int field, char* text, char* record, int direction);

void paydepos_unpackFields(int trim);
void paydepos_checkRecordSize();
void paydepos_saveRecord(int isNew);
void paydepos_deleteRecord();

// The lines of a bank settings file, counted from 1 (entry 0 unused), each at most 140
// characters.
using BankSettingsLines = std::array<std::string, kBankSettingsLines + 1>;

// Reads up to 18 lines of the bank settings file at the path into the lines (lines missing at
// the end stay empty); false, with the lines untouched, when the file cannot be opened.
bool paydepinfo_readFile(const char* path, BankSettingsLines& lines);
// Reads the client's paydepinfo into the shared lines: 0 when read; 1 when it cannot be opened,
// the lines then holding the defaults ("200" in line 5, the current folder in line 7).
int paydepinfo_read();
// Line n (1 to 18) of the bank settings as last read by paydepinfo_read.
const std::string& paydepinfo_line(int n);
// Sets line n (1 to 18), cut to 140 characters.
void paydepinfo_setLine(int n, const std::string& text);
// Rewrites paydepinfo whole from the 18 lines, each followed by "\n"; 0 when written, else -1
// with the system's error text (the file is then as it was). In a kit group the file is replaced
// when the group commits.
int paydepinfo_write(std::string* error = nullptr);
// 1 when the client's paydepinfo exists and its first line is not "Disabled".
int paydepinfo_isEnabled();
