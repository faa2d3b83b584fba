#pragma once
// The T4 slips drawn on the form images: employer copies two employees a page, employee copies
// the slip twice and the back of the form, continuation slips for the other-information boxes
// past the sixth. The document is a CPdfWriter; positions are points from the top left, texts
// "Courier" 10 with their baseline at the position.

#include "pdfwriter.h"
#include "t4slip.h"

#include <QImage>

#include <string>

// Print modes, read as bits.
enum T4PrintMode {
    T4TwoPerPage = 0x1,  // employer copies: two employees a page
    T4NoImages = 0x4,    // draw no form images
    T4NoBackPage = 0x8,  // no back of the form after an employee's page
    T4EmployerCopy = 1,
    T4EmployeeCopy = 2,
    T4HistoricalCopy = 10,
};

// What the slips print besides the employee's own slip.
struct T4PrintHeader {
    int year = 2025;
    std::string employer;       // company name
    std::string businessNumber; // employer copies only
    std::string province;       // the tax-table province, the province of employment
    std::string provinceCode;   // the same as the CRA's code, which box 10 prints ("" gives province)
};

struct T4PdfDocument {
    CPdfWriter pdf;
    QImage front, back;
    std::string path;
    bool openWhenDone = false;
    int slips = 0;        // drawn so far
    bool newPage = true;  // the next two-per-page slip starts a page
};

// The form images, under the working folder: the front of the year's form, and the back.
std::string t4pdf_frontImage(int year);
inline constexpr const char* kT4BackImage = "resource/T4Form.P2.jpg";

// 0 when the document is open on the file with the page state reset and the form images of the
// year loaded; 1 after "Could not load form image %s" (nothing written) or "Could not write PDF %s".
int t4pdf_open(T4PdfDocument& doc, const char* path, int openWhenDone, int year);
// Draws one employee's slip from the other-information box startBox on (30 for a slip, the
// first box left over for a continuation).
void t4pdf_drawSlip(T4PdfDocument& doc, const T4SlipData& slip, int mode, int startBox,
                    const T4PrintHeader& header);
// Ends the document; when it is to be opened, opens it through the PDF viewer. 0 when written.
int t4pdf_close(T4PdfDocument& doc);

// The amount as the slips print it: "#,####,###.##".
std::string t4pdf_amount(double value);
// Whether a box is listed among the other information (30 to 86 less 43 to 56 and 61 to 65).
bool t4pdf_isOtherInformation(int box);
