#pragma once
// The note files of the suite's other products: one variable-length file per product
// (receivables "arcmbnote", payables "apcmbnote", inventory "invcmbnote") with its unique index
// of kind, owner, category and creation stamp. The fields of the current note, its record
// address and its record image are the library's, shared by every note operation; the data
// path must have been set (MKN_SETUP) to the product's folder first.

#include <string>

enum NoteField {
    NOTE_TYPE = 1,
    NOTE_IDENTIFIER = 2,
    NOTE_EXTENDED_TYPE = 3,
    NOTE_SECURITY = 4,
    NOTE_CREATED_USER = 5,
    NOTE_MODIFIED_USER = 6,
    NOTE_CREATED_STAMP = 7,
    NOTE_MODIFIED_STAMP = 8,
    NOTE_FOLLOWUP_FLAG = 9,
    NOTE_FOLLOWUP_DATE = 10,
    NOTE_FOLLOWUP_USER = 11,
    NOTE_FOLLOWUP_COMMENT = 12,
    NOTE_TITLE = 13,
    NOTE_CATEGORY = 14,
    NOTE_RESERVED = 15,
    NOTE_SIZE = 16,
    NOTE_DATA = 17,
    NOTE_FIELD_COUNT = 17,
};

constexpr int kNoteDataFile = 9;
constexpr int kNoteIndexFile = 10;
constexpr int kNoteFixedLength = 269;
constexpr int kNoteKeyLength = 31;
constexpr int kNoteMaxText = 8000;

// The data and index stems of a product (2, 3 or 4); null for another code.
const char* note_dataStem(int product);
const char* note_indexStem(int product);

// Opens the product's files, creating both when the data file is missing, and checks the fixed
// record length (another length shows "Note record Size is Incorrect (%d)(%d)\n\nCall Tessaly
// Data" and ends the program). False, with nothing opened, for a product other than 2, 3, 4.
bool note_openFiles(int product);
void note_closeFiles();

// The current note's fields (1 to 17) and record address.
const std::string& note_field(int field);
void note_setField(int field, const std::string& text);
void note_clearFields();
long note_address();
void note_setAddress(long address);

// The 31-character key of the current fields.
std::string note_keyOfFields();

// Reads the record at the current address into the fields (right-trimmed); false when there is
// none there (the fields are then empty).
bool note_readRecord();
// Writes the current fields: a new note gets a new record and its key (a key that exists
// already moves the creation stamp on to the next free second); a changed one is rewritten in
// place when it fits the stored record, else moved to a new one. The current address is the
// note's afterwards; its record lock is freed. Failures are the fatal file errors.
void note_writeRecord(bool isNew);
// Removes the current note's key and record.
void note_deleteRecord();
// Puts the key of the current fields in place of the stored record's key when they differ.
void note_updateKey();
