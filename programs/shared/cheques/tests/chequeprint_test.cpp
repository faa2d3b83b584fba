/*
 * Checks the bytes that cheque and stub printing sends to a printer. Most tests put values in the
 * global print settings, run a print function inside a lambda given to printed, and search the
 * returned text for escapes, words and columns. The settings are read while the lambda runs, so
 * they must be in place before the capture starts. Laser output is checked by its PCL escapes and
 * page ends, impact output by exact rows and columns, and a set of whole streams is compared with
 * stored results by name.
 */
#include "chequefixture.h"

#include "datapath.h"
#include "isam.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "deductiondefinition.h"
#include "numtext.h"
#include "payname.h"
#include "paymicr.h"
#include "pcl.h"
#include "report.h"

#include <cstring>
#include <vector>

namespace {

// Gets the escape bytes for a font from print_setFont itself, by attaching a file to the report,
// setting the font and reading the file back. The report has to be closed before the read, so that
// buffered bytes have reached the file. The file font.pcl lands in the current directory and is
// overwritten on each call.
std::string fontEscape(double size, int bold, const char* face) {
    const std::string path = "font.pcl";
    FILE* file = std::fopen(path.c_str(), "wb");
    report_attachFile(file);
    print_setFont(size, bold, 0, face);
    report_closeFile();
    std::string bytes;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    // The character is held in an int because fgetc returns EOF outside the range of a byte; in a
    // char, a 0xFF byte could end the loop early.
    for (int c; (c = std::fgetc(in)) != EOF;)
        bytes += static_cast<char>(c);
    std::fclose(in);
    return bytes;
}

// The lines of a text, split at line feeds, without the compressed-print escapes.
std::vector<std::string> linesOf(std::string text) {
    // Both escapes are five bytes long (ESC, &, k, a digit, S), hence the fixed erase length.
    // Taking them out lets the tests count printed columns by string position.
    for (const char* escape : {"\033&k2S", "\033&k0S"})
        for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape))
            text.erase(at, 5);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // What follows the last line feed is kept even when it is empty, so a text with 12 line feeds
    // gives 13 rows.
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace

// Amounts get words from 1.00 up to 999,999.99. Below one dollar, from a million up and for
// negative amounts the result is an empty string, not an error. The comparison is exact, so the
// two blanks in the words for 100,000.00 are part of the expected text, and so is the plural in
// ONE DOLLARS.
TEST(AmountInWords, Table) {
    struct Case {
        double amount;
        const char* words;
    };
    const Case cases[] = {
        {0.99, ""},
        {1.00, "ONE DOLLARS AND 00 CENTS"},
        {1234.56, "ONE THOUSAND TWO HUNDRED THIRTY FOUR DOLLARS AND 56 CENTS"},
        {100000.00, "ONE HUNDRED  THOUSAND DOLLARS AND 00 CENTS"},
        {999999.99, "NINE HUNDRED NINETY NINE THOUSAND NINE HUNDRED NINETY NINE DOLLARS AND 99 CENTS"},
        {1000000.00, ""},
        {-5.00, ""},
        {20.10, "TWENTY DOLLARS AND 10 CENTS"},
        {819.07, "EIGHT HUNDRED NINETEEN DOLLARS AND 07 CENTS"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(amount_toWords(c.amount), c.words) << c.amount;
    // A bare number differs from an amount at the low end: 0 has the word ZERO here, while an
    // amount of 0.99 gives no words.
    EXPECT_STREQ(number_toWords(0), "ZERO");
    EXPECT_STREQ(number_toWords(40), "FORTY");
    EXPECT_STREQ(number_toWords(99), "NINETY NINE");
}

// The year of a kept date is a decade letter and a digit, so 0115B6 is 15 January 2016. Codes 2 to
// 5 only reorder day, month and year, and code 0 prints neither date nor legend. The legend must
// follow the same order as the digits; it ends in a blank and the digits do not.
TEST_F(ChequeTest, NumericDateByFormatCode) {
    struct Case {
        int code;
        const char* digits;
        const char* legend;
    };
    const Case cases[] = {
        {0, "", ""},
        {2, "1 5 0 1 2 0 1 6", "D D M M Y Y Y Y "},
        {3, "0 1 1 5 2 0 1 6", "M M D D Y Y Y Y "},
        {4, "2 0 1 6 1 5 0 1", "Y Y Y Y D D M M "},
        {5, "2 0 1 6 0 1 1 5", "Y Y Y Y M M D D "},
    };
    for (const Case& c : cases) {
        // Both print calls take the format from this global and not from an argument, so it is set
        // anew for each case before either capture.
        g_chequePrintSettings.dateFormat = c.code;
        EXPECT_EQ(printed([] { cheque_printDate("0115B6"); }), c.digits) << c.code;
        EXPECT_EQ(printed([] { cheque_printDateLegend(0, 0, 0); }), c.legend) << c.code;
    }
}

// The last argument of cheque_printFace chooses between the bank's number line (1) and the not
// negotiable text (0). The cheque number is filled with zeros to six digits, so 1234 becomes
// C001234C.
TEST_F(ChequeTest, MicrLine) {
    withMicr();
    // An ASSERT, because the searches below mean nothing if MICR printing is off.
    ASSERT_EQ(g_chequePrintSettings.micr, 1);
    const std::string face = printed([] { cheque_printFace("1234", 19, 1); });
    // The cheque number, then transit with the dash symbol and the on-us field after 5 blanks.
    EXPECT_NE(face.find("C001234C"), std::string::npos);
    EXPECT_NE(face.find("A12345D001A     1234567C"), std::string::npos);
    EXPECT_EQ(face.find("N O T"), std::string::npos);
    EXPECT_NE(face.find("NORTHWIND PAYROLL"), std::string::npos);
    EXPECT_NE(face.find("TORONTO ON M5X 1A9"), std::string::npos) << "bank line 4 with the postal code";
    EXPECT_EQ(face.find("416-555-0199"), std::string::npos) << "the fax is not printed";

    // This on-us value has 14 characters and prints without leading blanks, its dashes turned into
    // the D symbol. The earlier one, 1234567, has 7 characters and got 5 blanks, which fills the
    // field to 12.
    std::strcpy(g_micrSettings.onUs, "12-345-6789012");
    const std::string longer = printed([] { cheque_printFace("77", 0, 1); });
    EXPECT_NE(longer.find("A12345D001A12D345D6789012C"), std::string::npos) << "12 or more: no blanks";
    // With 0 as the last argument the same cheque shows no transit number, so a copy cannot pass
    // for the cheque.
    const std::string copy = printed([] { cheque_printFace("77", 0, 0); });
    EXPECT_EQ(copy.find("A12345D001A"), std::string::npos);
    EXPECT_NE(copy.find("N O T  N E G O T I A B L E"), std::string::npos);
}

// Compares whole output streams, byte for byte, for combinations of style, printer kind, cheque
// position, copies and deposit. The name of a case picks its stored stream, so renaming a case
// also means renaming what it is compared with.
TEST_F(ChequeTest, GoldenStreams) {
    struct Case {
        const char* name;
        int style;
        bool laser, pclStyle, micr, onTop, deposit;
        int copies, duplicate, payments;
    };
    const Case cases[] = {
        {"style66_form_stub", 66, true, false, false, false, false, 1, 0, 1},
        {"style22_pcl_four", 22, true, true, false, false, false, 1, 0, 4},
        {"style22_impact", 22, false, false, false, false, false, 1, 0, 2},
        {"cheque_top_pcl", 2, true, true, false, true, false, 1, 0, 1},
        {"cheque_middle_pcl", 5, true, true, false, false, false, 1, 0, 1},
        {"impact_text_cheque", 2, false, false, false, false, false, 1, 0, 1},
        {"pcl_two_copies", 2, true, true, false, false, false, 2, 0, 1},
        {"pcl_duplicate", 2, true, true, false, false, false, 1, 1, 1},
        {"micr_blank_stock", 2, true, true, true, false, false, 1, 0, 1},
        {"auto_deposit_impact", 2, false, false, false, true, true, 1, 0, 1},
        {"auto_deposit_pcl", 2, true, true, false, true, true, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // The general settings go first because the lines after it overwrite single fields.
        // Position, copies and duplicate are assigned in every case, so none of these carries over
        // from the case before.
        settingsFor(c.style, c.laser, c.pclStyle);
        if (c.micr)
            withMicr();
        g_chequePrintSettings.chequeOnTop = c.onTop;
        g_chequePrintSettings.copies = c.copies;
        g_chequePrintSettings.duplicate = c.duplicate;
        // All payments of a case are printed in one capture, since where a stub lands and when a
        // page ends depend on the payment's place in the run.
        const std::string stream = printed([&c] {
            for (int k = 1; k <= c.payments; ++k) {
                WorkRecord w = payment();
                // Numbers start at 1234 for the first payment, so a case of four payments prints
                // 1234 to 1237.
                w.chequeNumber = 1233 + k;
                w.paidByDeposit = c.deposit;
                cheque_printPayment(w, k, c.payments, "THANK YOU");
            }
        });
        expectGolden(c.name, stream);
    }
}

// Stubs of style 22 share a page at the rows 43, 1043 and 2143. The test finds each row by its
// full escape, with the font reset in front, so that another cursor move to a similar position is
// not taken for a stub.
TEST_F(ChequeTest, ThreeStubsAPageFillTopMiddleBottom) {
    settingsFor(22, true, true);
    const std::string stream = printed([] {
        for (int k = 1; k <= 4; ++k)
            cheque_printPayment(payment(), k, 4, "");
    });
    // The stub at a row: default font, the row's baseline at column 0, then a carriage return.
    const std::string reset = "\033(s0p10.00h12.00v0s0b3T";
    std::vector<std::size_t> at;
    for (const char* row : {"\033*p0x43Y\r", "\033*p0x1043Y\r", "\033*p0x2143Y\r"})
        EXPECT_GE(countOf(stream, reset + row), 1) << row;
    // The middle row is searched twice: the second search starts one past the first hit and so
    // finds the fourth stub, which must come after the bottom one.
    std::size_t top = stream.find(reset + "\033*p0x43Y\r"), middle = stream.find(reset + "\033*p0x1043Y\r"),
                bottom = stream.find(reset + "\033*p0x2143Y\r"),
                second = stream.find(reset + "\033*p0x1043Y\r", middle + 1);
    EXPECT_LT(top, middle);
    EXPECT_LT(middle, bottom);
    EXPECT_LT(bottom, second) << "the fourth stub goes to the middle of the next page";
    // Four stubs give two page ends: one after the third, when the page is full, and one after the
    // fourth, because it is the last of the run. That is why the print call needs both the
    // position and the total.
    EXPECT_EQ(countOf(stream, "\r\f"), 2) << "the third stub and the last one end their pages";
    EXPECT_TRUE(stream.ends_with("\r\f"));
}

// Impact output has no cursor moves, so position depends on line feeds alone. Each stub must take
// exactly 21 lines and the text cheque exactly 12, or everything after it on continuous paper
// shifts.
TEST_F(ChequeTest, ImpactStubsArePaddedAndTheTextChequeTakesTwelveLines) {
    settingsFor(22, false, false);
    const std::string stubs = printed([] {
        cheque_printPayment(payment(), 1, 2, "");
        cheque_printPayment(payment(), 2, 2, "");
    });
    EXPECT_EQ(countOf(stubs, "\n"), 21 + 21) << "on an impact printer no stub is last on a page";
    EXPECT_EQ(countOf(stubs, "\f"), 0) << "an impact printer's stubs run on";
    EXPECT_EQ(stubs.find("\033"), std::string::npos) << "no escapes for an impact printer";

    settingsFor(2, false, false);
    int lines = 0;
    // The function returns the number of lines it printed; the check below holds that number
    // against the line feeds really sent.
    const std::string body = printed([&lines] { lines = cheque_printImpactBody("1234", payment()); });
    EXPECT_EQ(lines, 12);
    EXPECT_EQ(countOf(body, "\n"), 12);
    const std::vector<std::string> rows = linesOf(body);
    // The cheque number is set in a field ten wide from column 70, which ends at column 80. The
    // spaced date on row 2 ends there too: 65 blanks and 15 characters.
    EXPECT_EQ(rows[0], std::string(70, ' ') + "      1234");
    EXPECT_EQ(rows[2], std::string(65, ' ') + "0 1 1 5 2 0 2 6");
    EXPECT_EQ(rows[5], "    SEVEN HUNDRED EIGHTY EIGHT DOLLARS AND 29 CENTS");
    // The amount is filled with asterisks to 14 characters: eight of them before 788.29, nine
    // fewer digits being left open than a blank field would show.
    EXPECT_EQ(rows[6], std::string(64, ' ') + "********788.29");
    EXPECT_EQ(rows[9], "       JANE Q PUBLIC            ");
    EXPECT_EQ(rows[11], "       TORONTO, ON M4C 1B5");

    WorkRecord deposit = payment();
    deposit.paidByDeposit = 1;
    // A payment by deposit has no cheque to print: the text is empty and the count is 0. The
    // variable still held 12 from the call above, so the 0 shows that it was set again.
    EXPECT_EQ(printed([&deposit, &lines] { lines = cheque_printImpactBody("1234", deposit); }), "");
    EXPECT_EQ(lines, 0);
}

// Two layout changes at once: words too long for the usual place move up from row 5 to row 4, and
// with date code 0 the date is written as 15-Jan-26 in front of the amount.
TEST_F(ChequeTest, TextChequeDateCodeZeroAndLongWords) {
    settingsFor(2, false, false);
    g_chequePrintSettings.dateFormat = 0;
    WorkRecord w = payment();
    w.results.netPay = 777777.77; // words of 86 characters
    const std::vector<std::string> rows = linesOf(printed([&w] { cheque_printImpactBody("9", w); }));
    // Still 12 line feeds, so the changed layout does not alter the cheque's height.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_TRUE(rows[4].starts_with("    SEVEN HUNDRED SEVENTY SEVEN THOUSAND")) << "one line higher";
    EXPECT_EQ(rows[5], "");
    // The amount keeps its column: 52 blanks and the 12 characters of the date with its gap make
    // 64, the same start as in the usual layout.
    EXPECT_EQ(rows[7], std::string(52, ' ') + "15-Jan-26   " + "****777,777.77");
}

// A negative net pay must not yield a payable cheque. Both the laser and the impact body print the
// VOID text, the laser body has no words for the amount, and the stub shows a net pay of zero
// instead of -25.00.
TEST_F(ChequeTest, NegativeNetIsVoid) {
    settingsFor(2, true, true);
    WorkRecord w = payment();
    w.results.netPay = -25.00;
    const std::string body = printed([&w] { cheque_printLaserBody(0, w); });
    EXPECT_NE(body.find("VOID-VOID-VOID"), std::string::npos);
    EXPECT_EQ(body.find("DOLLARS"), std::string::npos);
    const std::string stub = printed([&w] { stub_printText("1234", w, "", 0, 0); });
    EXPECT_NE(stub.find(std::string("NET PAY   ") + num_formatPicture("######.##", 0)), std::string::npos);
    settingsFor(2, false, false);
    const std::string text = printed([&w] { cheque_printImpactBody("1234", w); });
    EXPECT_NE(text.find("VOID-VOID-VOID"), std::string::npos);
}

// The words for 777,777.77 run to 86 characters and need the smaller font; those for 1,234.56 fit
// in the normal one, so the small font must not appear at all.
TEST_F(ChequeTest, LongWordsDropToTimesEight) {
    settingsFor(2, true, true);
    // Taken from the print code and not written out here, so the test follows a change in how
    // fonts are sent. It is made before any capture because it attaches a report file of its own.
    const std::string times8 = fontEscape(8, 0, "times");
    WorkRecord w = payment();
    w.results.netPay = 777777.77;
    std::string body = printed([&w] { cheque_printLaserBody(0, w); });
    std::size_t words = body.find("SEVEN HUNDRED");
    ASSERT_NE(words, std::string::npos);
    // Searching backwards from the words proves that the font was chosen before them; a font
    // change later in the body would not count.
    EXPECT_NE(body.rfind(times8, words), std::string::npos);
    w.results.netPay = 1234.56;
    body = printed([&w] { cheque_printLaserBody(0, w); });
    EXPECT_EQ(body.find(times8), std::string::npos);
}

// Fills 24 deductions with eight rules in turn to check the mark after each amount and the place
// of each deduction. Up to twelve go one to a line; from thirteen on they go two to a line, at
// columns 77 and 105.
TEST_F(ChequeTest, DeductionColumnsAndMarks) {
    settingsFor(2, false, false);
    g_deductionTable.count = 24;
    const char* const rules[] = {"T", "V", "A", "U", "P", "C", "TV", ""};
    for (int d = 1; d <= 24; ++d) {
        std::snprintf(g_deductionTable.entry[d].name, 31, "DED%02d", d);
    }
    WorkRecord w = payment();
    for (int d = 1; d <= 24; ++d) {
        // The rules repeat every eight deductions: number 7 gets TV and number 24 gets the empty
        // rule, as 23 % 8 is 7.
        std::strcpy(w.employeeFields[empDeductionCodeField(d)], rules[(d - 1) % 8]);
        w.results.deductionResult[d] = d;
        // The year to date is text in cents: 100 for the first deduction is 1.00. The stub adds
        // the current amount to it, so deduction d is expected to show 2 * d, which gives 48 for
        // the last.
        std::snprintf(w.ytdText[YtdEi + d], 10, "%d", 100 * d);
    }
    const std::vector<std::string> rows = linesOf(printed([&w] { stub_printText("1", w, "", 0, 0); }));
    // Line 1 of the sixteen (third line): two deductions, at 77 and 105.
    ASSERT_GE(rows.size(), 15u);
    // Builds the expected 27 characters of one deduction: a name of 5, 4 blanks, 8 for the amount,
    // 1 for the mark and 9 for the year to date. With a start at 77 that ends before 104, leaving
    // one blank before the second column.
    auto deduction = [](const std::string& name, double amount, char mark, double ytd) {
        std::string line = name + "    " + num_formatPicture("#####.##", amount) + mark;
        return line + num_formatPicture("######.##", ytd);
    };
    EXPECT_EQ(rows[3].substr(77, 27), deduction("DED01", 1, 'T', 2));
    EXPECT_EQ(rows[3].substr(105), deduction("DED02", 2, 'V', 4));
    EXPECT_EQ(rows[4].substr(77, 27), deduction("DED03", 3, 'A', 6));
    EXPECT_EQ(rows[4].substr(105), deduction("DED04", 4, 'U', 8));
    EXPECT_EQ(rows[5].substr(77, 27), deduction("DED05", 5, 'P', 10));
    EXPECT_EQ(rows[5].substr(105), deduction("DED06", 0, ' ', 0)) << "a rule with C shows 0 twice";
    EXPECT_EQ(rows[6].substr(77, 27), deduction("DED07", 7, 'T', 14)) << "T before V";
    // Two to a line from row 3, the 24th deduction falls on row 14.
    EXPECT_EQ(rows[14].substr(105), deduction("DED24", 24, ' ', 48));

    // Thirteen deductions still go two a line; twelve one a line at column 77 (compressed).
    g_deductionTable.count = 13;
    std::vector<std::string> thirteen = linesOf(printed([&w] { stub_printText("1", w, "", 0, 0); }));
    EXPECT_EQ(thirteen[3].substr(105, 5), "DED02");
    EXPECT_EQ(thirteen[9].substr(77, 5), "DED13");
    g_deductionTable.count = 12;
    std::vector<std::string> twelve = linesOf(printed([&w] { stub_printText("1", w, "", 0, 0); }));
    // The exact row length shows that nothing is printed in the second column when twelve
    // deductions go one to a line.
    EXPECT_EQ(twelve[3].size(), 77u + 27u);
    EXPECT_EQ(twelve[14].substr(77, 5), "DED12");
}

// Follows the form stub through three states: with its layout file, without it, and as plain text
// after posting.
TEST_F(ChequeTest, FormStubLinesAndMissingLayout) {
    settingsFor(66, true, false);
    WorkRecord w = payment();
    w.lumpSum = 1;
    std::string stub = printed([&w] { stub_printForm("1234", w, "HAPPY NEW YEAR", 0); });
    // A PCL command that sets the line spacing, in 48ths of an inch, so that the text lines meet
    // the rows of the form.
    EXPECT_NE(stub.find("\033&l6.5000C"), std::string::npos);
    EXPECT_EQ(stub.find("Could not open layout file"), std::string::npos);
    // The message is the last text on the page; the carriage return and form feed then end the
    // sheet.
    EXPECT_TRUE(stub.ends_with("HAPPY NEW YEAR\n\r\f"));
    EXPECT_NE(stub.find("GROSS - Lump Sum"), std::string::npos);
    EXPECT_NE(stub.find("Pay Period Start"), std::string::npos);
    EXPECT_NE(stub.find("04-Jan-26"), std::string::npos) << "the day after the previous period date";

    // Without the installation's form and without a copy, the stub follows the engine's line.
    std::filesystem::remove("resource/paystubs.pcl.dfl");
    // Both places must be emptied, as the form is found while either the resource folder or the
    // data folder has a copy.
    std::filesystem::remove(dataFolder() + "/paystubs.pcl");
    stub = printed([&w] { stub_printForm("1234", w, "", 0); });
    const std::string missing = "Could not open layout file " + dataFolder() + "/paystubs.pcl.dfl\n";
    ASSERT_NE(stub.find("Could not open layout file"), std::string::npos) << stub.substr(0, 200);
    // A missing layout does not stop the stub: the notice comes first and the employee's data
    // still follows.
    EXPECT_LT(stub.find("Could not open layout file"), stub.find("JANE Q PUBLIC"));

    // After posting: the stored year to date, no form feed; text only: no escapes.
    stub = printed([&w] { stub_printForm("1234", w, "", StubTextOnly | StubAfterPosting); });
    EXPECT_EQ(stub.find('\033'), std::string::npos);
    EXPECT_EQ(stub.find('\f'), std::string::npos);
    // After posting, the stored total already holds this payment, so 1,000.00 prints as it is,
    // with nothing added.
    EXPECT_NE(stub.find(num_formatPicture("#,###,###.##", 1000.00) + std::string("\n")), std::string::npos);
}

// MICR is switched on first, so the zeros below prove that the pay-alone options clear it and do
// not merely find it off.
TEST_F(ChequeTest, PayAloneAndSetupOptions) {
    withMicr();
    g_companyHeader.line17Second = 1;
    cheque_applyPayAloneOptions();
    EXPECT_EQ(g_chequePrintSettings.micr, 0);
    EXPECT_EQ(g_chequePrintSettings.pclStyle, 0);
    EXPECT_EQ(g_chequePrintSettings.chequeOnTop, 1);
    EXPECT_EQ(g_chequeMicrCopy, 0);
    EXPECT_STREQ(g_chequePrintSettings.faceLine[2], "NORTHWIND PAYROLL");
}

// On blank stock style 22 loses its three stubs a page: like style 66 it prints the form stub, one
// page for each payment, and no cheque face.
TEST_F(ChequeTest, StubOnlyStylesOnBlankStockPrintTheFormStub) {
    for (int style : {22, 66}) {
        settingsFor(style, true, false);
        withMicr();
        const std::string stream = printed([] {
            cheque_printPayment(payment(), 1, 2, "");
            cheque_printPayment(payment(), 2, 2, "");
        });
        EXPECT_EQ(countOf(stream, "Employee ID"), 2) << style;
        EXPECT_EQ(countOf(stream, "\r\f"), 2) << style << ": one form a page";
        EXPECT_EQ(stream.find("A12345D001A"), std::string::npos) << style << ": no cheque face";
    }
}

// The option is read from the settings store into a global that the form stub consults, so a
// changed setting has no effect until it is read again.
TEST_F(ChequeTest, PayPeriodStartFollowsTheStubSetting) {
    settingsFor(66, true, false);
    {
        CSettingsStore store;
        // Nothing has been stored for the option yet, so this read shows the default.
        store.Open(5);
        stub_readShowPayPeriodStart(store);
        store.Close();
    }
    EXPECT_EQ(g_stubShowPayPeriodStart, 1) << "on by default";
    {
        CSettingsStore store;
        store.OpenOrCreate(5);
        // The value is text: No turns the option off.
        store.SetValue(5, "STUBS", "", "ShowPPStart", "", "No");
        stub_readShowPayPeriodStart(store);
        store.Close();
    }
    CLISAM();
    EXPECT_EQ(g_stubShowPayPeriodStart, 0);
    const std::string stub = printed([] { stub_printForm("1234", payment(), "", 0); });
    EXPECT_EQ(stub.find("Pay Period Start"), std::string::npos);
    // Without the start date the end date needs no name of its own, so its label shrinks to Pay
    // Period.
    EXPECT_EQ(stub.find("Pay Period End"), std::string::npos);
    EXPECT_NE(stub.find("Pay Period"), std::string::npos);

    // Payroll alone: no form is loaded (the preview draws it) and the company is always named.
    g_session.payAlone = 1;
    g_companyHeader.line17First = 1;
    const std::string alone = printed([] { stub_printForm("1234", payment(), "", 0); });
    // Switched off right after the capture, as this session flag is global and would change
    // whatever is printed next.
    g_session.payAlone = 0;
    EXPECT_EQ(alone.find('\033'), std::string::npos);
    EXPECT_NE(alone.find("NORTHWIND TRADING LTD"), std::string::npos);
}

// One code paid at two rates: every printed line's hours times its rate is its amount, in the
// text stub and the form stub alike; a code paid at one rate keeps its one line.
TEST_F(ChequeTest, ACodeAtTwoRatesPrintsALineARate) {
    // The fourth line repeats the code and rate of the first, so these two must merge into 80
    // hours while the 6.50 line stays apart. One line for the whole code would show 88 hours at
    // the last rate, 21.50, which is 1,892.00, although the wages are 1,772.00.
    WorkRecord w = payment();
    PayTransaction& t = w.payTransaction;
    WorkResults& r = w.results;
    // 80 hours at 21.50 and 8 at 6.50 of Regular (the code's merged rate would be the last one),
    // 4 hours of Overtime at 32.25.
    const struct {
        int code;
        double hours, rate;
    } lines[] = {{1, 40, 21.50}, {1, 8, 6.50}, {2, 4, 32.25}, {1, 40, 21.50}};
    r.lineCount = t.lineCount = 4;
    // The totals by code are built up with += below, so whatever the sample payment held has to be
    // cleared first.
    for (int c : {1, 2})
        r.hoursByPayCode[c] = r.wagesByPayCode[c] = r.rateByPayCode[c] = 0;
    for (int n = 1; n <= 4; ++n) {
        const auto& l = lines[n - 1];
        // The transaction counts its lines from 0 and the results count theirs from 1, so line n
        // is at n - 1 in one and at n in the other.
        t.payCode[n - 1] = l.code;
        t.hours[n - 1] = l.hours;
        t.rate[n - 1] = l.rate;
        r.lineHours[n] = l.hours;
        r.lineAmount[n] = num_roundCents(l.hours * l.rate);
        r.hoursByPayCode[l.code] += l.hours;
        r.wagesByPayCode[l.code] += r.lineAmount[n];
        // Assigned and not added: the code keeps only the rate of its last line.
        r.rateByPayCode[l.code] = l.rate;
    }
    struct Want {
        const char* name;
        double hours, rate, amount;
    };
    const Want want[] = {{"REGULAR", 80, 21.5, 1720}, {"REGULAR", 8, 6.5, 52}, {"OVERTIME", 4, 32.25, 129}};
    struct Case {
        const char* name;
        int style;
        bool laser;
        const char *hoursFormat, *rateFormat;
        // Column starts of the four values; the two stubs use different places and number widths,
        // so each case brings its own.
        size_t nameAt, hoursAt, rateAt, amountAt;
    };
    const Case cases[] = {
        {"text stub", 2, false, "%7.2f", "%9.3f", 0, 10, 18, 29},
        {"form stub", 66, true, "%9.2f", "%9.3f", 1, 30, 44, 58},
    };
    for (const Case& c : cases) {
        settingsFor(c.style, c.laser, false);
        // Both stubs are printed as text only, so that no escape bytes shift the columns checked
        // below.
        const std::string stub = printed([&] {
            if (c.style == 66)
                stub_printForm("1234", w, "", StubTextOnly);
            else
                stub_printText("1234", w, "", 0, StubTextOnly);
        });
        std::vector<std::string> payLines;
        for (const std::string& row : linesOf(stub))
            if (row.find("REGULAR") != std::string::npos || row.find("OVERTIME") != std::string::npos)
                payLines.push_back(row);
        // An ASSERT, because the loop reads three rows by index.
        ASSERT_EQ(payLines.size(), 3u) << c.name << "\n" << stub;
        for (size_t i = 0; i < 3; ++i) {
            const Want& p = want[i];
            const std::string& row = payLines[i];
            // The format pads to the column's width, so 80 hours become two blanks and 80.00 in
            // the text stub, and the comparison covers alignment as well as value.
            const std::string hours = num_printf(c.hoursFormat, p.hours),
                              rate = num_printf(c.rateFormat, p.rate);
            EXPECT_EQ(row.substr(c.nameAt, std::strlen(p.name)), p.name) << c.name << ": " << row;
            EXPECT_EQ(row.substr(c.hoursAt, hours.size()), hours) << c.name << ": " << row;
            EXPECT_EQ(row.substr(c.rateAt, rate.size()), rate) << c.name << ": " << row;
            EXPECT_EQ(row.substr(c.amountAt, 8), num_formatPicture("#####.##", p.amount))
                << c.name << ": " << row;
        }
    }
}
