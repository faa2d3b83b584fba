#pragma once
// What every payroll report reads: the program-wide data files (employee master, year to date,
// jobs, the cheque history and its detail, the GL account master outside payroll-alone), the
// company header and the titles, opened once; the flat files each report opens for itself; and
// the pieces of the page frame the reports share.

#include "payrolllivedetailfile.h"
#include "payrolllivefile.h"

#include <memory>
#include <string>
#include <vector>

// Kit numbers of the GL account master and its index.
enum PayReportGlFiles { REPORT_GLMAST_FILE = 8, REPORT_GLIDX_FILE = 9 };

struct PayReportContext {
    std::string company;
    std::string client;
    std::string runDate; // today in the display form, taken once at start
    bool payAlone = false;
    bool glOpen = false;
    double eiFactor = 0; // the company header's
    CPayrollLiveFile* live = nullptr;
    CPayrollLiveDetailFile* detail = nullptr;
};

class CPayReportFiles {
public:
    enum OpenResult { Opened = 0, EmployeeSize, YtdSize, JobSize };

    CPayReportFiles();
    ~CPayReportFiles();
    CPayReportFiles(const CPayReportFiles&) = delete;
    CPayReportFiles& operator=(const CPayReportFiles&) = delete;

    // Starts the kit on the session's payroll folder and client and opens everything; a record
    // length that is not the layout's leaves the files closed and names the check that failed
    // (Message() holds its text). The title loader's own messages go through the seam.
    OpenResult Open(bool payAlone);
    const std::string& Message() const { return m_message; }
    void Close();
    bool IsOpen() const { return m_open; }
    PayReportContext& Context() { return m_context; }

private:
    std::unique_ptr<CPayrollLiveFile> m_live;
    std::unique_ptr<CPayrollLiveDetailFile> m_detail;
    PayReportContext m_context;
    std::string m_message;
    bool m_open = false;
};

// A flat file of the pay run opened for reading only: its header lines and its whole records.
// A count that promises more records than the file holds stops at the last whole record.
class CReportFlatFile {
public:
    ~CReportFlatFile();
    // The client's file by its base name ("paychl"); false when it cannot be opened.
    bool Open(const char* baseName, int recordSize, int headerLines);
    void Close();
    long Count() const { return m_count; }
    long HeaderValue(int line) const;
    // Record n (1-based) into the buffer of the record size; false past the end.
    bool Read(long n, unsigned char* record);

private:
    FILE* m_file = nullptr;
    int m_size = 0;
    long m_count = 0;
    std::vector<long> m_header;
};

// The page frame's pieces.
std::string payreport_rule(int width, char c = '-');
// A six-character date in the display form; a text that is no date is written as it stands.
std::string payreport_date(const char* date);
// Positions the procedural employee record on the employee (number as stored or typed, padded
// to five with zeros) and unpacks it trimmed; false, with empty slots, when not on file.
bool payreport_findEmployee(const char* number);
// The employee's name, "" when not on file.
std::string payreport_employeeName(const char* number);
// The GL account's name from glmast (trimmed), "" in payroll-alone mode or when not on file.
std::string payreport_glAccountName(const PayReportContext& context, const char* account);
