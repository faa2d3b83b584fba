#pragma once
// The employees' pay rates payratem (a rate per employee and pay code) and the employees'
// notes paynotm (numbered lines of text per employee), on the procedural path of the employees
// program: pay rates kit files 6 and 7, notes 4 and 5.

#include "ctreedb.h"
#include "proceduralrecord.h"

enum PayRateField { RATE_EMPLOYEE = 1, RATE_PAY_CODE, RATE_AMOUNT };
inline constexpr int kPayRateLength = 14;
enum PayRateFiles { PAYRATEM_FILE = 6, PAYRATEM_KEY = 7 };

enum NoteField { NOTE_EMPLOYEE = 1, NOTE_LINE, NOTE_TEXT };
inline constexpr int kNoteLength = 47;
enum NoteFiles { PAYNOTM_FILE = 4, PAYNOTM_KEY = 5 };

extern const FieldTable kPayRateRecord;
extern const FieldTable kNoteRecord;

CProceduralRecord& payratem_record();
char* payratem_field(int field);
void payratem_unpackFields(int trim);
void payratem_checkRecordSize();
// direction 1: the text into the image at the field; 0: the field out.
void payratem_copyField(int field, char* text, int direction);
void payratem_updateKey(int key, int mode);
// Writes the current rate (new or rewritten) with its key and frees the lock.
void payratem_saveRecord(int isNew);
void payratem_deleteRecord();
// The menus' creation: payratem and payratei under kit numbers 8 and 9 when missing, opened
// and checked.
void payratem_openOrCreate(int dataFile = 8, int keyNumber = 9);
// The key text of an employee's rate for a pay code ("00042 3").
std::string payratem_keyText(const char* employee, int payCode);

CProceduralRecord& paynotm_record();
char* paynotm_field(int field);
void paynotm_unpackFields();
// direction 1 writes the text into the image and refreshes the field's slot from it.
void paynotm_copyField(int field, char* text, int direction);
void paynotm_addRecord();
void paynotm_deleteRecord();
