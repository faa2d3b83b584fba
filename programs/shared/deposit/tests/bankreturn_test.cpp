// The return files of both formats and the printed return report.

#include "bankfixture.h"
#include "cpa005writer.h"
#include "std152writer.h"

namespace {

// A CPA return segment: amount in cents, return code and reference where a C or D record
// keeps them (62 and 150), or a G record (169 and 94).
std::string cpaSegment(long long cents, const std::string& code, const std::string& reference, bool g = false) {
    // The segment stays 240 long because each replace below takes out as many characters as it
    // puts in. A reference or code must therefore end inside the segment.
    std::string segment(240, ' ');
    char amount[16];
    // Pads with zeros to ten digits, the exact width replaced at offset 3: 123456 cents become
    // 0000123456. An amount of more than ten digits would push the later fields out of place.
    std::snprintf(amount, sizeof amount, "%010lld", cents);
    segment.replace(0, 3, "200");
    segment.replace(3, 10, amount);
    segment.replace(g ? 169 : 62, code.size(), code);
    segment.replace(g ? 94 : 150, reference.size(), reference);
    return segment;
}

// The prefix is 1 + 9 + 10 + 4 = 24 characters, so segment n, counted from 0, starts at 24 + 240 *
// n. Six segments fill the record exactly, as 24 + 6 * 240 = 1464.
std::string cpaRecord(char kind, const std::vector<std::string>& segments) {
    std::string record = std::string(1, kind) + "000000002" + "1234567890" + "0042";
    for (const std::string& s : segments)
        record += s;
    // Blanks fill the places of segments not given, and the reader is expected to make no items of
    // them. A seventh segment would be cut off here.
    record.resize(1464, ' ');
    return record;
}

std::string cpaHeader() {
    std::string a = "A000000001" + std::string("1234567890") + "0042" + "0240610012" + std::string(20, ' ');
    // The creation number 0042 lies at 20 and the date at 37. The text at 24 begins with 024061,
    // so a reader that takes its date from there does not get the expected 024075.
    a.replace(37, 6, "024075");
    a.resize(1464, ' ');
    return a;
}

// The four segments of the C record and the one of the G record become items in file order. The $$
// line before them and the empty, short and X lines after them add nothing and do not make the
// read fail.
TEST(CpaReturnFile, ReadsSegmentsCodesAndAmounts) {
    TempFolder folder;
    std::string file = "$$AAPDCPA1464[PROD[NL$$\r\n" + cpaHeader() + "\r\n" +
                       cpaRecord('C', {cpaSegment(123456, "A01", "E:1"), cpaSegment(1, "A04", "E:2"),
                                       cpaSegment(99, "A07", "M:E:3"), cpaSegment(5000, "A14", "E:4")}) +
                       "\r\n" + cpaRecord('G', {cpaSegment(700, "A50", "S:5", true)}) + "\r\n" + "\r\n" +
                       "short\r\n" + "X" + std::string(300, '9') + "\r\n";
    folder.write("RET.001", file);
    CCpa005Writer writer;
    std::string path = folder.file("RET.001");
    EXPECT_TRUE(writer.IsOwnFormat("RET.001", path.c_str()));
    writer.Reset();
    writer.fileKind = CBankFileWriter::WithdrawalFile;
    ASSERT_EQ(writer.ReadReturnFile(path.c_str()), 1);
    EXPECT_EQ(writer.ReturnCreationNumber(), "0042");
    EXPECT_EQ(writer.ReturnDate(), "024075");
    struct Expected {
        const char* reference;
        const char* code;
        double amount;
        int approved;
    };
    // Amounts are the cents divided by 100, so 123456 reads as 1234.56. A01, A04 and A07 count as
    // approved, A14 and A50 do not, which gives the 3 and 2 checked below. The last row comes from
    // the G record, with its code and reference at the other offsets.
    const Expected expected[] = {{"E:1", "A01", 1234.56, 1}, {"E:2", "A04", 0.01, 1}, {"M:E:3", "A07", 0.99, 1},
                                 {"E:4", "A14", 50.00, 0},   {"S:5", "A50", 7.00, 0}};
    // An assertion that stops the test, because the loop indexes ReturnItems by the expected
    // count.
    ASSERT_EQ(writer.ReturnItems().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const BankReturnItem& item = writer.ReturnItems()[i];
        EXPECT_EQ(item.reference, expected[i].reference);
        EXPECT_EQ(item.code, expected[i].code);
        EXPECT_DOUBLE_EQ(item.amount, expected[i].amount) << item.reference;
        EXPECT_EQ(item.approved, expected[i].approved) << item.reference;
        // Each item keeps its own segment, not the 1464-character record it came from.
        EXPECT_EQ(item.raw.size(), 240u);
    }
    EXPECT_EQ(writer.ItemsRead(), 5);
    EXPECT_EQ(writer.ItemsApproved(), 3);
    EXPECT_EQ(writer.ItemsRejected(), 2);
    // Approved and rejected items both count: 1234.56 + 0.01 + 0.99 + 50.00 + 7.00 = 1292.56. The
    // tolerance allows for rounding in the sum of doubles.
    EXPECT_NEAR(writer.ReturnTotal(), 1292.56, 1e-9);
    EXPECT_STREQ(writer.ReturnCodeText("A14"), "Cardholder not on File");
    // The text lookup of this writer also knows a four-character code, although the file above
    // holds three-character ones. A1 shows that the beginning of a known code is not enough for a
    // match.
    EXPECT_STREQ(writer.ReturnCodeText("U901"), "NSF - Not Sufficient Funds");
    EXPECT_STREQ(writer.ReturnCodeText("A1"), "Unknown Reason");

    // A file that cannot be opened gives 0 and still empties the list, so items of the earlier
    // read are not taken for those of this one.
    EXPECT_EQ(writer.ReadReturnFile(folder.file("missing").c_str()), 0);
    EXPECT_TRUE(writer.ReturnItems().empty());
}

TEST(CpaReturnFile, CutLinesAndLargeFiles) {
    TempFolder folder;
    // Cut at 300 characters: the first segment is whole, the second is not an item. The line
    // is copied into a buffer of exactly its size, so reading past it shows under the sanitizer.
    std::string cut = cpaRecord('D', {cpaSegment(100, "A01", "E:1"), cpaSegment(200, "A01", "E:2")}).substr(0, 300);
    // The first segment ends at 24 + 240 = 264. The 36 characters left of the second hold its
    // amount but not its code, which would start at 264 + 62 = 326. This file has no A line
    // either, and the read still succeeds.
    folder.write("cut", cut + "\r\n");
    CCpa005Writer writer;
    ASSERT_EQ(writer.ReadReturnFile(folder.file("cut").c_str()), 1);
    ASSERT_EQ(writer.ItemsRead(), 1);
    EXPECT_EQ(writer.ReturnItems()[0].reference, "E:1");
    // The second payment is reported as lost, with its line; a cut past its reference keeps it.
    struct Cut {
        // Characters kept of the D record. 300 leaves 36 of the second segment, 24 + 240 + 200
        // leaves 200, and 24 + 480 - 1 lacks just its last character, which is enough to lose the
        // payment.
        size_t length;
        // Empty when the cut comes before offset 150 of the segment, where the reference starts.
        const char* reference;
    } cuts[] = {{300, ""}, {24 + 240 + 200, "E:2"}, {24 + 480 - 1, "E:2"}};
    const std::string whole = cpaRecord('D', {cpaSegment(100, "A01", "E:1"), cpaSegment(200, "A01", "E:2")});
    for (const Cut& c : cuts) {
        folder.write("cut2", cpaHeader() + "\r\n" + whole.substr(0, c.length) + "\r\n");
        ASSERT_EQ(writer.ReadReturnFile(folder.file("cut2").c_str()), 1);
        EXPECT_EQ(writer.ItemsRead(), 1) << c.length;
        ASSERT_EQ(writer.LostItems().size(), 1u) << c.length;
        EXPECT_EQ(writer.LostItems()[0].line, 2) << c.length;
        EXPECT_EQ(writer.LostItems()[0].reference, c.reference) << c.length;
    }
    // A whole line loses nothing; the list is emptied by the next read.
    folder.write("whole", cpaHeader() + "\r\n" + whole + "\r\n");
    ASSERT_EQ(writer.ReadReturnFile(folder.file("whole").c_str()), 1);
    EXPECT_EQ(writer.ItemsRead(), 2);
    EXPECT_TRUE(writer.LostItems().empty());

    // An A line cut short reads its missing fields as blanks.
    folder.write("short", "A000000001123456789\r\n");
    // The line has 19 characters, so the creation number at 20 and the date at 37 both lie past
    // its end. They come back at full width, as four and six blanks, not as empty strings.
    ASSERT_EQ(writer.ReadReturnFile(folder.file("short").c_str()), 1);
    EXPECT_EQ(writer.ReturnCreationNumber(), "    ");
    EXPECT_EQ(writer.ReturnDate(), "      ");

    // Every item of a large file is kept.
    std::string big = cpaHeader() + "\r\n";
    for (int r = 0; r < 1000; ++r) {
        std::vector<std::string> segments;
        // Six segments fill the record to its last character, so there is no blank segment, and r
        // * 6 + s numbers the payments from 0 to 5999 without a gap.
        for (int s = 0; s < 6; ++s)
            segments.push_back(cpaSegment(1, "A01", "E:" + std::to_string(r * 6 + s)));
        big += cpaRecord('C', segments) + "\r\n";
    }
    folder.write("big", big);
    ASSERT_EQ(writer.ReadReturnFile(folder.file("big").c_str()), 1);
    EXPECT_EQ(writer.ItemsRead(), 6000);
    // With the count above, the last reference shows that the items stay in file order to the end.
    EXPECT_EQ(writer.ReturnItems().back().reference, "E:5999");
}

// The content decides here, since the name passed is the same in each case. The first line that
// does not start with $$ must be an A line of exactly 1464 characters, with the line end, \n or
// \r\n, not counted.
TEST(CpaReturnFile, OwnFormat) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string text;
        bool own;
    };
    // One full-length A line serves the cases: cut by one character or given one blank too many,
    // it must be refused.
    std::string a1464 = cpaHeader();
    const Case cases[] = {
        {"A line", a1464 + "\r\n", true},
        {"after $$ lines", "$$AAPDCPA1464[PROD[NL$$\r\n$$ second\n" + a1464 + "\n", true},
        {"A line of 1463", "$$x\r\n" + a1464.substr(0, 1463) + "\r\n", false},
        {"A line of 1465", a1464 + " \r\n", false},
        {"C line first", cpaRecord('C', {}) + "\r\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        folder.write("f", c.text);
        CCpa005Writer writer;
        EXPECT_EQ(writer.IsOwnFormat("f", folder.file("f").c_str()), c.own) << c.name;
    }
    CCpa005Writer writer;
    // A file that cannot be opened belongs to no format and gives false, not an error.
    EXPECT_FALSE(writer.IsOwnFormat("f", folder.file("missing").c_str()));
}

// A line of the 152-byte return report.
std::string reportLine(const std::string& kind, const std::string& reference, const std::string& dollars,
                       const std::string& cents, const std::string& code) {
    // Long enough to reach past the code, which takes 180 to 183. The reader keeps the whole line
    // as the item's raw text, hence the 200 checked in the test.
    std::string line(200, ' ');
    line.replace(0, 1, "1");
    line.replace(29, 2, kind);
    line.replace(38, reference.size(), reference);
    // Dollars, cents and code replace fixed widths of 8, 2 and 4, so the arguments must have just
    // those lengths. A shorter one would pull the rest of the line to the left. The reference may
    // vary, as its own size is replaced.
    line.replace(147, 8, dollars);
    line.replace(155, 2, cents);
    line.replace(180, 4, code);
    return line;
}

// Lines that start with 0 carry the creation number and date, those with 1 the payments. The file
// has a 0 line before and after its payments with different values, so the test also settles which
// of the two counts.
TEST(Std152ReturnFile, ReadsLinesCodesAndSigns) {
    TempFolder folder;
    std::string first(60, ' '), last(60, ' ');
    first.replace(0, 1, "0");
    first.replace(15, 4, "0001");
    first.replace(25, 8, "20240301");
    last.replace(0, 1, "0");
    last.replace(15, 4, "0007");
    last.replace(25, 8, "20240315");
    // Five payment lines go in and four items are expected: the C1 line of A:5 is passed over, as
    // is the short line at the end.
    std::string file = first + "\r\n" + reportLine("D0", "A:1", "00000010", "00", "    ") + "\r\n" +
                       reportLine("C0", "A:2", "00000005", "25", "U901") + "\r\n" +
                       reportLine("D0", "A:3", "00000001", "50", "R912") + "\r\n" +
                       reportLine("D0", "A:4", "00000002", "00", "X999") + "\r\n" +
                       reportLine("C1", "A:5", "00000003", "00", "    ") + "\r\n" + last + "\r\n" +
                       "short\r\n";
    folder.write("RPT09123.TXT", file);
    CStd152Writer writer;
    EXPECT_TRUE(writer.IsOwnFormat("RPT09123.TXT", folder.file("RPT09123.TXT").c_str()));
    ASSERT_EQ(writer.ReadReturnFile(folder.file("RPT09123.TXT").c_str()), 1);
    // The later 0 line wins: 0007 and 20240315 replace the 0001 and 20240301 read first.
    EXPECT_EQ(writer.ReturnCreationNumber(), "0007");
    EXPECT_EQ(writer.ReturnDate(), "20240315");
    struct Expected {
        const char* reference;
        const char* code;
        double amount;
        int approved;
        const char* text;
    };
    // D0 amounts are positive and C0 amounts negative, so dollars 00000005 with cents 25 read as
    // -5.25. A blank code is the approved one; a code without a known text, such as X999, counts
    // as rejected.
    const Expected expected[] = {{"A:1", "    ", 10.00, 1, "Valid - Unknown"},
                                 {"A:2", "U901", -5.25, 0, "Returned - NSF"},
                                 {"A:3", "R912", 1.50, 0, "Rejected - Invalid Account"},
                                 {"A:4", "X999", 2.00, 0, "Unknown"}};
    ASSERT_EQ(writer.ReturnItems().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const BankReturnItem& item = writer.ReturnItems()[i];
        EXPECT_EQ(item.reference, expected[i].reference);
        EXPECT_EQ(item.code, expected[i].code);
        EXPECT_DOUBLE_EQ(item.amount, expected[i].amount) << item.reference;
        EXPECT_EQ(item.approved, expected[i].approved) << item.reference;
        EXPECT_STREQ(writer.ReturnCodeText(item.code.c_str()), expected[i].text) << item.reference;
        EXPECT_EQ(item.raw.size(), 200u);
    }
    EXPECT_EQ(writer.ItemsApproved(), 1);
    EXPECT_EQ(writer.ItemsRejected(), 3);
    // This writer also has a text for A14, a code of the other format's files. The two differ for
    // unknown codes: Unknown here, Unknown Reason there.
    EXPECT_STREQ(writer.ReturnCodeText("A14"), "Cardholder not on File");
    EXPECT_STREQ(writer.ReturnCodeText("P919"), "Re-Presented - Not in accordance with Agreement");
    EXPECT_STREQ(writer.ReturnCodeText("T990"), "T Level - Call RBC - Institution in Default");

    // A payment line cut short reads what is missing as blanks.
    folder.write("RPT09cut", reportLine("D0", "A:9", "00000004", "00", "    ").substr(0, 150) + "\n");
    ASSERT_EQ(writer.ReadReturnFile(folder.file("RPT09cut").c_str()), 1);
    ASSERT_EQ(writer.ItemsRead(), 1);
    EXPECT_EQ(writer.ReturnItems()[0].code, "    ");
    // Cut at 150, the line keeps three digits of the dollars at 147, which are 000. The 4 and the
    // cents are gone, so the amount reads as zero.
    EXPECT_DOUBLE_EQ(writer.ReturnItems()[0].amount, 0.0);
}

// The opposite of the CPA test: the file and its text stay the same and the name decides. Its last
// path part must begin with RPT09, in capitals.
TEST(Std152ReturnFile, OwnFormatByName) {
    TempFolder folder;
    folder.write("x", "anything\n");
    CStd152Writer writer;
    struct Case {
        const char* name;
        bool own;
    };
    const Case cases[] = {{"RPT09", true},       {"RPT0912345.TXT", true}, {"/srv/AAPA/RPT09.1", true},
                          {"RPT08123", false},   {"rpt09123", false},      {"XRPT09", false},
                          {"RET.001", false}};
    // The name and the path are separate arguments, so a name such as /srv/AAPA/RPT09.1 can be
    // tried although no such file exists.
    for (const Case& c : cases)
        EXPECT_EQ(writer.IsOwnFormat(c.name, folder.file("x").c_str()), c.own) << c.name;
}

// The report has a section of rejections and then one of approvals, each in file order: the
// rejected second and third payments are printed before the first and fourth. Without a callback
// the reference itself is printed in the first column.
TEST(BankReturnReport, RejectionsThenApprovals) {
    TempFolder folder;
    std::string file = cpaHeader() + "\r\n" +
                       cpaRecord('C', {cpaSegment(123456, "A01", "E:1"), cpaSegment(5000, "A14", "E:2"),
                                       cpaSegment(99999999, "A60", "E:3"), cpaSegment(7, "A04", "E:4")}) +
                       "\r\n";
    folder.write("RET.001", file);
    CCpa005Writer writer;
    ASSERT_EQ(writer.ReadReturnFile(folder.file("RET.001").c_str()), 1);
    // Both sections repeat this heading, so that each can stand on its own page: a section ends
    // with \r\f.
    const std::string heading = "Reference                                   Amount  Code  Explanation\n" +
                                std::string(100, '-') + "\n";
    // Amounts are right-aligned in ten characters, which 99999999 cents fill exactly as
    // 999,999.99. Approved lines end after the code, with no explanation.
    const std::string plain = "Rejections\n" + heading +
                              "E:2                                          50.00   A14  Cardholder not on File\n"
                              "E:3                                     999,999.99   A60  Declined, Call Auth Center\n"
                              "\r\f"
                              "Approvals\n" +
                              heading +
                              "E:1                                       1,234.56   A01\n"
                              "E:4                                           0.07   A04\n"
                              "\r\f";
    ASSERT_TRUE(writer.WriteReturnReport(folder.file("report").c_str()));
    EXPECT_EQ(folder.read("report"), plain);

    // The callback's text takes the place of the reference and is cut at the 40 characters of its
    // column, so the long name ends in CH and the amounts stay aligned.
    const std::string mapped = "Rejections\n" + heading +
                               "SMITH JOHN - A NAME LONGER THAN FORTY CH     50.00   A14  Cardholder not on File\n"
                               "Payee E:3                               999,999.99   A60  Declined, Call Auth Center\n"
                               "\r\f"
                               "Approvals\n" +
                               heading +
                               "Payee E:1                                 1,234.56   A01\n"
                               "Payee E:4                                     0.07   A04\n"
                               "\r\f";
    ASSERT_TRUE(writer.WriteReturnReport(folder.file("report").c_str(), [](const std::string& reference) {
        return reference == "E:2" ? std::string("SMITH JOHN - A NAME LONGER THAN FORTY CHARACTERS")
                                  : "Payee " + reference;
    }));
    EXPECT_EQ(folder.read("report"), mapped);
    // The report does not create missing folders; it returns false when its file cannot be opened.
    EXPECT_FALSE(writer.WriteReturnReport(folder.file("no/folder/report").c_str()));

    // A line cut inside its segments: the payments lost follow, by line.
    const std::string record = cpaRecord('C', {cpaSegment(100, "A01", "E:1"), cpaSegment(200, "A01", "E:2")});
    folder.write("RET.002", cpaHeader() + "\r\n" + record.substr(0, 24 + 240 + 200) + "\r\n" +
                                record.substr(0, 300) + "\r\n");
    ASSERT_EQ(writer.ReadReturnFile(folder.file("RET.002").c_str()), 1);
    ASSERT_TRUE(writer.WriteReturnReport(folder.file("report").c_str(),
                                         [](const std::string& reference) { return "Payee " + reference; }));
    const std::string report = folder.read("report");
    // The + 2 steps over \r\f to the heading. The callback is applied to E:2, which survived its
    // cut, while a lost reference gets the fixed text without the Payee prefix.
    EXPECT_EQ(report.substr(report.find("\r\fNot Processed\n") + 2),
              "Not Processed\nReference                                 Line\n" + std::string(100, '-') +
                  "\nPayee E:2                                    2  cut short, not processed\n"
                  "(reference cut off)                          3  cut short, not processed\n\r\f");
}

} // namespace
