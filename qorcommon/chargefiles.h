#pragma once
// The optometry charges files: the patient's charge lines "invcharge" and their "ACTIVE" head
// "invchargeHead" (inventory folder, record classes), the reference files the charge window
// checks against (procedures, diagnostic codes, referring doctors and the receivables product
// codes in the receivables folder, labourers in the inventory folder), and the look-ups.

#include "ctreedb.h"
#include "otherfiles.h"

#include <string>

enum ChargeField {
    CHG_CUSTOMER = 1,
    CHG_STATUS = 2,
    CHG_ENTRY_DATE = 3,
    CHG_INVOICE = 4,
    CHG_ENTRY_TYPE = 5,
    CHG_ITEM = 6,
    CHG_DESCRIPTION = 7,
    CHG_QUANTITY = 8,
    CHG_PRICE = 9,
    CHG_DISCOUNT = 10,
    CHG_PRODUCT_CODE = 11,
    CHG_TAX_FLAG = 12,
    CHG_PROCEDURE = 13,
    CHG_SOURCE_FLAG = 14,
    CHG_SOURCE_ID = 15,
    CHG_DOCTOR = 16,
    CHG_REFERRING_DOCTOR = 17,
    CHG_DIAGNOSTIC_CODE = 18,
    CHG_DISPLAY_ORDER = 19,
    CHG_NOTE = 20,
    CHG_RESERVED = 21,
};

enum ChargeHeadField {
    CHH_CUSTOMER = 1,
    CHH_INVOICE = 2,
    CHH_INVOICE_TYPE = 3,
    CHH_DOCTOR = 4,
    CHH_SALESPERSON = 5,
    CHH_DATE = 6,
    CHH_LINE_COUNT = 7,
    CHH_RESERVED = 8,
};

// Entry types of a charge line.
enum ChargeEntryType { ChargeItem = 0, ChargeRemark = 1, ChargeProcedure = 2, ChargeMsp = 3 };

inline constexpr int kInvChargeLength = 601;
inline constexpr int kInvChargeHeadLength = 276;
inline constexpr int kInvLabourerLength = 321;
extern const FieldTable kInvChargeRecord;
extern const FieldTable kInvChargeHeadRecord;
extern const FieldTable kInvLabourerRecord;

// invcharge (17) with its keys 18 (customer, status, entry date) and 19 (source flag and id).
class CInvCharge : public CQOR_CtreeDB {
public:
    CInvCharge();
};

// invchargeHead (20) with its key 21 (customer and invoice), and the line counter that its
// write stores into "Line Count".
class CInvChargeHead : public CQOR_CtreeDB {
public:
    CInvChargeHead();
    bool WriteRecord(bool isNew);
    int lineCounter = 0;
};

// Opens a reference file, creating the procedure, diagnosis and labourer files when missing
// (8,192-byte nodes, mode 3); the record length is checked as otherFile_open does.
void chargeRef_open(OtherFileId file);

// Look-ups (files open, fields read into otherFile_field): a procedure by its code right-aligned
// with '0' to 9, a diagnosis by its code blank-padded to 7, a referring doctor by its number
// right-aligned with '0' to 5. False, with every field text empty, when there is none.
bool charge_findProcedure(const std::string& code);
bool charge_findDiagnosis(const std::string& code);
bool charge_findReferringDoctor(const std::string& number);
// Whether the code is in the receivables product codes (arpcidx, file 26).
bool charge_productCodeExists(const std::string& code);
// The item in the item index and its extra record in the item extra index (both read).
bool charge_findItem(const std::string& item);
// The item's status is 'D' or its extra record's "Active Item" is 'N' (after charge_findItem).
bool charge_itemInactive();
