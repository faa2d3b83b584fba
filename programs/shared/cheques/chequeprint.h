#pragma once
// Cheques and pay stubs of one calculated payment, written as text with PCL escapes into the
// current print job (report.h, pcl.h): the cheque face with its MICR line, the cheque body
// (date, amount in words and figures, payee), the stub as plain text, as text with PCL fonts or
// over the layout form "paystubs.pcl", and their arrangement on the page by the client's cheque
// settings. The pay run, advances, blank cheques, extra payments and stub copies share it.

#include "workrecord.h"

#include <string>

class CSettingsStore;

// Date format codes of the company header (any other value prints "DD-Mth-YY").
enum ChequeDateFormat { ChequeDateDDMMYYYY = 2, ChequeDateMMDDYYYY = 3, ChequeDateYYYYDDMM = 4, ChequeDateYYYYMMDD = 5 };

// Print-out styles of the company header that are told apart here; 2 to 5 print alike.
enum ChequeStyle { ChequeStyleThreeStubs = 22, ChequeStyleOneStub = 66 };

// Flags of the stub routines.
enum StubFlags {
    StubTextOnly = 0x1,    // no layout form and no pitch or font escapes: the caller draws the form
    StubAfterPosting = 0x2 // the year to date already holds the payment; no form feed ends the form stub
};

struct ChequePrintSettings {
    int dateFormat;        // from the company header
    int copies;            // 1, or 2 with "CHQ_2COPIES"
    int micr;              // 1 when the MICR settings file was read: blank cheque stock
    int pclStyle;          // 1 with MICR or "CHQ_PCLSTYLE"
    int laser;             // 1 for a laser printer, 0 impact
    int printBorders;      // from the MICR settings
    int twoSignatureLines; // from the MICR settings
    int dateLegend;        // "PRN_DATE_FMT"
    int chequeOnTop;       // "CHQ_ON_TOP", or the company header's cheque position
    int duplicate;         // "CHQ_DUPLICATE"
    char faceLine[7][81];  // 1 to 6: the MICR settings' face lines; 0 not used
};

// Owned here, filled when a dialog that prints starts and kept until the program ends.
extern ChequePrintSettings g_chequePrintSettings;
// The MICR flag as the dialogs see it.
extern int g_chequeMicrCopy;
// Stubs printed in the current run, for the three-stub page.
extern int g_chequeStubCounter;
// Whether the form stub shows the pay-period start beside its end (payroll setting
// "STUBS"/"ShowPPStart", on by default).
extern int g_stubShowPayPeriodStart;

// Clears the settings and the MICR settings, takes the date format and printer type from the
// company header and reads the MICR settings file; the caller applies the setup options.
void cheque_initPrintSettings();
// The payroll module's setup options: date legend, PCL style, cheque on top, two copies and,
// with withDuplicate, the duplicate copy.
void cheque_applySetupOptions(bool withDuplicate);
// Payroll-alone printing: no MICR, no PCL style, the cheque on top from the company header.
void cheque_applyPayAloneOptions();
// Reads "ShowPPStart" (category "STUBS") from the payroll settings store, open for module 5.
void stub_readShowPayPeriodStart(CSettingsStore& store);

// Everything one payment prints: payment index from 1 of a run of count payments.
void cheque_printPayment(const WorkRecord& w, int index, int count, const char* stubMessage);

void cheque_printNumbers(const char* chequeNumber, int onTop);
void cheque_printFace(const char* chequeNumber, int top, int withMicrLine);
void cheque_printLaserBody(int top, const WorkRecord& w);
// The text cheque body: 12 lines, 0 for an auto-deposit payment.
int cheque_printImpactBody(const char* chequeNumber, const WorkRecord& w);
// The date as spaced digits in the order of the date format code (2 to 5; others write nothing).
void cheque_printDate(const char* date);
// The format's letters, positioned each two columns apart or as text each followed by a blank.
void cheque_printDateLegend(int positioned, int row, int column);

// The text stub (18 lines), or the form stub where that is due.
int stub_printText(const char* chequeNumber, const WorkRecord& w, const char* stubMessage, int lastOnPage,
                   int flags);
// The stub over the layout form; the lines it wrote.
int stub_printForm(const char* chequeNumber, const WorkRecord& w, const char* stubMessage, int flags);

// The data folder without its trailing '/'.
std::string stub_dataFolder();
// "paystubs.pcl" in the data folder refreshed from the installation's "resource/paystubs.pcl.dfl"
// (a failed copy is ignored); layout files are then looked for in the data folder.
void stub_refreshTemplate();

// The amount in words ("ONE DOLLARS AND 00 CENTS"); empty below one dollar and from one
// million. Valid until the next call.
const char* amount_toWords(double amount);
// 0 to 99 in words.
const char* number_toWords(int number);
// The day after the previous period date of the pay-period date; empty for an empty date.
// Valid until the next call.
const char* payperiod_startDate(int frequency, const char* payPeriodDate);
