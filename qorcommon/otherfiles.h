#pragma once
// The library's plain routines over the other modules' files its searches read: open with the
// record-length check, close, read and cut into field texts, and the look-ups over the
// inventory's supersede and sale lines. The layouts are the class library's (otherlayouts.h).
// The module's data path and client must have been set (MKN_SETUP) first.

#include <string>

struct FieldTable;

enum OtherFileId {
    OtherArMast,       // armast 1, aridx 2
    OtherArExtra,      // arextra 3, arextra_cust 4, arextra_name 5, arextra_phone 6
    OtherApVendor,     // apvendor 11
    OtherInvMast,      // invmast 13, invidx 14
    OtherInvExtra,     // invextra 15, invextra_item 16
    OtherArPatient,    // arpatient 31, arpatient_hcn 32
    OtherInvEvent,     // invevent 33, invevent_labourerDates 34, invevent_sDate 35
    OtherInvSMast,     // invsmast 43, invsidx 44, invsidx_custpart 45 (no length check)
    OtherInvSvcHeader, // invsvcheader 48, invsvcheader_wonum 49
    OtherInvPkgHeader, // invpkgheader 50, invpkgheader_id 51
    OtherArOv,         // arov 7, arcv 8 (open items by customer; no length check)
    OtherArProcedure,  // arprocedure 22, arprocedure_id 23
    OtherArDiagnose,   // ardiagnose 24, ardiagnose_id 25
    OtherArRefDoc,     // arrefdoc 29, arrefdoc_id 30
    OtherInvLabourer,  // invlabourer 27, invlabourer_id 28
    OtherFileCount
};

// The kit number of the file's data file.
int otherFile_dataNumber(OtherFileId file);
// The stem and kit number of the file's data file (0) and its indexes (1 on); a null stem past
// the last.
const char* otherFile_stem(OtherFileId file, int index);
int otherFile_number(OtherFileId file, int index);
// The file's layout.
const FieldTable& otherFile_layout(OtherFileId file);

// Opens the data file and its indexes (a file that cannot be opened ends the program) and
// checks the record length: another length shows "<name> record Size is Incorrect (<found>)
// (<expected>)\n\nCall Tessaly Data" and ends the program with exit code 1.
void otherFile_open(OtherFileId file);
void otherFile_checkSize(OtherFileId file);
void otherFile_close(OtherFileId file);

// The record address the next read takes (the caller's last key search).
void otherFile_setAddress(OtherFileId file, long address);
long otherFile_address(OtherFileId file);
// Reads the record at the address and cuts it into one text per field (trailing blanks
// removed with trim). A read that finds no record leaves every text empty.
void otherFile_read(OtherFileId file, bool trim);
// Field n's text of the last read (1-based); empty outside the layout.
const char* otherFile_field(OtherFileId file, int n);

// The receivables customer files under their own names.
void arCustomer_open();
void arCustomer_checkSize();
void arCustomer_close();
// Loads the customer record at file 1's address into the 22 texts (otherFile_field(OtherArMast,
// n)), trailing blanks removed when trim is non-zero.
void arCustomer_loadFields(int trim);
void arExtra_open();
void arExtra_checkSize();
void arExtra_close();
// Loads the extra record at file 3's address into the 63 texts (otherFile_field(OtherArExtra,
// n)), turning the stored card number (field 46) back when it has five or more characters and
// the installation's key table is set; without the table the field stays as stored.
void arExtra_loadFields(int trim);
// The 16-entry key table of field 46: from the setting "Receivables/CardFieldKey" (16 numbers
// separated by commas) at first use, or set here; null clears it.
void arExtra_setFieldKey(const int* key16);

// The inventory item files (invmast 13, invidx 14) and the item extra files (invextra 15,
// invextra_item 16) of the current data folder, their record lengths checked.
void invItem_openFiles();
void invExtra_openFiles();

// The supersede, sale and alternate lines of an item (invsmast, open through otherFile_open).
// The first alternate line ("<item>  A"): its address, 0 when none; when found it is read.
long invsmast_findFirstAlternate(const char* item);
struct InvSaleLine {
    long address = 0;
    double discountPercent = 0;
    double salePrice = 0;
    int state = 0; // 1 in force, 2 not yet started, 3 ended
};
// The sale line of the item in force today for the customer (a line with an empty Customer or
// Discount field applies to everyone): true with its prices and state 1. With keepNearest the
// last line walked that starts later (2) or has ended (3) is remembered.
bool invsmast_findSalePrice(const char* item, const char* customer, bool keepNearest);
const InvSaleLine& invsmast_saleLine();

// Status and type letters of a service order to their index and name.
int serviceOrder_statusIndex(char status);
int serviceOrder_typeIndex(char type);
const char* serviceOrder_statusName(int index);
const char* serviceOrder_typeName(int index);
