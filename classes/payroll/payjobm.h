#pragma once
// The payroll's job file payjobm: a GL account, a description and the month's and year's
// running totals (in cents) per job, on the procedural path (kit files 6 and 7).

#include "ctreedb.h"
#include "proceduralrecord.h"

enum JobField { JOB_ACCOUNT = 1, JOB_DESCRIPTION, JOB_MONTH_CENTS, JOB_YEAR_CENTS, JOB_NUMBER };
inline constexpr int kJobLength = 58;
enum JobFiles { PAYJOBM_FILE = 6, PAYJOBM_KEY = 7 };

extern const FieldTable kJobRecord;

CProceduralRecord& payjobm_record();
char* payjobm_field(int field);

void payjobm_unpackFields(int trim);
void payjobm_checkRecordSize();
void payjobm_saveRecord(int isNew);
int payjobm_updateKey(int key, int mode);
// Creates payjobm and payjobi of the current client when missing, opens both, checks the size.
void payjobm_openOrCreate();
void payjobm_close();
