/*
 * Prints one slip as label and amount columns through the report writer, with the boxes taken from
 * the slip and the year, business number and province from the header. Output goes strictly from
 * top to bottom, and a line stays open until its newline is printed.
 */
#include "t4listing.h"

#include "report.h"

void t4_writeListing(const T4SlipData& slip, const T4PrintHeader& header) {
    const char* picture = "#,####,###.##";
    // Sharing one picture keeps the amounts equally wide.
    auto box = [&](const char* label, double value) {
        report_printf("%s", label);
        num_printPicture(picture, value);
    };
    report_printf("\nT4 for Year %d\n\n", header.year);
    report_printf("Business # : %s\n\n", header.businessNumber.c_str());
    report_printf("Name       : %s\n", slip.master[1].c_str());
    report_printf("Address    : %s\n", slip.master[2].c_str());
    report_printf("City       : %s, %s\n", slip.master[3].c_str(), slip.master[T4M_PROVINCE].c_str());
    report_printf("Postal     : %s\n", slip.master[4].c_str());
    report_printf("Province   : %s\n", header.province.c_str());
    // Left without a newline so that the exemptions can follow on the same line.
    report_printf("SIN Number : %s", slip.master[T4M_SIN].c_str());
    if (slip.master[T4M_CPP_EXEMPT] == "Y")
        report_printf("  CPP Exempt  ");
    if (slip.master[T4M_EI_EXEMPT] == "Y")
        report_printf("  EI Exempt");
    report_printf("\n\n");
    // Each row is one printed line, left box and right box; a new pair needs no other change.
    const std::pair<const char*, double> pairs[][2] = {
        {{"BOX 14", slip.box14}, {"BOX 16", slip.box16}},   {{"BOX 18", slip.box18}, {"BOX 20", slip.box[20]}},
        {{"BOX 22", slip.box22}, {"BOX 24", slip.box24}},   {{"BOX 26", slip.box26}, {"BOX 44", slip.box[44]}},
        {{"BOX 46", slip.box[46]}, {"BOX 52", slip.box52}}};
    for (const auto& p : pairs) {
        box(p[0].first, p[0].second);
        report_tabTo(50);
        box(p[1].first, p[1].second);
        report_printf("\n");
    }
    report_printf("BOX 50");
    report_printf("  %s", slip.pensionNumber.c_str());
    // Box 57 joins the open line of box 50 at column 50, then 58 and 59 share a line, and 60 is
    // ended by the last newline.
    if (header.year == 2020) {
        report_tabTo(50);
        report_printf("BOX %d", 57);
        num_printPicture(picture, slip.box[57]);
        report_printf("\n");
        report_printf("BOX %d", 58);
        num_printPicture(picture, slip.box[58]);
        report_tabTo(50);
        report_printf("BOX %d", 59);
        num_printPicture(picture, slip.box[59]);
        report_printf("\n");
        report_printf("BOX %d", 60);
        num_printPicture(picture, slip.box[60]);
        report_tabTo(50);
    }
    report_printf("\n");
}
