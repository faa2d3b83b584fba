/*
 * Keeps a client's log of submitted bank deposits in one data file with two indexes, all reached
 * through a single shared record object. depositHistory_create has to open the files before
 * records are added, removed or counted. Adding and removing both fill that object's field slots,
 * from which the keys are built, so each first clears what the last call left there. Removal
 * deletes the keys and the record itself as one group, so that they go together or not at all.
 */
#include "deposithistory.h"

#include "datapath.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "numtext.h"
#include "paydepos.h"
#include "text.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr auto kFields = [] {
    layout::Fields<5> f;
    f.add(5, '@', "Employee");
    f.add(6, 'G', "Pay Date");
    f.add(6, 'G', "Submission Date");
    f.add(7, '@', "Deposit Number");
    f.add(8, '@', "Amount");
    return f;
}();
static_assert(layout::widthOf(kFields.defs.data(), 5) == kDepositHistoryLength);
constexpr const FieldDef* F = kFields.defs.data();

// The date index takes the year before month and day, because MMDDYY text would not sort by time:
// 013126 is keyed as 260131. Its 18 characters are 2 + 4 + 5 + 7. The employee index allows
// duplicates: its 9 are the employee's 5 and the 4 by which c-tree tells equal keys apart.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(18, KeyUnique, "paydephisti",
                {layout::dateYear(F, DHI_SUBMISSION_DATE), layout::dateMonthDay(F, DHI_SUBMISSION_DATE),
                 layout::segment(F, DHI_EMPLOYEE), layout::segment(F, DHI_DEPOSIT_NUMBER)}),
    layout::key(9, KeyDuplicates, "paydephistx", {layout::segment(F, DHI_EMPLOYEE)}),
};

} // namespace

const FieldTable kDepositHistoryRecord = {5, 2, kDepositHistoryLength, F, kKeys};

// Built at the first call and then kept, so all callers share the same slots and current address.
CProceduralRecord& depositHistory_record() {
    static CProceduralRecord record = [] {
        CProceduralRecord r(kDepositHistoryRecord, PAYDEPHIST_FILE, 16, "add dephist mas");
        r.addKey(PAYDEPHIST_DATE_KEY, &kKeys[1], "addkey dephist idx1");
        r.addKey(PAYDEPHIST_EMPLOYEE_KEY, &kKeys[2], "addkey dephist idx2");
        return r;
    }();
    return record;
}

void depositHistory_create() {
    paydepos_create();
    // The name maker answers in one shared buffer: each name is copied before the next.
    const std::string data = db_makeFileName("paydephist");
    const std::string byDate = db_makeFileName("paydephisti");
    const std::string byEmployee = db_makeFileName("paydephistx");
    depositHistory_record().openOrCreate(data, {{PAYDEPHIST_DATE_KEY, byDate}, {PAYDEPHIST_EMPLOYEE_KEY, byEmployee}},
                                         "Deposit history record Size is Incorrect (%d)(%d)");
}

void depositHistory_close() {
    depositHistory_record().close();
}

void depositHistory_add(const char* employee, const char* payDate, const char* submissionDate, long depositNumber,
                        double amount) {
    CProceduralRecord& r = depositHistory_record();
    r.clearSlots();
    auto put = [&](int field, const char* text) {
        // A slot holds at most its field: longer texts are cut at the width.
        std::snprintf(r.slot(field), static_cast<size_t>(r.width(field)) + 1, "%s", text ? text : "");
    };
    // Right-aligned in seven characters, so 42 gets five leading blanks. The number is part of the
    // unique key: depositHistory_remove has to format it the same way to find the record.
    char number[32];
    std::snprintf(number, sizeof number, "%7ld", depositNumber);
    char amountText[64];
    num_formatTrimmed(amountText, amount);
    put(DHI_EMPLOYEE, employee);
    put(DHI_PAY_DATE, payDate);
    put(DHI_SUBMISSION_DATE, submissionDate);
    put(DHI_DEPOSIT_NUMBER, number);
    put(DHI_AMOUNT, amountText);
    r.save(1);
}

void depositHistory_remove(const char* employee, long depositNumber, const char* submissionDate) {
    CProceduralRecord& r = depositHistory_record();
    r.clearSlots();
    char number[32];
    std::snprintf(number, sizeof number, "%7ld", depositNumber);
    // Each bound is the field's width plus one for the terminator. Only the fields of the date key
    // are needed for the search.
    text_copyBounded(r.slot(DHI_EMPLOYEE), employee ? employee : "", 6);
    text_copyBounded(r.slot(DHI_SUBMISSION_DATE), submissionDate ? submissionDate : "", 7);
    text_copyBounded(r.slot(DHI_DEPOSIT_NUMBER), number, 8);
    // Key buffers as the kit reads them: the text, then NULs to the index's full length.
    auto buffer = [](const std::string& text) {
        std::vector<char> b(text.size() + 16, '\0');
        std::memcpy(b.data(), text.data(), text.size());
        return b;
    };
    const std::vector<char> key = buffer(r.slotKeyText(PAYDEPHIST_DATE_KEY));
    const long address = EQLKEY(PAYDEPHIST_DATE_KEY, key.data());
    if (address == 0)
        return;
    r.address = address;
    r.unpack(0);
    // The employee key comes from the stored record, so that it matches what was indexed when the
    // record was added.
    const std::vector<char> byEmployee = buffer(r.storedKeyText(PAYDEPHIST_EMPLOYEE_KEY));
    isam_beginGroup();
    // DELCHK deletes a key only if it belongs to this address. The keys go before the record,
    // since a key left behind would point at space that c-tree may reuse.
    if (DELCHK(PAYDEPHIST_DATE_KEY, key.data(), address) != 0) {
        isam_abortGroup();
        db_fatalError("delkey history1", 5);
    }
    if (DELCHK(PAYDEPHIST_EMPLOYEE_KEY, byEmployee.data(), address) != 0) {
        isam_abortGroup();
        db_fatalError("delkey history2", 5);
    }
    if (RETREC(PAYDEPHIST_FILE, address) != 0) {
        isam_abortGroup();
        db_fatalError("delete history mas", 6);
    }
    if (isam_commitGroup() != 0)
        db_fatalError("delete history mas", 6);
    r.address = 0;
}

long depositHistory_count() {
    return DATENT(PAYDEPHIST_FILE);
}
