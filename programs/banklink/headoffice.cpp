/*
 * Records a store's deposits for one cycle date as a single store record plus a payee record per
 * deposit, tied to it by the store record's ID. The functions work on the one current store record
 * held by the files object: finding or opening an entry positions it, adding a payee reads its ID,
 * and closing finds it again by date to add the totals. The order is therefore open, add the
 * payees, close. Undo goes the other way, payee lines first and the store record last.
 */
#include "headoffice.h"

#include "paydepos.h"
#include "text.h"

#include <cstring>

namespace {

// Lookups and writes both take the client number from here, so the padded form in a search key is
// the same as the one stored in the records.
std::string clientNumber(const CBankLinkFiles& files) {
    char text[8] = {};
    text_copyBounded(text, files.Client().c_str(), 4);
    text_zeroPadUpper(text, 3);
    return text;
}

// The key text of the current fields for one key of the store file.
std::string keyOf(CDepositProcessStoreFile& store, int key) {
    // BuildKey fills a block of two key parts and the text is taken from the second. The zero fill
    // ends the string where the key ends.
    char block[2 * CQOR_CtreeDB::kKeyPart] = {};
    store.BuildKey(store.KeyNumber(key), 0, block);
    return std::string(block + CQOR_CtreeDB::kKeyPart);
}

} // namespace

// The search key is built from the field buffer, so the three fields must be set before keyOf is
// called. This overwrites whatever store record was current.
bool headOffice_findStore(CBankLinkFiles& files, const char* date) {
    CDepositProcessStoreFile& store = files.Store();
    store.ClearFields();
    store.SetField(DPS_SOURCE_TYPE, "P");
    store.SetField(DPS_CYCLE_DATE, date);
    store.SetField(DPS_CLIENT_NUMBER, clientNumber(files).c_str());
    const std::string key = keyOf(store, CDepositProcessStoreFile::kCycleDateKey);
    if (store.FindKey(store.KeyNumber(CDepositProcessStoreFile::kCycleDateKey), key.c_str()) == 0)
        return false;
    // Until this read the buffer holds only the search values; callers rely on the stored ID,
    // Header ID and totals.
    store.ReadRecord(1);
    return true;
}

bool headOffice_canChange(CBankLinkFiles& files, const char* date) {
    if (!headOffice_findStore(files, date))
        return true;
    return files.Store().IsFieldEmpty(DPS_HEADER_ID);
}

// The Header ID stays blank after ClearFields, so the key built here matches an entry not yet
// taken.
bool headOffice_waitingElsewhere(CBankLinkFiles& files, const char* date) {
    CDepositProcessStoreFile& store = files.Store();
    store.ClearFields();
    store.SetField(DPS_CLIENT_NUMBER, clientNumber(files).c_str());
    const std::string key = keyOf(store, CDepositProcessStoreFile::kHeadIdKey);
    if (store.FindKey(store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey), key.c_str()) == 0)
        return false;
    store.ReadRecord(1);
    // Only the six date characters count: a waiting entry of 0115C6 gives true for 0116C6 and
    // false for 0115C6.
    return std::strncmp(store.GetField(DPS_CYCLE_DATE), date, 6) != 0;
}

// An entry that already exists is left as it is, so its total and payee count carry on from the
// earlier hand-over.
bool headOffice_openStore(CBankLinkFiles& files, const char* date) {
    if (headOffice_findStore(files, date))
        return true;
    CDepositProcessStoreFile& store = files.Store();
    store.ClearFields();
    store.SetField(DPS_CLIENT_NUMBER, clientNumber(files).c_str());
    store.SetField(DPS_CYCLE_DATE, date);
    store.SetField(DPS_STATUS, "0");
    store.SetField(DPS_TOTAL_VALUE, "0.00");
    store.SetField(DPS_SOURCE_TYPE, "P");
    return store.WriteRecord(true);
}

// Needs the store entry to be current, as headOffice_openStore leaves it, and the employee's bank
// account to be loaded in the paydepos slots; neither is looked up here.
bool headOffice_addPayee(CBankLinkFiles& files, const DepositBatchRecord& entry, const std::string& name) {
    CDepositProcessStoreFile& store = files.Store();
    CDepositProcessPayeeFile& payees = files.Payees();
    char employee[8] = {};
    text_copyBounded(employee, entry.employee, 6);
    text_zeroPadUpper(employee, 5);
    payees.ClearFields();
    payees.SetField(DPE_STORE_HEADER_ID, store.GetField(DPS_ID));
    payees.SetField(DPE_PAYEE_ID, employee);
    payees.SetField(DPE_PAYEE_NAME, name.substr(0, 26).c_str());
    payees.SetField(DPE_CLIENT_NUMBER, clientNumber(files).c_str());
    payees.SetField(DPE_STATUS, "0");
    payees.SetFieldDouble(DPE_NET_AMOUNT, entry.amount, 2);
    payees.SetFieldInt(DPE_CHEQUE_NUMBER, entry.depositNumber);
    payees.SetField(DPE_PAYMENT_DATE, entry.payDate);
    payees.SetField(DPE_TRANSIT, paydepos_field(DEP_TRANSIT));
    payees.SetField(DPE_INSTITUTION, paydepos_field(DEP_INSTITUTION));
    payees.SetField(DPE_BANK_ACCOUNT, paydepos_field(DEP_ACCOUNT));
    return payees.WriteRecord(true);
}

bool headOffice_closeStore(CBankLinkFiles& files, const char* date, double total, int count) {
    if (!headOffice_findStore(files, date))
        return false;
    CDepositProcessStoreFile& store = files.Store();
    // Total and count are added to the stored values: 100.00 on top of 4997.20 gives 5097.20.
    // Closing the same batch twice would count it twice.
    store.AddToField(DPS_TOTAL_VALUE, total, 2);
    store.AddFieldInt(DPS_PAYEE_COUNT, count);
    store.SetField(DPS_CLIENT_NAME, files.Setting(3).c_str());
    store.SetField(DPS_TRANSIT, files.Setting(13).c_str());
    store.SetField(DPS_INSTITUTION, files.Setting(14).c_str());
    store.SetField(DPS_BANK_ACCOUNT, files.Setting(15).c_str());
    return store.WriteRecord(false);
}

bool headOffice_undoStore(CBankLinkFiles& files, const char* date) {
    if (!headOffice_findStore(files, date))
        return true;
    CDepositProcessStoreFile& store = files.Store();
    CDepositProcessPayeeFile& payees = files.Payees();
    char id[8] = {};
    text_copyBounded(id, store.GetField(DPS_ID), 6);
    text_zeroPadUpper(id, 5);
    // Taken while the entry is current, so that the delete after the loop goes to this same
    // record.
    const long storeAddress = store.GetRecordAddress();
    const int key = payees.KeyNumber(CDepositProcessPayeeFile::kStoreIdKey);
    // Each pass searches afresh, because the line just found is gone after its delete; the loop
    // ends when no line carries the ID.
    while (payees.FindKey(key, id) != 0) {
        payees.ReadRecord(1);
        payees.DeleteRecord();
        // Stopping here keeps the store entry, so its remaining payee lines still have their
        // parent. It also keeps a failing delete from finding the same line again and again.
        if (payees.GetErrorCount() > 0)
            return false;
    }
    store.SetRecordAddress(storeAddress);
    store.ReadRecord(1);
    store.DeleteRecord();
    return store.GetErrorCount() == 0;
}
