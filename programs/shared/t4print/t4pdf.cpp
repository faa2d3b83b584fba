/*
 * Draws T4 slips as text over form images and keeps the page state between calls in a
 * T4PdfDocument. t4pdf_open must come first, since it loads the images and resets that state;
 * t4pdf_drawSlip then runs once per employee, and t4pdf_close ends the file. drawPosition fills
 * one half page and reports the first box that did not fit, and t4pdf_drawSlip calls itself from
 * that box until none is left.
 */
#include "t4pdf.h"

#include "msgseam.h"
#include "numtext.h"
#include "reportdelivery.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

namespace {

// Position of the box number in each of the six cells, three across and two down; the amount goes
// 54 points to its right.
constexpr double kCells[6][2] = {{110, 335}, {280, 335}, {450, 335}, {110, 365}, {280, 365}, {450, 365}};

void startPage(T4PdfDocument& doc, int mode) {
    doc.pdf.NewPage();
    doc.pdf.SetFont("Courier", 10);
    // The image is drawn before the slip's texts so that they lie on top of it.
    if (!(mode & T4NoImages))
        doc.pdf.DrawImage(doc.front, 0, 0, kPdfPageWidth, kPdfPageHeight);
}

// The texts of one slip position; the first other-information box left over, 0 when none.
int drawPosition(T4PdfDocument& doc, const T4SlipData& slip, int mode, int startBox, const T4PrintHeader& header,
                 double drop, double otherDrop) {
    CPdfWriter& pdf = doc.pdf;
    // Box 30 is the first of the other information, so a later start means the main slip is
    // already drawn. Its address, exemptions and main amounts are then left out, so that they are
    // not stated twice.
    const bool continuation = startBox > 30;
    auto text = [&](double x, double y, const std::string& t) { pdf.TextOut(x, y + drop, t.c_str()); };
    text(300, 25, std::to_string(header.year));
    text(55, 38, header.employer);
    if (mode & T4TwoPerPage)
        text(70, 93, header.businessNumber);
    text(300, 112, header.provinceCode.empty() ? header.province : header.provinceCode);
    text(70, 135, slip.master[T4M_SIN]);
    if (!continuation) {
        if (slip.master[T4M_CPP_EXEMPT] == "Y")
            text(207, 137, "X");
        if (slip.master[T4M_EI_EXEMPT] == "Y")
            text(230, 137, "X");
    }
    text(297, 77, slip.master[T4M_DENTAL]);
    text(50, 200, slip.lastName);
    text(220, 200, slip.firstName);
    text(300, 200, slip.initial);
    if (!continuation) {
        text(75, 225, slip.master[2]);
        text(75, 240, slip.master[3]);
        text(75, 255, slip.master[T4M_PROVINCE]);
        text(75, 270, slip.master[4]);
        // Positions and amounts are paired by index, eleven of each: index 7 puts box 22 at 505,
        // 65. The loop runs over the amounts, so a new amount needs its position at the same
        // index.
        const std::pair<double, double> at[] = {{365, 65},  {365, 100}, {365, 140}, {365, 170}, {365, 205},
                                                {365, 240}, {365, 270}, {505, 65},  {505, 170}, {505, 205},
                                                {505, 240}};
        const double amounts[] = {slip.box14, slip.box16,    slip.box16A,   slip.box24,
                                  slip.box18, slip.box[20], slip.box52,    slip.box22,
                                  slip.box26, slip.box[44], slip.box[46]};
        for (size_t i = 0; i < std::size(amounts); ++i)
            text(at[i].first, at[i].second, t4pdf_amount(amounts[i]));
        text(505, 270, slip.pensionNumber);
    }
    int cell = 0;
    for (int box = startBox; box <= 86; ++box) {
        const double v = slip.box[static_cast<size_t>(box)];
        // Only amounts that are practically zero are passed over; a negative one such as -25 is
        // printed.
        if (!t4pdf_isOtherInformation(box) || (v < 0.00001 && v > -0.00001))
            continue;
        // A seventh amount is returned undrawn, so the continuation starts with it. With boxes 30,
        // 32, 34, 36, 38, 40, 42 and 66 filled, this returns 42.
        if (cell == 6)
            return box;
        pdf.TextOut(kCells[cell][0], kCells[cell][1] + otherDrop, std::to_string(box).c_str());
        pdf.TextOut(kCells[cell][0] + 54, kCells[cell][1] + otherDrop, t4pdf_amount(v).c_str());
        ++cell;
    }
    return 0;
}

} // namespace

std::string t4pdf_amount(double value) {
    return num_formatPicture("#,####,###.##", value);
}

bool t4pdf_isOtherInformation(int box) {
    return box >= 30 && box <= 86 && !(box >= 43 && box <= 56) && !(box >= 61 && box <= 65);
}

std::string t4pdf_frontImage(int year) {
    return "resource/T4." + std::to_string(year) + ".P1.jpg";
}

int t4pdf_open(T4PdfDocument& doc, const char* path, int openWhenDone, int year) {
    doc.slips = 0;
    doc.newPage = true;
    doc.path = path ? path : "";
    doc.openWhenDone = openWhenDone != 0;
    const std::string front = t4pdf_frontImage(year);
    // Both images are loaded before the document is opened, so a missing one leaves no file
    // behind.
    for (auto [image, name] : {std::pair{&doc.front, front.c_str()}, std::pair{&doc.back, kT4BackImage}}) {
        if (!image->load(QString::fromLatin1(name))) {
            char text[512];
            std::snprintf(text, sizeof text, "Could not load form image %s", name);
            msg_box(text);
            return 1;
        }
    }
    return doc.pdf.Open(doc.path.c_str()) == 0 ? 0 : 1;
}

void t4pdf_drawSlip(T4PdfDocument& doc, const T4SlipData& slip, int mode, int startBox, const T4PrintHeader& header) {
    int next = 0;
    if (mode & T4TwoPerPage) {
        double drop = 0;
        // newPage alternates between slips: the first starts a page and takes the upper half, the
        // next goes 400 points lower on the same page.
        if (doc.newPage) {
            startPage(doc, mode);
            doc.newPage = false;
        } else {
            doc.newPage = true;
            drop = 400;
        }
        next = drawPosition(doc, slip, mode, startBox, header, drop, drop > 0 ? 405 : 0);
    } else {
        startPage(doc, mode);
        next = drawPosition(doc, slip, mode, startBox, header, 0, 0);
        // The second copy would leave over the same box as the first, so its result is not needed.
        drawPosition(doc, slip, mode, startBox, header, 400, 405);
    }
    ++doc.slips;
    // T4HistoricalCopy is 10, that is 8 + 2, and so has the T4NoBackPage bit; T4EmployeeCopy is 2
    // and gets the back page.
    if (!(mode & T4TwoPerPage) && !(mode & T4NoBackPage)) {
        doc.pdf.NewPage();
        if (!(mode & T4NoImages))
            doc.pdf.DrawImage(doc.back, 0, 0, kPdfPageWidth, kPdfPageHeight);
    }
    // This ends because a box is left over only after six were drawn, so the start rises with each
    // call.
    if (next != 0)
        t4pdf_drawSlip(doc, slip, mode, next, header);
}

int t4pdf_close(T4PdfDocument& doc) {
    const int result = doc.pdf.Close();
    if (result == 0 && doc.openWhenDone)
        pdfview_open(doc.path.c_str(), "T4s", 0, 0, 0);
    return result;
}
