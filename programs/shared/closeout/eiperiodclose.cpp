/*
 * Counts the paid employees of each pay period and closes one period, walking the payroll master
 * by its account index. Both entry points open the master and year-to-date files and close them
 * before returning. The close locks and notes its employees in a first pass, writes them in one
 * group in a second, and frees the locks only after the commit. Fields are reached through shared
 * record slots, so a record must be unpacked before its fields are read.
 */
#include "eiperiodclose.h"

#include "closeoutstate.h"
#include "datapath.h"
#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "paymast.h"
#include "payytd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPayPeriodField = 8;
constexpr int kChequeIssuedField = 98;
constexpr int kEiPeriods = 28;
constexpr int kEiHours = 54;

// A null text counts as empty. Blanks are cut at both ends, so a padded field compares equal to a
// trimmed one.
std::string trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

void openSet() {
    MKN_SETUP(g_closeout.folder[MODULE_PAY].c_str(), g_closeout.client[MODULE_PAY].c_str());
    paymast_openOrCreate();
    payytd_openOrCreate();
}

void closeSet() {
    paymast_close();
    CLSFIL(PAYYTD_KEY, 3);
    CLSFIL(PAYYTD_FILE, 3);
}

bool employed() {
    // A blank or zero termination date converts to 0 and means still employed.
    return std::atoi(paymast_field(EMP_TERM_DATE)) < 1;
}

// Slot n of a run of fields moves to n + 1, the last dropped, the first "0.00".
void shift(int first, int count) {
    // Runs from the top down so that a slot is copied before it is overwritten: with count 3, slot
    // 2 goes to 3, slot 1 to 2, then slot 1 becomes "0.00".
    for (int f = first + count - 1; f > first; --f)
        std::strcpy(payytd_field(f), payytd_field(f - 1));
    std::strcpy(payytd_field(first), "0.00");
}

// Locks the record, asking while another program holds it; the employee's slots name it.
void lockAsking(int file, long address) {
    // The loop ends only when the lock is granted. The employee's master record must be unpacked
    // beforehand even when the year to date is being locked.
    while (LOKREC(file, ISAM_LOCK_NOWAIT, address) != 0) {
        char text[256];
        std::snprintf(text, sizeof text, "Employee %s (%s) is locked by another user, OK to Retry",
                      trimmed(paymast_field(EMP_NUMBER)).c_str(), paymast_field(EMP_NAME));
        msg_box(text, "Locked");
    }
}

} // namespace

std::vector<EiPayPeriodRow> eiperiod_countPayPeriods() {
    openSet();
    std::vector<EiPayPeriodRow> rows;
    char key[64];
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        paymast_record().address = a;
        paymast_record().unpack(1);
        if (!employed() || paymast_field(kChequeIssuedField)[0] != 'Y')
            continue;
        const std::string period = trimmed(paymast_field(kPayPeriodField));
        EiPayPeriodRow* row = nullptr;
        for (EiPayPeriodRow& r : rows)
            if (r.payPeriod == period)
                row = &r;
        if (!row) {
            rows.push_back({period, 0});
            // Taken after the push_back, which may move the rows in memory.
            row = &rows.back();
        }
        ++row->employees;
    }
    closeSet();
    return rows;
}

int eiperiod_closePayPeriod(const std::string& payPeriod) {
    openSet();
    // Every employee of the period is held first, with the year to date that moves, then all are
    // written in one group: a close ended part way changes nobody, so closing again never moves
    // anyone's EI history twice.
    struct Held {
        // ytd stays 0 when the cheque was issued or no year-to-date record exists; the second pass
        // then leaves the history alone.
        long master = 0, ytd = 0;
    };
    std::vector<Held> held;
    char key[64];
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        paymast_record().address = a;
        paymast_record().unpack(1);
        // The field is trimmed but payPeriod is not, so it must be passed in the form
        // eiperiod_countPayPeriods returns.
        if (!employed() || trimmed(paymast_field(kPayPeriodField)) != payPeriod)
            continue;
        lockAsking(PAYMAST_FILE, a);
        // Read again under the lock: the holder may have changed the record meanwhile.
        paymast_record().address = a;
        paymast_record().unpack(1);
        if (!employed() || trimmed(paymast_field(kPayPeriodField)) != payPeriod) {
            // Given back here because the release loop at the end sees only the employees in held.
            LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, a);
            continue;
        }
        Held h{a, 0};
        if (paymast_field(kChequeIssuedField)[0] != 'Y') {
            // The search key is built from the record's slots, so the employee number has to be
            // placed there first.
            std::snprintf(payytd_field(YTD_EMPLOYEE), 16, "%s", paymast_field(EMP_NUMBER));
            const std::string ytdKey = payytd_record().slotKeyText(PAYYTD_KEY);
            h.ytd = EQLKEY(PAYYTD_KEY, ytdKey.c_str());
            if (h.ytd != 0)
                lockAsking(PAYYTD_FILE, h.ytd);
        }
        held.push_back(h);
    }
    isam_beginGroup();
    for (const Held& h : held) {
        // The slots hold the last employee scanned, so each record is read again by its address
        // before it is changed.
        paymast_record().address = h.master;
        paymast_record().unpack(1);
        if (h.ytd != 0) {
            payytd_record().address = h.ytd;
            payytd_record().unpack(1);
            shift(YTD_EI_PERIOD_1, kEiPeriods);
            shift(YTD_EI_HOURS_1, kEiHours);
            payytd_saveRecord(0);
        }
        std::strcpy(paymast_field(kChequeIssuedField), "N");
        paymast_saveRecord(0);
    }
    const bool committed = isam_commitGroup() == 0;
    if (!committed)
        db_reportError("Employee Master", 7);
    // The locks go whether or not the commit succeeded, and not before it, so no other program
    // changes a record between the scan and the write.
    for (const Held& h : held) {
        LOKREC(PAYMAST_FILE, ISAM_LOCK_FREE, h.master);
        if (h.ytd != 0)
            LOKREC(PAYYTD_FILE, ISAM_LOCK_FREE, h.ytd);
    }
    closeSet();
    // 0 stands for a refused commit and also for a period without employees.
    return committed ? static_cast<int>(held.size()) : 0;
}
