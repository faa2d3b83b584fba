#include "deposithistory.h"

#include "datapath.h"
#include "dberror.h"
#include "fieldlayout.h"
#include "isam.h"
#include "numtext.h"
#include "paydepos.h"

#include <cstdio>
#include <cstring>
#include <string>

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

constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(18, KeyUnique, "paydephisti",
                {layout::dateYear(F, DHI_SUBMISSION_DATE), layout::dateMonthDay(F, DHI_SUBMISSION_DATE),
                 layout::segment(F, DHI_EMPLOYEE), layout::segment(F, DHI_DEPOSIT_NUMBER)}),
    layout::key(9, KeyDuplicates, "paydephistx", {layout::segment(F, DHI_EMPLOYEE)}),
};

} // namespace

const FieldTable kDepositHistoryRecord = {5, 2, kDepositHistoryLength, F, kKeys};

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

long depositHistory_count() {
    return DATENT(PAYDEPHIST_FILE);
}
