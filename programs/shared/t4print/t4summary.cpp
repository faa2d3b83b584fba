/*
 * Adds up the employer's T4 Summary and prints it. t4summary_compute builds the slip of one
 * employee after another and sums the year-to-date amounts, then derives the employer's shares
 * from the finished sums. t4summary_writePdf takes those totals as they are and places them by row
 * and column on the front form, followed by a back page with no text.
 */
#include "t4summary.h"

#include "deductiondefinition.h"
#include "msgseam.h"
#include "numtext.h"
#include "pdfwriter.h"
#include "reportdelivery.h"
#include "t4list.h"
#include "taxtable.h"

#include <QImage>

#include <cstdio>
#include <tuple>

T4SummaryTotals t4summary_compute(const T4Run& run, const std::array<bool, 25>& included, double eiFactor) {
    T4SummaryTotals s;
    T4SlipData slip;
    for (const std::string& number : t4_employeeNumbers()) {
        t4_buildSlip(run, number.c_str(), &slip);
        if (slip.employee.empty())
            continue;
        double cpp = t4_ytdDollars(slip, 45);
        double cpp2 = 0;
        // From 2024 on, what exceeds CPP_MAX is counted as CPP2. In the tests 14102.88 stays whole
        // for 2023 but splits into 11596.98 and 2505.90 for 2025.
        if (run.year >= 2024 && cpp > g_taxYear.CPP_MAX) {
            cpp2 = cpp - g_taxYear.CPP_MAX;
            cpp = g_taxYear.CPP_MAX;
        }
        double income = t4_ytdDollars(slip, 39);
        // Deduction n has its year-to-date amount at 46 + n. The second limit keeps n inside the
        // table should count be larger.
        for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n) {
            if (included[static_cast<size_t>(n)])
                income += t4_ytdDollars(slip, 46 + n);
        }
        // Without income the employee is left out altogether: neither the slip count nor the other
        // totals change.
        if (income > -0.00001 && income < 0.00001)
            continue;
        for (int n = 1; n <= g_deductionTable.count && n <= kDeductionTableSize; ++n) {
            if (g_deductionTable.entry[n].t4Box == 20)
                s.total[9] += t4_ytdDollars(slip, 46 + n);
        }
        s.total[1] += income;
        ++s.slips;
        s.total[2] += cpp;
        s.total[8] += cpp2;
        s.total[4] += t4_ytdDollars(slip, 46);
        s.total[6] += t4_ytdDollars(slip, 44);
        if (run.pensionParsed && !run.pensionFormulaText.empty())
            s.total[10] += slip.box52;
    }
    // The employer's shares come after the loop because they depend on the complete employee
    // totals.
    s.total[3] = s.total[2];
    s.total[5] = s.total[4] * eiFactor;
    // CPP and CPP2 count twice, for employee and employer. EI 4380.32, CPP2 2505.90, CPP 11596.98,
    // tax 40630 and a factor of 1.4 give 79348.53.
    s.total[7] = s.total[4] + 2 * s.total[8] + 2 * s.total[2] + s.total[6] + s.total[5];
    return s;
}

int t4summary_writePdf(const char* path, int openWhenDone, const T4SummaryHeader& header,
                       const T4SummaryTotals& totals) {
    QImage front, back;
    for (auto [image, name] : {std::pair{&front, kT4SummaryFront}, std::pair{&back, kT4SummaryBack}}) {
        if (!image->load(QString::fromLatin1(name))) {
            char text[512];
            std::snprintf(text, sizeof text, "Could not load form image %s", name);
            msg_box(text);
            return 1;
        }
    }
    CPdfWriter pdf;
    if (pdf.Open(path) != 0)
        return 1;
    pdf.NewPage();
    pdf.SetFont("Courier", 10);
    pdf.DrawImage(front, 0, 0, kPdfPageWidth, kPdfPageHeight);
    // Rows of text are 12.66 points apart but rows of amounts 10.97, so a row number means a
    // different height in each helper.
    auto text = [&](double row, double column, const std::string& t) {
        pdf.TextOut(column * 9.2, row * 12.66, t.c_str());
    };
    auto amount = [&](double row, double column, double value) {
        pdf.TextOut(column * 9.2, row * 10.97, num_printf("%10.2f", value).c_str());
    };
    // "2025" prints as "25"; a text of two characters or fewer prints nothing, which also keeps
    // substr within range.
    text(2, 20, header.yearEnding.size() > 2 ? header.yearEnding.substr(2) : std::string());
    text(6, 35, header.businessNumber);
    text(8, 35, header.name);
    text(9, 35, header.address);
    text(10, 35, header.city);
    text(11, 35, header.postalCode);
    text(16, 14, num_printf("%5d", totals.slips));
    // Row, column and index into the totals. Index 8 appears twice because the employee's and the
    // employer's CPP2 are equal.
    const std::tuple<double, double, int> amounts[] = {{19, 37.1, 2}, {22, 13.4, 1}, {22, 37.1, 8}, {26, 13.4, 9},
                                                       {25, 37.1, 3}, {29, 13.4, 10}, {28, 37.1, 8}, {31, 37.1, 4},
                                                       {34, 37.1, 5}, {37, 37.1, 6}, {40, 37.1, 7}};
    for (const auto& [row, column, t] : amounts)
        amount(row, column, totals.total[static_cast<size_t>(t)]);
    pdf.NewPage();
    pdf.SetFont("Courier", 10);
    pdf.DrawImage(back, 0, 0, kPdfPageWidth, kPdfPageHeight);
    if (pdf.Close() != 0)
        return 1;
    if (openWhenDone)
        pdfview_open(path, "T4summary", 0, 0, 0);
    return 0;
}
