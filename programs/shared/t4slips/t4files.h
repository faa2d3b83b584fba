#pragma once
// The files of the T4 slips for the current client (the procedural data path set): the
// employee master (kit files 1 to 3), the year-to-date pair (4 and 5: the active file or a
// prior year's), the cheque history and its lines, the pay-code and deduction tables loaded
// into memory, the company header and the tax tables of the client's province for the T4 year.

#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"

#include <string>

class CT4Files {
public:
    CT4Files();
    ~CT4Files();
    CT4Files(const CT4Files&) = delete;
    CT4Files& operator=(const CT4Files&) = delete;

    // Opens the master and the cheque history and loads the tables, the header and the tax
    // tables for the year. A wrong master record size ends the program.
    void Open(int year);
    // Loads the tax tables of the client's province for the year (edition -1).
    void LoadTaxTables(int year);
    // "payytd-<year>" exists in the data folder.
    static bool PriorYearExists(int year);
    // The T4 year the program starts on: the newest year closed by a year end while the active
    // data holds no payments or those of the year after it (its slips are the ones due; the
    // start then offers its file first); else the year of the active payments; else the year
    // before today's. dataYear and closedYear are 0 when there is none.
    static int StartYear(int dataYear, int closedYear, int todayYear);
    // Opens the year-to-date pair: a prior year's when priorYear is non-zero, else the active
    // one; a wrong record size ends the program.
    void OpenYearToDate(int priorYear);
    void CloseYearToDate();
    void Close();
    // The year of the data: the year of the last payment of the employees the active
    // year-to-date file holds pay of; 0 when it holds none (after a year end, before the first
    // pay run). Leaves the year-to-date pair closed.
    int DataYear();

    CPayrollLiveFile& Live() { return m_live; }
    CPayrollLiveDetailFile& Detail() { return m_detail; }
    // The EI factor of the company header's text (0 when it holds none).
    double EiFactor() const { return m_eiFactor; }
    // The province the tax tables are loaded for.
    int Province() const { return m_province; }

private:
    CPayrollLiveFile m_live{CPayrollLiveFile::ChequeHistory{}};
    CPayrollLiveDetailFile m_detail;
    bool m_open = false;
    bool m_ytdOpen = false;
    double m_eiFactor = 0;
    int m_province = 0;
};
