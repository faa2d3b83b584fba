/*
 * Opens the payroll files a T4 run reads, loads the tables its sums depend on and works out the
 * year to start on. Open has to come before DataYear, which walks the cheque history through
 * m_live. The year-to-date pair is opened apart from the rest, because the active file and a prior
 * year's take turns under the same two kit numbers. Two flags record what is open, so closing
 * twice, or before Open, does no harm.
 */
#include "t4files.h"

#include "datapath.h"
#include "datetext.h"
#include "deductionfile.h"
#include "deductiontable.h"
#include "isam.h"
#include "numtext.h"
#include "paycodefile.h"
#include "paycodetable.h"
#include "paymast.h"
#include "payname.h"
#include "payytd.h"
#include "taxchoice.h"
#include "taxtable.h"
#include "text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Kit numbers of the tables read once at the start.
constexpr int kPayCodeFile = 6, kPayCodeKey = 7, kDeductionFile = 8, kDeductionKey = 9;

} // namespace

CT4Files::CT4Files() = default;

CT4Files::~CT4Files() {
    Close();
}

void CT4Files::Open(int year) {
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    db_openFile("paynidx", PAYMAST_NAME_KEY, 3);
    paymast_checkRecordSize(1);
    m_live.OpenFiles(db_dataDirectory().c_str(), db_client().c_str());
    m_detail.OpenFiles(db_dataDirectory().c_str(), db_client().c_str());
    CPayCodeFile payCodes(kPayCodeFile, kPayCodeKey);
    payCodes.OpenFiles("", "");
    paycode_loadTable(payCodes);
    // The table stays in memory, so the file need not stay open; the deductions below work the
    // same way.
    payCodes.CloseFiles();
    CDeductionFile deductions(kDeductionFile, kDeductionKey);
    deductions.OpenFiles("", "");
    deduct_loadTable(deductions);
    deductions.CloseFiles();
    payname_loadHeader();
    m_eiFactor = num_parse(g_companyHeader.line10);
    payprov_load();
    // LoadTaxTables reads m_province, so it must be set before the call below.
    m_province = g_provincialTaxTable.provinceIndex;
    LoadTaxTables(year);
    m_open = true;
}

void CT4Files::LoadTaxTables(int year) {
    taxtable_load(m_province, static_cast<unsigned>(year), -1);
}

bool CT4Files::PriorYearExists(int year) {
    const std::string name = "payytd-" + std::to_string(year) + ".";
    std::error_code ec;
    // With the error code passed in, a folder that cannot be read counts as "no such year" instead
    // of throwing.
    return std::filesystem::exists(db_makeFileName(name.c_str()), ec);
}

int CT4Files::StartYear(int dataYear, int closedYear, int todayYear) {
    // With 2026 closed, data of 2027 or none starts on 2026; with 2025 closed, data of 2027 is two
    // years on and starts on 2027.
    if (closedYear > 0 && (dataYear == 0 || dataYear == closedYear + 1))
        return closedYear;
    return dataYear > 0 ? dataYear : todayYear - 1;
}

void CT4Files::OpenYearToDate(int priorYear) {
    // Both pairs use the same kit numbers, so the one still open must go first.
    CloseYearToDate();
    if (priorYear != 0) {
        const std::string year = std::to_string(priorYear);
        db_openFile(("payytd-" + year).c_str(), PAYYTD_FILE, 3);
        db_openFile(("payydx-" + year).c_str(), PAYYTD_KEY, 3);
    } else {
        db_openFile("payytd", PAYYTD_FILE, 3);
        db_openFile("payydx", PAYYTD_KEY, 3);
    }
    payytd_checkRecordSize();
    m_ytdOpen = true;
}

void CT4Files::CloseYearToDate() {
    if (!m_ytdOpen)
        return;
    CLSFIL(PAYYTD_FILE, 3);
    CLSFIL(PAYYTD_KEY, 3);
    m_ytdOpen = false;
}

int CT4Files::DataYear() {
    OpenYearToDate(0);
    std::vector<std::string> paid;
    char key[64] = {};
    for (long a = FRSKEY(PAYYTD_KEY, key); a != 0; a = NXTKEY(PAYYTD_KEY, key)) {
        payytd_record().address = a;
        payytd_unpackFields(1);
        // The absolute value lets a negative gross count as pay too.
        if (std::fabs(num_parse(payytd_field(YTD_GROSS))) >= 0.5)
            paid.emplace_back(key, strnlen(key, 5));
    }
    CloseYearToDate();
    std::string last;
    for (const std::string& employee : paid) {
        for (long a = m_live.FindKey(CPayrollLiveFile::kEmpChqKey, employee.c_str()); a != 0;
             a = m_live.FindNextKey(CPayrollLiveFile::kEmpChqKey, employee.c_str())) {
            m_live.ReadRecord(1);
            char date[16] = {};
            text_copyBounded(date, m_live.GetField(PL_DATE), 7);
            if (std::strlen(date) != 6 || date_check(date) != 0)
                continue;
            // The long form starts with the four-digit year, so comparing as text finds the latest
            // date and its first four characters are the year.
            date_toLongForm(date, 0);
            if (last < date)
                last = date;
        }
    }
    return last.empty() ? 0 : std::atoi(last.substr(0, 4).c_str());
}

void CT4Files::Close() {
    // This pair has its own flag and is closed even when Open never ran.
    CloseYearToDate();
    if (!m_open)
        return;
    CLSFIL(PAYMAST_FILE, 3);
    CLSFIL(PAYMAST_ACCOUNT_KEY, 3);
    CLSFIL(PAYMAST_NAME_KEY, 3);
    m_live.CloseFiles();
    m_detail.CloseFiles();
    m_open = false;
}
