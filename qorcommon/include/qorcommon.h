#pragma once
// The exports of libqorcommon.so, the shared library of dialogs and searches. Every export is a
// plain function; texts are NUL-terminated single-byte Windows-1252 texts. A text an export
// returns lives in a buffer of the library and stays valid only until the next call of the same
// export: copy it at once. The library keeps its own session, data path and kit state, read
// afresh from the process environment and the control file at each call.
//
// Exports that show a window need the program's QApplication; without one they return their
// cancelled result (an empty text, a null pointer, 0).

#include "debugenvrecord.h"
#include "pointofsale.h"
#include "questionrecord.h"

#include <cstdint>

class QWidget;

#define QORCOMMON_API __attribute__((visibility("default")))
#define QORCOMMON_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

// A rectangle in screen pixels, right and bottom outside it.
struct QorRect {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Window placement flags of qor_setResolutionExact (the values the programs pass).
enum QorPlacementFlags {
    QOR_SWP_NOSIZE = 0x0001,
    QOR_SWP_NOMOVE = 0x0002,
    QOR_SWP_NOZORDER = 0x0004,
    QOR_SWP_NOREDRAW = 0x0008,
    QOR_SWP_NOACTIVATE = 0x0010,
    QOR_SWP_SHOWWINDOW = 0x0040,
    QOR_SWP_HIDEWINDOW = 0x0080,
};

// Show commands of _debugwindow_autoAttach.
enum QorShowCommand {
    QOR_SW_HIDE = 0,
    QOR_SW_SHOWNORMAL = 1,
    QOR_SW_SHOWMINIMIZED = 2,
    QOR_SW_SHOWMAXIMIZED = 3,
    QOR_SW_SHOWNOACTIVATE = 4,
    QOR_SW_SHOW = 5,
    QOR_SW_MINIMIZE = 6,
    QOR_SW_SHOWMINNOACTIVE = 7,
    QOR_SW_SHOWNA = 8,
    QOR_SW_RESTORE = 9,
};

// The printer chosen in the "Print" dialog of _qorGetPrinter.
struct QorPrinterChoice {
    char displayName[128];
    char destination[128]; // the printer setting of the slot
    char moduleCode[8];    // "gl", "ar", "ap", "inv" or "pay"
    std::int32_t slot;     // a slot number, or a negative pseudo-destination code
};

// The detail record of the form chosen by _formpick_getform (1960 bytes).
struct FormDetailRecord {
    std::int32_t copiesGiven;
    std::int32_t copies;
    char copyMessages[4][81]; // entries 1 to 3 used
    char reserved1[488];
    std::int32_t messageGiven;
    char messageField1[31];
    char messageField2[6];
    char messageField3[3];
    char messageText[1024];
    char formName[50];
    char reserved2;
    char formLetter;
    char kind;
    char showFlag;
    char reserved3[2];
    std::int32_t recordNumber; // within its table
    char reserved4[12];
};

extern "C" {

// Question box: one question, answered as text (empty when cancelled).
QORCOMMON_API const char* _questionBox(const char* prompt, const char* title, int type, int length,
                                       int formatFlags, int boxFlags);
// The main record with its added questions; 1 after OK.
QORCOMMON_API int _questionBoxEx(QuestionRecord* box);
// Attaches a question (at most five); returns the number attached.
QORCOMMON_API int _questionBox_addQuestion(QuestionRecord* box, QuestionRecord* question);
QORCOMMON_API int _questionBox_addQuestionQ(QuestionRecord* box, QuestionRecord* question, const char* prompt,
                                            int type, int length, int formatFlags, int boxFlags,
                                            const char* defaultAnswer);
// 0 the main answer, 1 to the count an added question's, above it an empty text.
QORCOMMON_API const char* _questionBox_getAnswer(QuestionRecord* box, int index);
// The default answer and the empty text of the next box (60 characters each).
QORCOMMON_API int _questionBox_setDefault(const char* text);
QORCOMMON_API int _questionBox_setEmptyText(const char* text);
// One row of the library's module table (1 GL ... 5 PAY) until the next session set-up.
QORCOMMON_API void _questionBox_setPaths(int module, const char* dataPath, const char* client);

// E-mail address dialog: the address book's folder and client first. 1 after OK with the
// buffers (91, 84, 21 and 4 bytes) filled; format "PDF" or empty.
QORCOMMON_API int _email_setpath(const char* path);
QORCOMMON_API int _email_setclient(const char* client);
QORCOMMON_API int _email_getaddress(char* address, char* subject, char* attachment, char* format);

// Employee search: the chosen employee number (five digits), empty when cancelled.
QORCOMMON_API const char* py_employeeSearch(const char* dataPath, const char* client, const char* startText);

// Record searches over the SQL mirror (or the application server) on the other modules' master
// files: the chosen number without leading zeros, empty when cancelled. The start text (at most
// 15 characters) goes into the number's filter and is searched at once; the service orders'
// window (kind 12) has none. inv_genericMasterSearch opens items (kind 3) or service orders (12).
QORCOMMON_API const char* ar_customerMasterSearch(const char* start);
QORCOMMON_API const char* ap_vendorMasterSearch(const char* start);
QORCOMMON_API const char* inv_itemMasterSearch(const char* start);
QORCOMMON_API const char* inv_genericMasterSearch(int kind, const char* start);
// The receivables name search (patients in the optometry edition): the chosen customer number,
// "]]ADV" when the user asked for the advanced search, empty when cancelled. Mode 1 keeps the
// appointment list's doctor (LAST_DOCTORID).
QORCOMMON_API const char* ar_nameSearch(const char* dataPath, const char* client, const char* startText, int mode);

// Customer, vendor and item searches through the application server over the module's files:
// the chosen number without leading zeros, empty when cancelled. A start text (at most 15
// characters) goes into the search field of the number and is searched at once.
QORCOMMON_API const char* ar_customerSearch(const char* start);
QORCOMMON_API const char* ap_vendorSearch(const char* start);
QORCOMMON_API const char* inv_itemSearch(const char* start);
// The suppliers' catalog: the chosen product (its vendor SKU, or its item id when it has none),
// empty when cancelled. inv_catalogSearchEx copies vendor (which must hold 9 bytes) as the start
// vendor and puts the chosen row's vendor id into it (at most 8 characters); the window opens
// with empty filters.
QORCOMMON_API const char* inv_catalogSearch(const char* start);
QORCOMMON_API const char* inv_catalogSearchEx(char* vendor, void* unused);

// Phone calls through the office's telephone system: the "Call" dialog with the number (up to 80
// characters, empty: the last one called) and the customer's name. _qorPhone_callNoEnv reads the
// given configuration file without the session set-up.
QORCOMMON_API void _qorPhone_call(const char* number, const char* name);
QORCOMMON_API void _qorPhone_callNoEnv(const char* configFile, const char* number, const char* name);

// Message window: one or two lines, optionally over one or two progress bars. An empty text
// removes the window. Lines and bars are numbered 1 and 2.
QORCOMMON_API void _messagewindow_settext(const char* text);
QORCOMMON_API void _messagewindow_settextEx(const char* format, ...) QORCOMMON_PRINTF(1, 2);
QORCOMMON_API void _messagewindow_setProgressText(int line, const char* text);
QORCOMMON_API void _messagewindow_setProgressRange(int bar, int low, int high);
// position -1 advances the bar by one step.
QORCOMMON_API void _messagewindow_setProgress(int bar, int position);
QORCOMMON_API void _messagewindow_setbars(int count);
QORCOMMON_API void _messagewindow_setParent(QWidget* owner);
QORCOMMON_API void _messagewindow_setsize(int height, int width);
QORCOMMON_API void _messagewindow_showTimed(int seconds, const char* format, ...) QORCOMMON_PRINTF(2, 3);

// Progress window: a scrolling text log.
QORCOMMON_API void _progresswindow_settext(const char* text);
QORCOMMON_API void _progresswindow_appendtext(const char* text);
QORCOMMON_API void _progresswindow_settextEx(int append, const char* format, ...) QORCOMMON_PRINTF(2, 3);
QORCOMMON_API void _progresswindow_setsize(int width, int height);

// Calendar: the start date of the next showing (MMDDYY, decade letter allowed); returns 8.
QORCOMMON_API int _qorcalendar_setDate(const char* date, int lateDecade);
// The chosen date MMDDYY with plain digits, empty when closed without choosing.
QORCOMMON_API const char* _qorcalendar_show(int x, int y);
// Module 1 GL, 2 AR, 3 AP, 5 PAY, anything else INV; null after Cancel.
QORCOMMON_API QorPrinterChoice* _qorGetPrinter(int module, int slot);

// Quick dump: defaults, columns, rows, sort, then show (which consumes columns and rows).
QORCOMMON_API void _quickdumpDefaults(const char* title, int minWidth, int minHeight, int showHeaders);
// type: 64 '@' text, 67 'C' money, 71 'G' date; width in characters, 0 hidden; returns format.
QORCOMMON_API int _quickdumpAddColumn(const char* title, int type, int width, int format);
// One text per declared column, in order; a null pointer ends the row early.
QORCOMMON_API void _quickdumpAddRowEx(const char* cell, ...);
// row from 1, column from 0.
QORCOMMON_API void _quickdumpSetData(int row, int column, const char* text);
QORCOMMON_API void _quickdumpSort(int column, int direction);
QORCOMMON_API int _quickdumpReset();
QORCOMMON_API void _quickdumpShow();

// Debugging environment and debug output window.
QORCOMMON_API void _debugEnv_setup(DebugEnvironmentRecord* record);
QORCOMMON_API void _debugwindow_(int level, const char* format, ...) QORCOMMON_PRINTF(2, 3);
QORCOMMON_API void _debugwindow_settext(int level, const char* format, ...) QORCOMMON_PRINTF(2, 3);
QORCOMMON_API int _debugwindow_enable(int on);
QORCOMMON_API int _debugwindow_setposition(int x, int y, int width, int height);
QORCOMMON_API int _debugwindow_autoAttach(QWidget* window, int showCommand);

// Screen size helpers.
QORCOMMON_API QorRect* qor_getResolution(QorRect* out, QWidget* window);
QORCOMMON_API int qor_setResolutionExact(QWidget* window, int width, int height, int flags);
QORCOMMON_API void qor_setResolution(QWidget* window, int index, int flags);
QORCOMMON_API void qor_smartResolution(QWidget* window, int index, int ignored, int flags);
QORCOMMON_API void qor_smartMaximize(QWidget* window, int index);
QORCOMMON_API void qorTest_resolution(QWidget* window);

// Asks the user's PC (remote session) for a file: the local path of the received copy
// ("tmpdata/<name>"), empty when nothing arrived or the user cancelled; unless cancelled the
// file's name goes into fileName (at least 256 bytes).
QORCOMMON_API const char* qor_remoteFileOpenDlg(char* fileName, const char* extension, const char* title,
                                                const char* filter, int maxSize);

// The index search over one file of another module: type 1 to 13, the module code, the client
// and the data path; then the options, the presets (field from 0) and the dialog, which
// returns the chosen key (an address in decimal for type 4), empty after Cancel.
QORCOMMON_API int qorsearch_Initialize(int type, const char* product, const char* client, const char* dataPath);
QORCOMMON_API int qorsearch_SetOptions(int options);
QORCOMMON_API int qorsearch_SetDefaultSearchString(int field, const char* text);
QORCOMMON_API int qorsearch_FindSearchFieldByName(const char* title);
QORCOMMON_API const char* qorsearch_Showsearch();

// The alternates of an inventory item: the chosen item number in 15 characters with leading
// zeros, fifteen zeros after Cancel.
QORCOMMON_API const char* _showItemAlternates(const char* item);

// The change history of one key in the "History" window: product 4 is payroll (paytrack); the
// second key is accepted and not used.
QORCOMMON_API void histTracker_show(int product, const char* key, const char* secondKey);

// Quick SQL report: the rows of a statement over the SQL mirror in a "Report" window; flags bit
// 0 shows them as a list of values. The built-in views 1 work order, 2 quote, 3 purchase order and
// 4 service order (the package key only for 4) show a document with its header.
QORCOMMON_API void qor_quickSQLReport(const char* title, const char* statement, int flags);
QORCOMMON_API void qor_quickSQLReportBuiltIn(int view, const char* title, const char* documentNumber,
                                             const char* packageKey);

// Form selector: the data path, client and program key of the next _formpick_getform (each
// returns its text's length plus 1); options: showFlagged 0 leaves out forms flagged 'Y', hideP 1
// leaves out kind 'P' and 0 kind 'E'. _formpick_getform: mode 1 the program's default form
// without asking, another mode the "Form Selector" dialog; the form's letter or 0.
QORCOMMON_API int _formpick_setpath(const char* path);
QORCOMMON_API int _formpick_setclient(const char* client);
QORCOMMON_API int _formpick_setprogram(const char* key);
QORCOMMON_API void _formpick_setoptions(int showFlagged, int hideP);
QORCOMMON_API char _formpick_getform(int mode);
// The detail record of the last _formpick_getform, valid until the next one.
QORCOMMON_API FormDetailRecord* _formpick_getFDetail();

// PDF viewer window: the modeless "QOR PDF Viewer" window, made on the first qor_pdfWindow and
// reused while it is open, shows the file; nonzero when it shows it. Flags: 1 places the window
// beside the owner's window; 8 with it keeps the owner's top and height. Unload ends the shown
// document and leaves the window; Refresh fits it to the window again; IsOpen is 1 while the
// window is open.
QORCOMMON_API char qor_pdfWindow(QWidget* owner, const char* file, int flags);
QORCOMMON_API void qor_pdfWindowClose();
QORCOMMON_API void qor_pdfWindowUnload();
QORCOMMON_API void qor_pdfWindowRefresh();
QORCOMMON_API int qor_pdfWindowIsOpen();

// Customer credit check: the status (0 credit allowed, 1 on hold, 2 overdue, 3 credit limit
// exceeded, 4 no credit allowed, also after an accepted override) of the receivables customer in
// the folder and client, and the credit still available (0 without a credit limit). Anything
// but 0 shows the "Customer Credit Status" window; a customer on hold may be overridden there
// with the given password (none when empty), which the library forgets on return.
QORCOMMON_API int _check_credit(const char* dataPath, const char* client, const char* customer,
                                double* availableCredit, const char* overridePassword);

// Notes of the other products' records, in the product's note file (2 receivables, 3 payables,
// 4 inventory; another code opens nothing and gives -1). cmbNoteEdit: the "Note Edit" window for
// the note at the record address, 0 adding one for the owner key (stored as given), the kind
// letter and the category letter (0 for none); the note's address after Save, -1 when another
// user is editing it or the window is cancelled. cmbNotes: the list of the owner's notes (the key
// upper-cased and right-aligned with '0' to 15 characters) of the kind and category; the note
// last listed, added, edited or deleted.
QORCOMMON_API int cmbNoteEdit(int product, int noteAddress, const char* ownerKey, int kind, int category);
QORCOMMON_API int cmbNotes(int product, const char* ownerKey, int kind, int category);

// Salesperson pick over the inventory product's salespersons: the folder and client first, the
// options (1 offers "<All>" and lists inactive salespersons too, 2 never asks for a password),
// then the "Salesperson" window: the chosen two-character number, "All" for "<All>", empty after
// Cancel or before initialising.
QORCOMMON_API void _qorsalesperson_initialize(const char* dataPath, const char* client);
QORCOMMON_API int _qorsalesperson_setoptions(int options);
QORCOMMON_API const char* _qorsalesperson_showlist();

// Optometry charges of a patient (the receivables and inventory folders of the control file):
// the patient's "ACTIVE" charges head is locked while the window is open, and -1 comes back at
// once after "Another user is processing charges for this patient". opEditCharge: the "Optometry -
// Enter Charges" window for the charge at the record address (0 a new procedure); the charge
// file's record address after the window closes. opQuickAddCharge: up to five procedures with
// their diagnostic codes; 1. The source letter 'C' marks the source as "C", any other as "E";
// the date is MMDDYY, empty for today.
QORCOMMON_API int opEditCharge(const char* patient, const char* doctor, char sourceLetter, const char* sourceId,
                               int chargeAddress, const char* date);
QORCOMMON_API int opQuickAddCharge(const char* patient, const char* doctor, char sourceLetter, const char* sourceId,
                                   const char* diagnosticCode, const char* date);

} // extern "C"
