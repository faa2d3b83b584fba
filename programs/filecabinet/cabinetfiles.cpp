/*
 * Loads the employee list once at opening and serves it from memory, while payment dates are read
 * on demand through a separate live-file object. Open must come before MailBody can find a stored
 * text, and the open flag lets Close be called repeatedly, as the destructor does.
 */
#include "cabinetfiles.h"

#include "datapath.h"
#include "isam.h"
#include "paymast.h"
#include "payname.h"
#include "payrolllivefile.h"
#include "text.h"

namespace {

constexpr int kEmailField = 115;

} // namespace

CCabinetFiles::CCabinetFiles() = default;

CCabinetFiles::~CCabinetFiles() {
    Close();
}

void CCabinetFiles::Open() {
    payname_loadHeader();
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    m_employees.clear();
    char key[64];
    // Walks the account index until it returns address 0; the address is set in the shared record
    // before unpacking, since the fields read below come from that record.
    for (long a = FRSKEY(PAYMAST_ACCOUNT_KEY, key); a != 0; a = NXTKEY(PAYMAST_ACCOUNT_KEY, key)) {
        paymast_record().address = a;
        paymast_unpackFields(1);
        if (text_trimmedRight(paymast_field(EMP_TERM_DATE)).empty())
            m_employees.push_back({paymast_field(EMP_NUMBER), paymast_field(EMP_NAME),
                                   text_trimmedRight(paymast_field(kEmailField))});
    }
    m_store.Open(5);
    m_open = true;
}

void CCabinetFiles::Close() {
    if (!m_open)
        return;
    // Cleared first, so a later Close, such as the destructor's, returns at once.
    m_open = false;
    m_store.Close();
    CLSFIL(PAYMAST_NAME_KEY, 0);
    CLSFIL(PAYMAST_ACCOUNT_KEY, 0);
    CLSFIL(PAYMAST_FILE, 0);
}

std::vector<std::string> CCabinetFiles::RecentPaymentDates() {
    std::vector<std::string> dates;
    CPayrollLiveFile live(true);
    if (!live.OpenFiles(db_dataDirectory().c_str(), db_client().c_str()))
        return dates;
    for (long a = live.FindLastKey(CPayrollLiveFile::kIdKey, ""); a != 0 && dates.size() < 2;
         a = live.FindKeyPrefix(CPayrollLiveFile::kIdKey, "")) {
        live.ReadRecord();
        const std::string date = text_trimmedRight(live.GetField(PL_DATE));
        // The loop ends at two dates, so at most one is held here and comparing with the last is
        // enough to keep them distinct.
        if (!date.empty() && (dates.empty() || dates.back() != date))
            dates.push_back(date);
    }
    live.CloseFiles();
    return dates;
}

std::string CCabinetFiles::MailBody(char kind) {
    if (!m_store.IsOpened())
        return {};
    // The section chosen here is the one GetText reads from, so it must be set first.
    m_store.SetSection(5, "EMAILING", kind == 'T' ? "T4SLIP" : "PAYSTUB");
    return m_store.GetText("EMAILBODY", "");
}
