#pragma once
// The print job and the report text writer. Every report, cheque and stub is written through
// report_printf into the destination of the program's one print job: the screen viewer's file
// (or a print file the caller attached), a printer, nothing, or a spreadsheet.

#include <cstdio>
#include <string>

// Job modes.
enum ReportMode {
    ReportModeIdle = 0,        // no job: the writer writes nothing
    ReportModeFile = 1,        // the screen viewer's file or an attached print file
    ReportModePrinter = 5,     // the printer chosen in the print dialog
    ReportModeDiscard = 6,     // nothing is written; only the column is counted
    ReportModeSpreadsheet = 7, // a BIFF2 worksheet (xls.h)
};

// Start flags; a later bit overrides the mode of an earlier one.
enum ReportFlags {
    ReportToScreen = 0x01,
    ReportToGdiPrinter = 0x02,
    ReportToRawPrinter = 0x04,
    ReportToPortFile = 0x08,
    ReportToNothing = 0x10,
    ReportToSpreadsheet = 0x20,
    ReportNoCompress = 0x40,
};

// Results of report_startJob.
enum ReportStart { ReportStarted = 0, ReportCancelled = 1, ReportFailed = 2 };

// What a printer job needs of the platform: the print dialog, the spooler and the page printer.
// The printing layer installs one with report_setPrinterLayer; without one a printer job fails.
class ReportPrinterLayer {
public:
    virtual ~ReportPrinterLayer() = default;
    // Shows the print dialog loaded with the default printer's settings. False when the user
    // cancelled; otherwise the chosen printer's device and port names.
    virtual bool choosePrinter(std::string& device, std::string& port) = 0;
    // A raw spooler document "QOR Document" on the chosen printer, with one page. False when
    // the printer could not be opened.
    virtual bool rawStart(const std::string& device) = 0;
    virtual void rawWrite(const char* bytes, std::size_t size) = 0;
    // False when the spooler did not take the whole document.
    virtual bool rawEnd() = 0;
    // The text page printer on the dialog's device; false when it could not be opened.
    virtual bool pageStart() = 0;
    virtual void pageWrite(const char* text) = 0;
    virtual void pageSetColumn(int column) = 0;
    virtual void pageSetFontSize(int points) = 0;
    // False when the pages could not be printed.
    virtual bool pageEnd() = 0;
    // Why the last start or end failed, in the spooler's words ("" when it gave none).
    virtual std::string lastError() const { return ""; }
};

// Spreadsheet part of the job (xls.h writes it).
struct SpreadsheetState {
    std::string fileName;   // set by the caller before the job starts
    FILE* stream = nullptr; // the open worksheet
    int row = 0;            // 0-based; only the caller changes it
    int column = 0;         // 0-based; report_tabTo adds 1, the caller may set it
    int firstCell = 0;      // set when the file is started, cleared by the first cell
};

struct ReportOutputState {
    int mode = ReportModeIdle;
    FILE* stream = nullptr; // output of mode 1, and of mode 5 when printing to the port file
    int noCompress = 0;
    int portFile = 0;
    int gdi = 0;
    int compressed = 0;
    int column = 1;         // 1-based column of the next character of the current line
    std::string screenFile; // the viewer's file of the running screen job
    ReportPrinterLayer* printer = nullptr;
    std::string printerName; // the printer chosen for the running printer job
    int rawOpen = 0;
    int pageOpen = 0;
    SpreadsheetState spreadsheet;
};

// Owned by the report writer: the one print job of this process; jobs never nest.
extern ReportOutputState g_reportOutput;

// Starts a job for the flags (0: the mode the caller set, with the client's printer options).
// ReportStarted, ReportCancelled (print dialog), or ReportFailed after "Could not open print
// file %s" was shown; a job that did not start stays idle.
int report_startJob(int flags);
// printf-style report text into the current destination; no length limit.
void report_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Moves to a 1-based column of the current line; -1 resets the column counter.
void report_tabTo(int column);
void report_compressOn();
void report_compressOff();
// Finishes the job (a screen job then starts the viewer on its file) and returns to idle.
// 0 after "Could not print to %s" when the printer did not take the job, else 1.
int report_endJob();
// Flushes and closes the stream and returns to idle, nothing more.
void report_closeFile();
// The client's three printer options, from line 18 of the company file.
void report_loadPrintDefaults();
// Prints an existing print file through a new job; 1 printed, 0 not (missing file, cancelled
// or failed job).
int report_printFile(const char* path, int flags);

// Makes an open print file the job's output (mode 1); report_closeFile ends it.
void report_attachFile(FILE* file);
// Installs the printing layer of printer jobs and returns the one it replaces.
ReportPrinterLayer* report_setPrinterLayer(ReportPrinterLayer* layer);
// The viewer's file of a screen job of this user: "tmpdata/output.<user id>".
std::string report_screenFileName();

// Formats as num_formatPicture and writes the text to the current report, or in the print
// job's spreadsheet mode the value itself as a number cell.
void num_printPicture(const char* picture, double value);
