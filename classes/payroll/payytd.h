#pragma once
// The year-to-date file payytd: one record per employee with the year's running totals (hours
// and amounts as decimal texts), and its procedural access path (kit files 4 and 5).

#include "ctreedb.h"
#include "proceduralrecord.h"

#include <string>

enum YearToDateField {
    YTD_HOURS_1 = 1,  // hours of pay category n at n
    YTD_WAGES_1 = 19, // wages of pay category n at 18 + n
    YTD_HOL_PAY_PAID = 37,
    YTD_GROSS = 39,
    YTD_DEDUCTION_1 = 47, // deduction n at 46 + n
    YTD_EI_PERIOD_1 = 71, // EI period wages n at 70 + n
    YTD_EI_HOURS_1 = 99,  // EI period hours n at 98 + n
    YTD_EMPLOYEE = 153,
};
inline constexpr int kYearToDateLength = 1011;
inline constexpr int kYearToDateFields = 153;

enum YearToDateFiles { PAYYTD_FILE = 4, PAYYTD_KEY = 5 };

// The layout (YearToDateRecord) with its key payydx.
extern const FieldTable kYearToDateRecord;

CProceduralRecord& payytd_record();
char* payytd_field(int field);

void payytd_unpackFields(int trim);
// Ends the program when the record length is not the layout's.
void payytd_checkRecordSize();
void payytd_copyField(int field, char* text, int direction);
void payytd_updateKey(int key, int mode);
void payytd_saveRecord(int isNew);
void payytd_deleteRecord();
// Creates payytd and payydx of the current client when missing, opens both, checks the size.
void payytd_openOrCreate();

// The year of the active year-to-date payments: the newest pay date's year in the yearly
// payment summary "paysumty.<client>" of the folder; 0 when it holds no payment (after a year
// end, or before the first pay run).
int payytd_dataYear(const std::string& folder, const std::string& client);
// The newest year closed by a year end: the year of the newest "payytd-<year>.<client>" copy in
// the folder; 0 when there is none.
int payytd_newestClosedYear(const std::string& folder, const std::string& client);
// The tax year of the active data: payytd_dataYear, else the year before today's.
int payytd_taxYear(const std::string& folder, const std::string& client);
