/*
 * Runs one patient's charge entry from opening the files to closing them. Open locks the patient's
 * head and Close frees it; in between, the head's lineCounter is kept in memory and numbers the
 * new lines. SaveCharge and SaveQuick both fill the one record in charge_ and take procedure data
 * from the shared otherFile_field texts, so the look-up must come before those fields are used.
 * The advanced count is written to the head by SaveQuick or Close, not by SaveCharge.
 */
#include "chargesession.h"

#include "datapath.h"
#include "datetext.h"
#include "dberror.h"
#include "exportframe.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "text.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr OtherFileId kReceivablesRefs[] = {OtherArProcedure, OtherArDiagnose, OtherArRefDoc};

// The head's add is refused when another user added the patient's head meanwhile: the caller
// takes that one instead of ending.
int toCaller(const char*, int, const char*) {
    return 1;
}

bool isProcedure(int type) {
    return type == ChargeProcedure || type == ChargeMsp;
}

} // namespace

bool CChargeSession::Open(const ChargeCaller& caller) {
    // Lets one object serve a second patient: the first head is written and unlocked before the
    // caller data is replaced.
    Close();
    caller_ = caller;
    caller_.patient = text_zeroPaddedUpper(caller.patient, 5);
    date_setToday();
    const std::string today = date_today();
    date_ = caller.date.empty() ? today : caller.date;
    common_sessionSetUp(SetUpControlFile);
    // Remembered so that closeFiles ends the kit only when it was started here, and not under
    // other code still using it.
    startedKit_ = common_startKit(CommonKitBracket::Isam, 12, 12, 4) == 0;
    const CommonModuleRow& ar = common_moduleRowOrInv(2);
    const CommonModuleRow& inv = common_moduleRowOrInv(4);
    // File names follow the folder and client set last, so the receivables files must be opened
    // before the inventory folder is set below.
    MKN_SETUP(ar.path.c_str(), ar.client.c_str());
    for (OtherFileId f : kReceivablesRefs)
        chargeRef_open(f);
    db_openFile("arpcidx", 26, ISAM_SHARED);
    MKN_SETUP(inv.path.c_str(), inv.client.c_str());
    invItem_openFiles();
    invExtra_openFiles();
    chargeRef_open(OtherInvLabourer);
    if (!charge_.OpenFiles(inv.path.c_str(), inv.client.c_str()))
        db_fatalError(charge_.FullFileName("invcharge"), 2);
    if (!head_.OpenFiles(inv.path.c_str(), inv.client.c_str()))
        db_fatalError(head_.FullFileName("invchargeHead"), 2);
    open_ = true;

    char key[16];
    // Exactly the 12 characters of key 21: patient 123 gives 00123ACTIVE and one blank.
    std::snprintf(key, sizeof key, "%-5.5s%-7.7s", caller_.patient.c_str(), "ACTIVE");
    if (head_.FindKey(21, key) == 0) {
        beforeHeadAdded();
        head_.ClearFields();
        head_.SetField(CHH_CUSTOMER, caller_.patient.c_str());
        head_.SetField(CHH_INVOICE, "ACTIVE");
        head_.SetField(CHH_DATE, today.c_str());
        head_.lineCounter = 0;
        head_.SetErrorCallback(toCaller);
        const bool added = head_.WriteRecord(true);
        head_.SetErrorCallback(nullptr);
        // A refused add is no error when the head can now be found, since another user's add then
        // came first. The session goes on with that head.
        if (!added && head_.FindKey(21, key) == 0)
            db_fatalError("Charges Customer+Invoice Key", 4);
    }
    if (!head_.LockCurrentRecord()) {
        msg_box("Another user is processing charges for this patient");
        // Not Close: without the lock, this session has no right to write the head back.
        closeFiles();
        return false;
    }
    locked_ = true;
    // Read under the lock: the last user's line count is the one to go on from.
    head_.ReadRecord(1);
    head_.SetField(CHH_DATE, today.c_str());
    head_.lineCounter = head_.GetFieldInt(CHH_LINE_COUNT);
    return true;
}

// Does nothing when the session is not open, so the destructor may follow an explicit call. The
// head is written before its lock is freed; the other way round, the next user could read the old
// line count.
void CChargeSession::Close() {
    if (!open_)
        return;
    if (locked_) {
        head_.WriteRecord(false);
        head_.UnlockRecord();
        locked_ = false;
    }
    closeFiles();
}

void CChargeSession::closeFiles() {
    charge_.CloseFiles();
    head_.CloseFiles();
    for (OtherFileId f : kReceivablesRefs)
        otherFile_close(f);
    CLSFIL(26, ISAM_SHARED);
    otherFile_close(OtherInvMast);
    otherFile_close(OtherInvExtra);
    otherFile_close(OtherInvLabourer);
    open_ = false;
    if (startedKit_)
        CLISAM();
    startedKit_ = false;
}

// Stops at the first failure. The order matters for items, because charge_findItem loads the
// fields that charge_itemInactive tests. Items and procedures that pass go on to the product code
// check at the end.
std::vector<std::string> CChargeSession::CheckCharge(int type) {
    if (type == ChargeRemark)
        return {};
    if (type == ChargeItem) {
        if (!charge_findItem(charge_.GetField(CHG_ITEM)))
            return {"Invalid Item"};
        if (charge_itemInactive())
            return {"This item has been flagged as inactive and cannot be sold", "Invalid Item"};
        if (num_parse(charge_.GetField(CHG_QUANTITY)) == 0)
            return {"Quantity is required"};
    } else if (isProcedure(type)) {
        if (!charge_findProcedure(charge_.GetField(CHG_PROCEDURE)))
            return {"Invalid Procedure"};
        if (type == ChargeMsp && !charge_findDiagnosis(charge_.GetField(CHG_DIAGNOSTIC_CODE)))
            return {"Invalid Diagnostic Code"};
    }
    if (!charge_productCodeExists(charge_.GetField(CHG_PRODUCT_CODE)))
        return {"Invalid Product Code"};
    return {};
}

// Leaves the entry date and display order alone, so that saving an existing line again keeps its
// date and place.
void CChargeSession::setCommonFields(int type) {
    charge_.SetField(CHG_CUSTOMER, caller_.patient.c_str());
    charge_.SetField(CHG_SOURCE_ID, caller_.sourceId.c_str());
    charge_.SetFieldInt(CHG_ENTRY_TYPE, type);
    charge_.SetField(CHG_DOCTOR, caller_.doctor.c_str());
    charge_.SetField(CHG_STATUS, "I");
    charge_.SetField(CHG_SOURCE_FLAG, caller_.sourceLetter == 'C' ? "C" : "E");
}

bool CChargeSession::SaveCharge(int type, bool isNew, std::vector<std::string>* messages) {
    std::vector<std::string> found = CheckCharge(type);
    if (messages)
        *messages = found;
    if (!found.empty())
        return false;
    // The stored type follows the procedure's billing code rather than the argument, so a line
    // changed to another procedure changes type with it. The code is stored padded to 9, as its
    // key has it.
    if (isProcedure(type)) {
        charge_findProcedure(charge_.GetField(CHG_PROCEDURE));
        type = std::strcmp(otherFile_field(OtherArProcedure, 4), "M") == 0 ? ChargeMsp : ChargeProcedure;
        charge_.SetField(CHG_PROCEDURE, text_zeroPaddedUpper(charge_.GetField(CHG_PROCEDURE), 9).c_str());
    }
    setCommonFields(type);
    if (isNew) {
        charge_.SetField(CHG_ENTRY_DATE, date_.c_str());
        charge_.SetFieldInt(CHG_DISPLAY_ORDER, head_.lineCounter++);
    }
    return charge_.WriteRecord(isNew);
}

// Blank rows are skipped but still counted, so the result is an index into rows: a bad code after
// one blank row gives row 1.
QuickChargeProblem CChargeSession::CheckQuick(const std::vector<QuickChargeRow>& rows) {
    QuickChargeProblem problem;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (text_trimmedRight(rows[i].procedure).empty())
            continue;
        if (!charge_findProcedure(rows[i].procedure)) {
            problem = {static_cast<int>(i), 0, "Invalid Procedure"};
            return problem;
        }
        if (std::strcmp(otherFile_field(OtherArProcedure, 4), "M") == 0 &&
            !charge_findDiagnosis(rows[i].diagnostic)) {
            problem = {static_cast<int>(i), 1, "Invalid Diagnostic Code"};
            return problem;
        }
    }
    return problem;
}

void CChargeSession::SaveQuick(const std::vector<QuickChargeRow>& rows) {
    // The rows and the head's count land together.
    isam_beginGroup();
    for (const QuickChargeRow& row : rows) {
        if (text_trimmedRight(row.procedure).empty() || !charge_findProcedure(row.procedure))
            continue;
        const bool msp = std::strcmp(otherFile_field(OtherArProcedure, 4), "M") == 0;
        // Cleared for each row, or fields this loop does not set, such as the item, quantity and
        // note, would carry over from the line before.
        charge_.ClearFields();
        setCommonFields(msp ? ChargeMsp : ChargeProcedure);
        charge_.SetField(
            CHG_DIAGNOSTIC_CODE,
            (text_trimmedRight(row.diagnostic).empty() ? caller_.diagnosticCode : row.diagnostic).c_str());
        charge_.SetField(CHG_PROCEDURE, otherFile_field(OtherArProcedure, 1));
        charge_.SetField(CHG_DESCRIPTION, otherFile_field(OtherArProcedure, 2));
        charge_.SetField(CHG_PRICE, otherFile_field(OtherArProcedure, 5));
        charge_.SetField(CHG_PRODUCT_CODE, otherFile_field(OtherArProcedure, 7));
        charge_.SetField(CHG_ENTRY_DATE, date_.c_str());
        charge_.SetFieldInt(CHG_DISPLAY_ORDER, head_.lineCounter++);
        charge_.WriteRecord(true);
    }
    // The head goes into the same group, so the count on disk cannot fall behind the display
    // orders just used.
    if (locked_)
        head_.WriteRecord(false);
    if (isam_commitGroup() != 0)
        db_fatalError("invcharge", 7);
}

std::vector<std::pair<std::string, std::string>> CChargeSession::Doctors() {
    std::vector<std::pair<std::string, std::string>> doctors;
    char key[16] = {};
    for (long a = FRSKEY(28, key); a != 0; a = NXTKEY(28, key)) {
        otherFile_setAddress(OtherInvLabourer, a);
        otherFile_read(OtherInvLabourer, true);
        const std::string id = otherFile_field(OtherInvLabourer, 1);
        char text[64];
        // For display the number is cut to 2 characters and right-aligned: 00012 shows as 12, and
        // 00007 as a blank and 7. The pair's first part keeps the full id for storing.
        std::snprintf(text, sizeof text, "%2.2s - %s", text_skipLeadingZeros(id.c_str()),
                      otherFile_field(OtherInvLabourer, 2));
        doctors.emplace_back(id, text);
    }
    return doctors;
}
