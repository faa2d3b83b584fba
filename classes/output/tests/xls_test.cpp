/*
 * Compares spreadsheet output byte for byte with records spelled out here independently of the
 * writer. The Sheet helper starts a report job into a temporary file, the test prints or calls the
 * writer directly, and finish() ends the job and returns the file's bytes. Tests about cells cut
 * off the fixed header and trailer by size and compare what is left between them.
 */
#include "xls.h"

#include "report.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

namespace {

// Turns pairs of hex digits into bytes, skipping blanks and line breaks, so "1E 00" gives two
// bytes.
std::string hex(const char* digits) {
    std::string out;
    std::string clean;
    for (const char* p = digits; *p; ++p)
        if (*p != ' ' && *p != '\n')
            clean += *p;
    for (std::size_t i = 0; i + 1 < clean.size(); i += 2)
        out += static_cast<char>(std::stoi(clean.substr(i, 2), nullptr, 16));
    return out;
}

// A number format record: its body is one length byte plus the text, hence size + 1. "General"
// gives 1E00 0800 07 and then the seven letters. The high length byte is fixed at zero, so the
// text must stay below 255 bytes.
std::string format(const std::string& text) {
    return hex("1E00") + static_cast<char>(text.size() + 1) + '\0' + static_cast<char>(text.size()) + text;
}

// The worksheet of one word, record by record as the format is written down.
std::string oneWordSheet(const std::string& word) {
    std::string s = hex("0900 0400 07001000"
                        "0B02 0C00 610200000000010089020000"
                        "4200 0200 0180"
                        "0D00 0200 0100"
                        "0C00 0200 6400"
                        "0F00 0200 0100"
                        "1100 0200 0000"
                        "1000 0800 FCA9F1D24D62503F"
                        "0E00 0200 0100"
                        "2200 0200 0000"
                        "2A00 0200 0000"
                        "2B00 0200 0000"
                        "2500 0200 FF80");
    for (int i = 0; i < 4; ++i)
        s += hex("3100 0C00 C8000000 07") + "Courier" + hex("4500 0200 FF7F");
    s += hex("1400 0000 1500 0000"
             "2600 0800 000000000000E83F"
             "2700 0800 000000000000E83F"
             "2800 0800 000000000000F03F"
             "2900 0800 000000000000F03F"
             "4000 0200 0000"
             "1F00 0200 1500");
    const char* formats[] = {"General",
                             "0",
                             "0.00",
                             "#,##0",
                             "#,##0.00",
                             "\"$\"#,##0_);\\(\"$\"#,##0\\)",
                             "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",
                             "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",
                             "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",
                             "0%",
                             "0.00%",
                             "0.00E+00",
                             "m/d/yy",
                             "d\\-mmm\\-yy",
                             "d\\-mmm",
                             "mmm\\-yy",
                             "h:mm\\ AM/PM",
                             "h:mm:ss\\ AM/PM",
                             "h:mm",
                             "h:mm:ss",
                             "m/d/yy\\ h:mm",
                             "##0.0E+0",
                             "mm:ss",
                             "@"};
    for (const char* f : formats)
        s += format(f);
    s += hex("1900 0200 0000"
             "4300 0400 00004000"
             "5500 0200 0800"
             "0000 0800 0000010000000100"
             "0800 0D00 0000 0000 0100 FF80 0000000000");
    // The body is seven bytes of position and attributes, one length byte and the word. For
    // "Hello" the record length is 5 + 8 = 13.
    s += hex("0400") + static_cast<char>(word.size() + 8) + '\0' + hex("0000 0000 400000") +
         static_cast<char>(word.size()) + word;
    s += hex("3D00 0A00 78000F00CC427B2A0000"
             "3E00 0E00 0001010001000000000100000000"
             "1D00 0F00 030000000000000100000000000000"
             "0A00 0000");
    return s;
}

// The trailer: WINDOW1, WINDOW2, SELECTION and EOF.
constexpr std::size_t kTrailer = 14 + 18 + 19 + 4;

// The header alone: the one-word sheet without its empty label, DIMENSIONS, ROW and trailer.
std::size_t headerSize() {
    // An empty label takes 4 + 8 = 12 bytes, DIMENSIONS 4 + 8 = 12 and ROW 4 + 13 = 17. These
    // sizes must follow any change to those records.
    return oneWordSheet("").size() - 12 - 12 - 17 - kTrailer;
}

// Folder must stay declared before name, which is built from it. Resetting g_reportOutput keeps
// the row, column and stream of an earlier test out of this one.
struct Sheet {
    TempFolder folder;
    std::string name = folder.file("sheet.xls");
    Sheet() {
        g_reportOutput = ReportOutputState{};
        g_reportOutput.spreadsheet.fileName = name;
        EXPECT_EQ(report_startJob(ReportToSpreadsheet), ReportStarted);
    }
    std::string finish() {
        // The job has to end first, so that the trailer is written and the file closed before it
        // is read.
        report_endJob();
        return folder.read("sheet.xls");
    }
};

} // namespace

TEST(Spreadsheet, OneWordIsTheFormatsBytes) {
    Sheet sheet;
    report_printf("Hello");
    EXPECT_EQ(sheet.finish(), oneWordSheet("Hello"));
}

TEST(Spreadsheet, Cells) {
    Sheet sheet;
    std::size_t header = headerSize();
    report_printf("A");
    // The tab moves on by one cell, not to column 40: "B" is expected in column 1.
    report_tabTo(40);
    report_printf("B");
    // Row 300 is 0x012C and is stored as 2C 01, while the column keeps just its low byte, 2C.
    g_reportOutput.spreadsheet.row = 300;
    g_reportOutput.spreadsheet.column = 300;
    // With 247 characters the record length is 255, the largest that fits in its low byte. The 300
    // characters below are cut to 255, giving 263, or 0x0107, which needs the high byte too.
    report_printf("%s", std::string(247, 'x').c_str());
    g_reportOutput.spreadsheet.column = 0;
    report_printf("%s", std::string(300, 'y').c_str());
    // Byte 82 is é in the OEM code page and must arrive as E9. The column is still 0, as printing
    // does not advance it.
    report_printf("caf\x82");
    std::string bytes = sheet.finish();
    std::string cells = bytes.substr(header, bytes.size() - header - kTrailer);
    std::string want = hex("0000 0800 0000010000000100 0800 0D00 0000 0000 0100 FF80 0000000000");
    want += hex("0400 0900 0000 0000 400000 01") + "A";
    want += hex("0400 0900 0000 0100 400000 01") + "B";
    want += hex("0400 FF00 2C01 2C00 400000 F7") + std::string(247, 'x');
    want += hex("0400 0701 2C01 0000 400000 FF") + std::string(255, 'y');
    want += hex("0400 0C00 2C01 0000 400000 04") + "caf\xe9";
    EXPECT_EQ(cells, want);
}

TEST(Spreadsheet, NumberFirstAndColumnWidths) {
    Sheet sheet;
    std::size_t header = headerSize();
    // A column width does not count as a cell, so its record comes before DIMENSIONS and ROW,
    // which the number then brings in.
    xls_writeColumnWidth(2, 30);
    xls_writeNumber(-2.5);
    std::string bytes = sheet.finish();
    std::string cells = bytes.substr(header, bytes.size() - header - kTrailer);
    EXPECT_EQ(cells, hex("2400 0400 0202 001E"
                         "0000 0800 0000010000000100 0800 0D00 0000 0000 0100 FF80 0000000000"
                         "0300 0F00 0000 0000 400000 00000000000004C0"));
}

TEST(Spreadsheet, HexWriter) {
    EXPECT_EQ(xls_hexDigitValue('a'), 10);
    EXPECT_EQ(xls_hexDigitValue('F'), 15);
    testing::internal::CaptureStdout();
    EXPECT_EQ(xls_hexDigitValue('g'), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid hex digit g\n");
}
