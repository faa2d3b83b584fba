// The ROE's computations, printouts and ROE Web file without the window.
#include "leaverformfixture.h"
#include "pdfwriter.h"
#include "report.h"
#include "roeprint.h"
#include "roerecord.h"
#include "roexml.h"

#include <QCoreApplication>

namespace {

// Month, day, a letter for the decade and the last digit of the year, so C5 is 2025.
constexpr const char* kFinal = "1225C5"; // a Thursday; its ISO week is 52 of 2025

// Runs roe_computeInsurable against a real EI-period file and made-up year-to-date fields. The two
// sources carry different figures, records 501 upward and year to date 1000 upward, so each
// expected amount shows where it came from.
class Insurable : public LeaverformClient {
protected:
    // The periods as the program computes them for the employee, from open files.
    RoeRecord compute(const std::string& number, int frequency, bool form, const std::string& final = kFinal,
                      const std::string& firstDay = "0102C4") {
        INTISAM(8, 8, 4);
        CEiPeriodFile ei;
        EXPECT_TRUE(ei.OpenFiles(pay.c_str(), "01"));
        RoeEmployee e;
        e.number = number;
        e.payFrequency = frequency;
        for (int i = 0; i < kRoeYtdWages; ++i)
            e.ytdEiWages[i] = 1000 + i;
        for (int i = 0; i < kRoeYtdHours; ++i)
            e.ytdEiHours[i] = 35;
        RoeRecord r;
        r.finalPayPeriodDate = final;
        r.firstDayWorked = firstDay;
        // The EI-period file has to be open during this call, as the periods are read from it
        // here; the record returned holds its own copies.
        roe_computeInsurable(r, e, &ei, form);
        ei.CloseFiles();
        CLISAM();
        return r;
    }
};

TEST_F(Insurable, PeriodsFromEiRecordsThenYearToDate) {
    // Employee 00001 has more records than the 53 periods, 00003 runs out after ten and has 30
    // hours instead of 40, and 00002 gets none, so its periods come wholly from the year to date.
    addWeeks("00001", kFinal, 60, 7);
    addWeeks("00003", kFinal, 10, 7, 30);
    struct Case {
        const char* name;
        const char* employee;
        int frequency;
        bool form;
        // The hours count is the pay frequency plus one: 52 gives 53, 12 gives 13. The form layout
        // halves the earnings count, rounding up: 53 gives 27, 27 gives 14 and 13 gives 7.
        int hoursCount, earningsCount;
        int fromRecords; // periods filled by EI records
        // Amounts rise by one each period, so n of them starting at a add up to n * a + n * (n -
        // 1) / 2. For 53 periods from 501 that is 26553 + 1378 = 27931.
        double total;    // total insurable earnings
    } cases[] = {
        // 53 weeks of records: wages 501 to 553.
        {"weekly, 60 records", "00001", 52, false, 53, 53, 53, 53 * 501 + 53 * 52 / 2.0},
        {"weekly form layout", "00001", 52, true, 53, 27, 53, 27 * 501 + 27 * 26 / 2.0},
        // 10 records (501..510), then periods 11 to 27 from the year to date (1000..1016), 28 on 0.
        {"weekly, 10 records", "00003", 52, false, 53, 53, 10, 5055 + 17 * 1000 + 16 * 17 / 2.0},
        {"semi-monthly counts", "00002", 24, false, 25, 25, 0, 25 * 1000 + 25 * 24 / 2.0},
        {"monthly counts", "00002", 12, false, 13, 13, 0, 13 * 1000 + 13 * 12 / 2.0},
        {"monthly form", "00002", 12, true, 13, 7, 0, 7 * 1000 + 7 * 6 / 2.0},
        {"bi-weekly form", "00002", 26, true, 27, 14, 0, 14 * 1000 + 14 * 13 / 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoeRecord r = compute(c.employee, c.frequency, c.form);
        EXPECT_EQ(r.hoursCount, c.hoursCount);
        EXPECT_EQ(r.earningsCount, c.earningsCount);
        EXPECT_DOUBLE_EQ(r.totalEarnings, c.total);
        // Goes to 53 even for the form layout, which reports only 27 earnings: the counts limit
        // the totals, not how far the arrays are filled.
        for (int p = 0; p < c.fromRecords; ++p) {
            EXPECT_EQ(r.periodDate[p], shifted(kFinal, -7 * p)) << p;
            EXPECT_DOUBLE_EQ(r.periodEarnings[p], 501 + p) << p;
        }
        if (c.fromRecords < 53) {
            // A period taken from the year to date has no date, as those fields carry none.
            EXPECT_EQ(r.periodDate[c.fromRecords], "");
            EXPECT_DOUBLE_EQ(r.periodHours[c.fromRecords], 35);
            // The year-to-date wages start at their own first field wherever the records stop:
            // after ten records period 11 gets 1000, not 1010.
            EXPECT_DOUBLE_EQ(r.periodEarnings[c.fromRecords], c.fromRecords < 27 ? 1000 : 0);
            // Period 28 is expected to be 0 even with no records at all, although compute() fills
            // a 28th wage field with 1027. The hours are checked through to period 53.
            EXPECT_DOUBLE_EQ(r.periodEarnings[27], 0);
            EXPECT_DOUBLE_EQ(r.periodHours[52], 35);
        }
    }
    // Ten records: the hours of periods 1 to 10 are the records', the rest the year to date's.
    const RoeRecord ten = compute("00003", 52, false);
    // Ten periods at 30 and the other 43 at 35 make 300 + 1505 = 1805 hours.
    EXPECT_DOUBLE_EQ(ten.totalHours, 10 * 30 + 43 * 35);
    EXPECT_DOUBLE_EQ(ten.periodEarnings[10], 1000);
    // Period 27 is the 17th one after the records, so it takes the 17th wage field, 1000 + 16.
    EXPECT_DOUBLE_EQ(ten.periodEarnings[26], 1016);
}

TEST_F(Insurable, BiWeeklyStepsBackFourteenDaysAndFirstDayStopsTheWalk) {
    // Three records more than the 27 periods need, so the walk must end at its count and not at
    // the end of the file.
    addWeeks("00002", kFinal, 30, 14);
    RoeRecord r = compute("00002", 26, false);
    for (int p = 0; p < 27; ++p)
        EXPECT_EQ(r.periodDate[p], shifted(kFinal, -14 * p)) << p;
    EXPECT_DOUBLE_EQ(r.periodEarnings[26], 527);
    // Hired on the Monday after the fifth period's week: four periods from records, the rest
    // from the year to date.
    r = compute("00002", 26, false, kFinal, shifted(kFinal, -52));
    EXPECT_EQ(r.periodDate[3], shifted(kFinal, -42));
    EXPECT_EQ(r.periodDate[4], "");
    EXPECT_DOUBLE_EQ(r.periodEarnings[3], 504);
    // Here too the year to date starts at its first field, 1000, though four periods are already
    // filled.
    EXPECT_DOUBLE_EQ(r.periodEarnings[4], 1000);
    // No final pay period date: nothing from the records.
    r = compute("00002", 26, false, "");
    EXPECT_EQ(r.periodDate[0], "");
    EXPECT_DOUBLE_EQ(r.periodEarnings[0], 1000);
}

// An ROE is issued after the last pay: an issue date before the last day paid is asked about.
TEST(RoeDates, IssueBeforeLastDayPaidIsAsked) {
    // The dates must be compared as calendar days: as text "010427" sorts before "122826", yet it
    // is the later date. Equal dates are in order, and a missing date on either side asks nothing.
    struct Case {
        const char* issue;
        const char* lastPaid;
        bool asked;
    } const cases[] = {{"122826", "122826", false},
                       {"010427", "122826", false},
                       {"121526", "122826", true},
                       {"", "122826", false},
                       {"123126", "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(!roe_issueDateQuestion(c.issue, c.lastPaid).empty(), c.asked)
            << c.issue << " " << c.lastPaid;
    // Pins the whole question, with both dates spelled out as day, month name and year.
    EXPECT_EQ(roe_issueDateQuestion("121526", "122826"),
              "The Issue Date 15-Dec-26 is before the Last day for which paid 28-Dec-26\n\nIssue the ROE "
              "with these "
              "dates ?");
}

TEST(RoeContact, NameAndPhoneSplits) {
    // A comma puts the last name first, a blank the first name. The blanks around "  Mary Ann
    // Jones  " go before the split, otherwise the first separator would be at position 0 and the
    // whole name would become the last name; the split is then at the first blank, leaving "Ann
    // Jones".
    struct NameCase {
        const char* name;
        const char* first;
        const char* last;
    } names[] = {{"Smith, John", "John", "Smith"},
                 {"John Smith", "John", "Smith"},
                 {"Madonna", "Madonna", ""},
                 {"J Smith", "", "J Smith"},
                 {"  Mary Ann Jones  ", "Mary", "Ann Jones"}};
    for (const NameCase& c : names) {
        std::string first, last;
        roe_splitContactName(c.name, first, last);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
    // Covers both ways to an extension, a mark or digits past the tenth, and the dropped leading
    // 1. Numbers that fit no pattern are split without complaint: "12345678" has more than 7
    // digits, so 123 becomes the area code and only 45678 remains, which roe_xmlRefusal turns down
    // later.
    struct PhoneCase {
        const char* phone;
        const char* area;
        const char* number;
        const char* extension;
    } phones[] = {{"(613) 555-0199", "613", "5550199", ""},
                  {"555-0199", "000", "5550199", ""},
                  {"1-800-555-0199", "800", "5550199", ""},
                  {"613-555-0199 x12", "613", "5550199", "12"},
                  {"(613) 555-0199 ext. 4321", "613", "5550199", "4321"},
                  {"613.555.0199 #77", "613", "5550199", "77"},
                  {"6135550199 12", "613", "5550199", "12"},
                  {"555-1234 x12", "000", "5551234", "12"},
                  {"12345678", "123", "45678", ""},
                  {"123456789", "123", "456789", ""},
                  {"613-555-0199 ext 123456789", "613", "5550199", "123456789"}};
    for (const PhoneCase& c : phones) {
        std::string area, number, extension;
        roe_splitPhone(c.phone, area, number, extension);
        EXPECT_EQ(area, c.area) << c.phone;
        EXPECT_EQ(number, c.number) << c.phone;
        EXPECT_EQ(extension, c.extension) << c.phone;
    }
}

// A weekly employee's issued record: 53 periods of 500 + n, vacation pay, no recall date.
struct Sample {
    RoeRecord record;
    RoeEmployee employee;
    RoeCompany company;
    // Not tied to company.phone. A test that changes the phone must split it again with
    // roe_contact, since the check tests the digits here but quotes the company's text in its
    // message.
    RoeContact contact;
    Sample() {
        employee.number = "00001";
        employee.name = "Adams, Alice";
        employee.address = "12 Elm Street";
        employee.cityProvince = "Ottawa";
        employee.province = "ON";
        employee.postalCode = "K2P 1L4";
        employee.sin = "123 456 789";
        employee.startDate = "0102C4";
        employee.payFrequency = 52;
        // Wages of 600 upward, which none of the record's period earnings (501 to 553) reach, so
        // the form test can recognise them in the print.
        for (int i = 0; i < kRoeYtdWages; ++i)
            employee.ytdEiWages[i] = 600 + i;
        company.name = "Sample Payroll Co.";
        company.address = "1 Sample Road";
        company.city = "Ottawa, ON";
        company.postalCode = "K1A 0A1";
        company.phone = "613-555-0199";
        company.contactName = "Sam Clerk";
        company.businessNumber = "123456789RP0001";
        contact = roe_contact("Sam Clerk", "613-555-0199");
        RoeRecord& r = record;
        r.firstName = "Alice";
        r.lastName = "Adams";
        r.initial = 'Q';
        // Without blanks, as the file needs it; the employee's own SIN above keeps them, and that
        // is the text looked for on the form.
        r.sin = "123456789";
        r.payPeriodType = 'W';
        r.reason = 'E';
        r.returning = 'N';
        r.issued = 1;
        r.occupation = "Machinist";
        r.issueDate = "1229C5";
        r.firstDayWorked = "0102C4";
        r.lastDayPaid = "1226C5";
        r.finalPayPeriodDate = kFinal;
        r.vacationPay = 0;
        setPeriods(53, 53);
    }
    // Fills all 53 periods whatever the arguments, which set only the counts and how many periods
    // enter the totals. With 53 and 27 that is 53 * 40 = 2120 hours and 501 to 527, together
    // 13878, in earnings. The totals restart at 0, so it can be called again on the same sample.
    void setPeriods(int hoursCount, int earningsCount) {
        record.hoursCount = hoursCount;
        record.earningsCount = earningsCount;
        record.totalHours = record.totalEarnings = 0;
        for (int p = 0; p < kRoePeriods; ++p) {
            record.periodDate[p] = shifted(kFinal, -7 * p);
            record.periodHours[p] = 40;
            record.periodEarnings[p] = 500 + p + 1;
            if (p < earningsCount)
                record.totalEarnings += 500 + p + 1;
            if (p < hoursCount)
                record.totalHours += 40;
        }
    }
};

// The report text the printout writes, through a real print file.
template <typename Write> std::string printed(TempFolder& tmp, Write write) {
    const std::string path = tmp.file("print.txt");
    FILE* f = std::fopen(path.c_str(), "wb");
    // The report routines print to the attached file, so the writer passed in needs no file
    // argument. The text is read back only after report_closeFile, when nothing is left in a
    // buffer.
    report_attachFile(f);
    write();
    report_closeFile();
    return readAll(path);
}

// The golden file, rewritten from the output when ROE_UPDATE_GOLDEN is set.
std::string golden(const char* name, const std::string& output) {
    const fs::path path = fs::path(LEAVERFORM_GOLDEN) / name;
    // With the variable set the comparison cannot fail, because the output just written is what is
    // read back. The temporary stream closes at the end of its statement, before that read. A
    // missing golden file reads as empty and fails the test.
    if (std::getenv("ROE_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << output;
    return readAll(path);
}

TEST(RoePrintouts, ManualPrintoutColumnsAndOptionalLines) {
    TempFolder tmp;
    Sample s;
    s.setPeriods(30, 30);
    const std::string manual = printed(tmp, [&] { roe_writeManual(s.record, s.employee, s.company); });
    EXPECT_EQ(manual, golden("manual-30.txt", manual));
    // Zero vacation pay and an empty recall date leave their lines out rather than printing a zero
    // or a blank.
    EXPECT_EQ(manual.find("Vacation Pay"), std::string::npos);
    EXPECT_EQ(manual.find("Recall Date"), std::string::npos);
    // Vacation pay and a recall date add their lines; 27 periods keep one column.
    s.record.vacationPay = 1234.5;
    s.record.recallDate = "0301C6";
    s.setPeriods(27, 27);
    const std::string second = printed(tmp, [&] { roe_writeManual(s.record, s.employee, s.company); });
    EXPECT_NE(second.find("Vacation Pay           1,234.50\n"), std::string::npos) << second;
    EXPECT_NE(second.find("Recall Date          01-Mar-26\n"), std::string::npos) << second;
    EXPECT_NE(second.find("#  Date         Hours      Wages\n--------------------------------\n"),
              std::string::npos);
    // A second column would repeat the heading further right, with blanks before the "#"; the
    // first column's heading starts its line.
    EXPECT_EQ(second.find("  #  Date"), std::string::npos);
}

TEST(RoePrintouts, PreprintedFormAsTextAndAsPdf) {
    TempFolder tmp;
    Sample s;
    s.record.vacationPay = 250;
    // The counts roe_periodCounts gives a weekly employee in the form layout.
    s.setPeriods(53, 27);
    const std::string form = printed(tmp, [&] { roe_writeForm(s.record, s.employee, s.company); });
    EXPECT_EQ(form, golden("form-weekly.txt", form));
    // 23 lines from the first period line to the "X" of the telephone line.
    const size_t periods = form.find("\n     600.00");
    const size_t phone = form.find("\nX");
    ASSERT_NE(periods, std::string::npos);
    ASSERT_NE(phone, std::string::npos);
    EXPECT_EQ(std::count(form.begin() + periods, form.begin() + phone, '\n'), 23);

    // Rendered as the stub copies are: Courier through the report text's block.
    const std::string pdf = tmp.file("form.pdf");
    {
        CPdfWriter writer;
        ASSERT_EQ(writer.Open(pdf.c_str(), 0), 0);
        writer.NewPage();
        writer.SetFont("Courier", 9);
        std::string text = form;
        // Form feeds and carriage returns steer a printer and have no place in a text block; the
        // form must come out as a single page.
        text.erase(std::remove(text.begin(), text.end(), '\f'), text.end());
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        writer.TextBlock(20, 28, 11, 592, 764, text.c_str());
        writer.Close();
    }
    // Starts at a failing value, so only a command that really ran and reported 0 passes.
    int status = -1;
    const std::string info = test_commandOutput("pdfinfo '" + pdf + "'", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string layout = test_commandOutput("pdftotext -layout '" + pdf + "' -");
    // Gives the whole line around the first match, or an empty string, on which a later find fails
    // as well. When the match is on the first line rfind returns npos, and adding 1 wraps it to 0.
    auto lineWith = [&](const std::string& needle) {
        const size_t at = layout.find(needle);
        if (at == std::string::npos)
            return std::string();
        const size_t begin = layout.rfind('\n', at) + 1;
        return layout.substr(begin, layout.find('\n', at) - begin);
    };
    // Also needed by the position test further down: a missing business number would give npos
    // there, which counts as greater than any column.
    EXPECT_NE(lineWith("Sample Payroll Co.").find("123456789RP0001"), std::string::npos) << layout;
    // The first period line holds the wages of two periods and the vacation pay.
    const std::string first = lineWith("600.00");
    EXPECT_NE(first.find("601.00"), std::string::npos) << layout;
    EXPECT_NE(first.find("250.00"), std::string::npos) << layout;
    // The business number stands right of the company name, the SIN under it.
    EXPECT_GT(lineWith("123456789RP0001").find("123456789RP0001"),
              lineWith("Sample Payroll Co.").find("Sample"));
    EXPECT_NE(lineWith("123 456 789").find("K1A 0A1"), std::string::npos) << layout;
    // No assertion looks at the picture; it is for viewing, and ROE_KEEP_PICTURE names the place
    // to copy it to.
    test_commandOutput("pdftoppm -r 60 -png -singlefile '" + pdf + "' '" + tmp.file("form") + "'");
    if (const char* keep = std::getenv("ROE_KEEP_PICTURE"))
        fs::copy_file(tmp.file("form.png"), keep, fs::copy_options::overwrite_existing);
}

class RoeWeb : public ::testing::Test {
protected:
    // A missing schema folder skips the tests, while a missing xmllint fails them.
    void SetUp() override {
        if (roeSchemaFolderMissing())
            GTEST_SKIP() << "the shared reference folder (../shared/reference/schemas/roe) is missing";
        ASSERT_EQ(std::system("command -v xmllint >/dev/null"), 0)
            << "xmllint (libxml2-utils) is not installed";
    }
    // Writes the file and validates it against the schema.
    std::string writeAndValidate(const Sample& s, const char* name) {
        // The record must pass the program's own check before the schema sees the file, so each
        // variant tests that the two agree on what is acceptable.
        EXPECT_EQ(roe_xmlRefusal(s.record, s.company, s.contact), "") << name;
        const std::string path = tmp.file(name);
        EXPECT_TRUE(roe_writeXmlFile(path, roe_xmlText(s.record, s.employee, s.company, s.contact)));
        int status = -1;
        const std::string out = validateRoeXml(path, &status);
        EXPECT_EQ(status, 0) << name << ": " << out << readAll(path);
        // Masked to the nine permission bits and compared for equality, so a group or world bit
        // fails as much as a missing owner bit.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        return readAll(path);
    }
    TempFolder tmp;
};

TEST_F(RoeWeb, WeeklyFileIsThePartsLinesAndValidates) {
    Sample s;
    const std::string text = writeAndValidate(s, "weekly.BLK");
    EXPECT_EQ(text, golden("weekly.BLK", text));
    // Periods are numbered from 1 in the file and from 0 in the arrays, so periodEarnings[0], 501,
    // appears under number 1 and the last under 53.
    EXPECT_NE(text.find("    <PP nbr=\"1\"><AMT>501.00</AMT></PP>\n"), std::string::npos);
    EXPECT_NE(text.find("    <PP nbr=\"53\"><AMT>553.00</AMT></PP>\n"), std::string::npos);
    EXPECT_EQ(text.find("nbr=\"54\""), std::string::npos);
}

TEST_F(RoeWeb, VariantsValidate) {
    // Each case changes one aspect of a fresh sample, then looks for one piece of text and, where
    // given, for the absence of another. The pieces run across line breaks and indents: "</FN>"
    // followed directly by "<LN>" proves that no MN line stands between them. The accented name
    // goes in as one ANSI byte and must come out as two UTF-8 bytes.
    struct Case {
        const char* name;
        void (*change)(Sample&);
        const char* has;
        const char* lacks;
    } cases[] = {
        {"bi-weekly",
         [](Sample& s) {
             s.record.payPeriodType = 'B';
             s.setPeriods(27, 27);
         },
         "<PP nbr=\"27\">", "<PP nbr=\"28\">"},
        {"no initial", [](Sample& s) { s.record.initial = 0; }, "<FN>Alice</FN>\n    <LN>", "<MN>"},
        {"no recall date", [](Sample& s) { s.record.recallDate.clear(); }, "    <DT></DT>\n", nullptr},
        {"recall date", [](Sample& s) { s.record.recallDate = "0302C6"; }, "<DT>2026-03-02</DT>", nullptr},
        {"escaped address", [](Sample& s) { s.employee.address = "Smith & Sons <Unit 4>"; },
         "<A1>Smith &amp; Sons &lt;Unit 4&gt;</A1>", nullptr},
        {"accented", [](Sample& s) { s.record.lastName = "Ren\xe9"; }, "<LN>Ren\xc3\xa9</LN>", nullptr},
        {"phone with extension", [](Sample& s) { s.contact = roe_contact("Sam Clerk", "(613) 555-0199 ext. 4321"); },
         "<AC>613</AC>\n    <TEL>5550199</TEL>\n    <EXT>4321</EXT>", nullptr},
        {"seven digits and extension", [](Sample& s) { s.contact = roe_contact("Sam Clerk", "555-1234 x12"); },
         "<AC>000</AC>\n    <TEL>5551234</TEL>\n    <EXT>12</EXT>", nullptr},
        {"no pay period type", [](Sample& s) { s.record.payPeriodType = 0; }, "<B6></B6>", nullptr},
        {"long names",
         [](Sample& s) {
             // Lengths past the limits: the first name is cut from 26 to 20 letters, shown by 20
             // F's being found and 21 not. The last name goes from 29 to 28, the address from 40
             // to 35, the postal code to "K2P 1L4 EX" and the contact's first name from 23 to 20,
             // while the occupation's 30 fit within 40.
             s.record.firstName = std::string(26, 'F');
             s.record.lastName = std::string(26, 'L') + "XYZ";
             s.employee.address = std::string(40, 'A');
             s.employee.postalCode = "K2P 1L4 EXTRA";
             s.record.occupation = std::string(30, 'O');
             s.contact = roe_contact("Bartholomew-Fitzwilliam Smith", "613-555-0199 x12");
         },
         "<FN>FFFFFFFFFFFFFFFFFFFF</FN>", "FFFFFFFFFFFFFFFFFFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s;
        c.change(s);
        const std::string text = writeAndValidate(s, (std::string(c.name) + ".BLK").c_str());
        if (c.has) {
            EXPECT_NE(text.find(c.has), std::string::npos) << text;
        }
        if (c.lacks) {
            EXPECT_EQ(text.find(c.lacks), std::string::npos) << text;
        }
    }
}

// Holds the program's phone rule against the schema in both directions, so neither may be stricter
// than the other. The first two phones pass. Of the rest, "12345678" leaves a number of 5 digits,
// "555-123412" one of 6, and the last has an extension of 9.
TEST_F(RoeWeb, ThePhonesRefusedAreThoseTheSchemaRefuses) {
    const char* phones[] = {"613-555-0199 x12", "555-1234 x12", "12345678", "555-123412",
                            "613-555-0199 ext 123456789"};
    int n = 0;
    for (const char* phone : phones) {
        Sample s;
        s.company.phone = phone;
        s.contact = roe_contact("Sam Clerk", phone);
        // The refusal is only noted here; the file is written regardless, so the schema can judge
        // the same values.
        const bool refused = !roe_xmlRefusal(s.record, s.company, s.contact).empty();
        const std::string path = tmp.file("phone" + std::to_string(++n) + ".BLK");
        ASSERT_TRUE(roe_writeXmlFile(path, roe_xmlText(s.record, s.employee, s.company, s.contact)));
        int status = -1;
        const std::string out = validateRoeXml(path, &status);
        EXPECT_EQ(status != 0, refused) << phone << ": " << out;
    }
}

TEST(RoeWebRefusals, EachNamesItsField) {
    // An empty message means the record is accepted. The refused values each break one rule: a
    // business number of 14 characters, an account type other than RP or RW, hours of five digits,
    // month 13, or 30 February. Earnings are named by period, so index 4 is reported as period 5.
    struct Case {
        const char* name;
        void (*change)(Sample&);
        const char* message;
    } cases[] = {
        {"short business number", [](Sample& s) { s.company.businessNumber = "12345678RP0001"; },
         "Business Number must be 9 digits, RP or RW and 4 digits"},
        {"RC account", [](Sample& s) { s.company.businessNumber = "123456789RC0001"; },
         "Business Number must be 9 digits, RP or RW and 4 digits"},
        {"short SIN", [](Sample& s) { s.record.sin = "12345678"; }, "SIN must be 9 digits"},
        {"hours", [](Sample& s) { s.record.totalHours = 10000; },
         "Insurable Hours must be between 0 and 9999"},
        {"negative earnings", [](Sample& s) { s.record.periodEarnings[4] = -1; },
         "Insurable Earnings of period 5 must be between 0.00 and 9,999,999.99"},
        {"huge earnings", [](Sample& s) { s.record.periodEarnings[0] = 10000000; },
         "Insurable Earnings of period 1 must be between 0.00 and 9,999,999.99"},
        {"RW account", [](Sample& s) { s.company.businessNumber = "123456789RW0002"; }, ""},
        {"pay period type", [](Sample& s) { s.record.payPeriodType = 'X'; },
         "Pay Period Type \"X\" must be one of B, M, O, S, E, H and W"},
        {"no pay period type", [](Sample& s) { s.record.payPeriodType = 0; }, ""},
        {"first day worked", [](Sample& s) { s.record.firstDayWorked = "1345C4"; },
         "First Day Worked \"1345C4\" is not a date"},
        {"last day paid", [](Sample& s) { s.record.lastDayPaid = ""; }, "Last Day Paid for \"\" is not a date"},
        {"returning", [](Sample& s) { s.record.returning = 'Q'; }, "Returning \"Q\" must be N, U or Y"},
        {"recall date", [](Sample& s) { s.record.recallDate = "0230C6"; }, "Recall Date \"0230C6\" is not a date"},
    };
    for (const Case& c : cases) {
        // The unchanged sample is accepted, so a message can only come from the case's own change.
        Sample s;
        c.change(s);
        EXPECT_EQ(roe_xmlRefusal(s.record, s.company, s.contact), c.message) << c.name;
    }
    // The company's phone line as block 16 takes it: 10 digits (7 with area code 000), any
    // extension after a mark.
    struct PhoneCase {
        // Phones of 7 digits pass because they get area code 000. "555-12" gets it too, but its
        // number of 5 digits is refused, and a phone with no digits fails in the same way.
        const char* phone;
        const char* message;
    } phones[] = {
        {"613-555-0199", ""},
        {"613-555-0199 x12", ""},
        {"555-1234 x12", ""},
        {"555-1234", ""},
        {"12345678", "Company Phone \"12345678\" must be 10 digits: area code and number"},
        {"555-123412", "Company Phone \"555-123412\" must be 10 digits: area code and number"},
        {"555-12", "Company Phone \"555-12\" must be 10 digits: area code and number"},
        {"", "Company Phone \"\" must be 10 digits: area code and number"},
        {"613-555-0199 ext 123456789", "Company Phone extension \"123456789\" must be at most 8 digits"},
    };
    for (const PhoneCase& c : phones) {
        Sample s;
        // Set along with the contact, as the message quotes this text while the digits tested are
        // the contact's.
        s.company.phone = c.phone;
        s.contact = roe_contact("Sam Clerk", c.phone);
        EXPECT_EQ(roe_xmlRefusal(s.record, s.company, s.contact), c.message) << c.phone;
    }
}

} // namespace
