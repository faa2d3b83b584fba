// The three deposit reports against golden texts, their pages, and the History's order.

#include "banklinkfiles.h"
#include "banklinkfixture.h"
#include "depositbatch.h"
#include "depositreport.h"
#include "depositsubmission.h"
#include "numtext.h"
#include "scriptedmessages.h"
#include "session.h"
#include "text.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace banklinktest;

namespace {

// A fixed date in the heading keeps the golden texts independent of the clock.
const DepositReportHeading kHeading{"Sample Payroll Co.", "01", "15-Jan-26"};

// Brings up environment, session and files in the order they depend on each other. The outcome is
// kept in a member because ASSERT cannot be used in a constructor; each test checks it first.
struct Started {
    explicit Started(BankLinkClient& client) {
        client.environment(Road::Suite);
        session_start("PAY", nullptr, 0);
        opened = files.Open();
    }
    CBankLinkFiles files;
    bool opened = false;
};

// Ignores the proposed name and gives the same path for each submission, so a second one goes to
// the same user file. The path is captured by value and does not depend on the client afterwards.
CDepositSubmission::PathChooser to(const BankLinkClient& c) {
    const std::string path = (c.exportFolder / "user.adep").string();
    return [path](const std::string&) { return path; };
}

// A batch record of the employee with the next deposit number, unsubmitted.
void appendFor(const char* employee, double amount) {
    // This is the batch's shared current record, and payadepb_append takes its contents from
    // there. Resetting it first keeps fields of an earlier record out of the new one.
    DepositBatchRecord& r = payadepb_current();
    r = DepositBatchRecord{};
    text_copyBounded(r.employee, employee, sizeof r.employee);
    text_copyBounded(r.payDate, "0115C6", sizeof r.payDate);
    text_copyBounded(r.submissionDate, "000000", sizeof r.submissionDate);
    // Uses the next number and moves the counter on: after the fixture's deposits 1 to 3, the
    // first call gets 4.
    r.depositNumber = static_cast<int>(payadepb_nextNumber()++);
    r.amount = amount;
    ASSERT_TRUE(payadepb_append());
}

// Moves on by one character after each hit, so overlapping matches count as well.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

// Generating first and then appending unsubmitted copies gives six records, three submitted and
// three not, so the reports have both kinds to choose from.
TEST(BankLinkReports, TheThreeReportsAgainstGoldenTexts) {
    BankLinkClient client;
    ScriptedMessages messages;
    Started s(client);
    ASSERT_TRUE(s.opened);
    ASSERT_TRUE(CDepositSubmission(s.files).Generate("0115C6", 1, to(client)));
    // The same three again from another run, not submitted.
    for (int n = 1; n <= 3; ++n) {
        // Loads a submitted record, resets its submission fields and appends it under a new
        // deposit number. The original slot stays as it was.
        ASSERT_TRUE(payadepb_record(n, false));
        DepositBatchRecord& r = payadepb_current();
        text_copyBounded(r.submissionDate, "000000", sizeof r.submissionDate);
        r.submissionNumber = 0;
        r.depositNumber = static_cast<int>(payadepb_nextNumber()++);
        ASSERT_TRUE(payadepb_append());
    }
    struct Case {
        int kind;
        const char* golden;
    };
    for (const Case& c : {Case{DepositReportBatch, "report-batch.txt"}, Case{DepositReportUnsubmitted, "report-unsubmitted.txt"},
                          Case{DepositReportHistory, "report-history.txt"}}) {
        const std::string expected = readFile(std::string(BANKLINK_GOLDEN) + "/" + c.golden);
        // A missing golden file reads as empty; stopping here names it instead of showing a long
        // text difference.
        ASSERT_FALSE(expected.empty()) << c.golden;
        EXPECT_EQ(depositReport_text(c.kind, kHeading, depositReport_lines(c.kind)), expected) << c.golden;
    }
}

// Records are made in an order that differs from the expected one at each level of the sort. The
// employees 00003, 00001, 00001 get deposits 4, 5 and 6, yet 5 and 6 must come before 4, and the
// date submitted last comes first.
TEST(BankLinkReports, HistoryIsInSubmissionDateEmployeeAndDepositOrder) {
    BankLinkClient client;
    ScriptedMessages messages;
    Started s(client);
    ASSERT_TRUE(s.opened);
    // The later date first, and employees out of order.
    ASSERT_TRUE(CDepositSubmission(s.files).Generate("0116C6", 1, to(client)));
    appendFor("00003", 30.0);
    appendFor("00001", 10.0);
    appendFor("00001", 11.0);
    ASSERT_TRUE(CDepositSubmission(s.files).Generate("0115C6", 1, to(client)));
    std::vector<std::string> order;
    for (const DepositReportLine& l : depositReport_lines(DepositReportHistory))
        order.push_back(l.submissionDate + " " + l.employee + " " + std::to_string(l.depositNumber));
    EXPECT_EQ(order, (std::vector<std::string>{"0115C6 00001 5", "0115C6 00001 6", "0115C6 00003 4", "0116C6 00001 1",
                                               "0116C6 00002 2", "0116C6 00003 3"}));
}

// The first page takes 48 entries and each later one 49: 97 entries still fit on two pages, and
// the 98th opens a third.
TEST(BankLinkReports, PagesHold48LinesThen49AndTheSummaryNeverOpensOne) {
    struct Case {
        int lines;
        int pages;
    };
    for (const Case& c : {Case{48, 1}, Case{49, 2}, Case{97, 2}, Case{98, 3}}) {
        std::vector<DepositReportLine> lines;
        for (int i = 1; i <= c.lines; ++i)
            lines.push_back({"00001", "Adams, Alice", "0115C6", "0115C6", i, 1.0, 1});
        const std::string text = depositReport_text(DepositReportBatch, kHeading, lines);
        // Page breaks inside the report are a carriage return and form feed. The closing form feed
        // follows a newline, so it is not counted, and n pages give n - 1 breaks.
        EXPECT_EQ(count(text, "\r\f"), c.pages - 1) << c.lines;
        EXPECT_EQ(count(text, "PAGE"), c.pages) << c.lines;
        // Page 2 opens with the entry that overflowed page 1, then 48 more.
        if (c.pages >= 2) {
            const size_t second = text.find("PAGE      2");
            ASSERT_NE(second, std::string::npos);
            // Steps past the heading's rule to the first entry of page 2, where the seven places
            // from column 57 hold the deposit number.
            const std::string afterHeading = text.substr(text.find("#\n---", second) + 79);
            EXPECT_EQ(afterHeading.substr(57, 7), "     49") << c.lines;
        }
        if (c.pages == 3) {
            // Pages 1 and 2 hold 48 + 49 = 97 entries, so entry 98 must be on the third.
            const std::string third = text.substr(text.find("PAGE      3"));
            EXPECT_NE(third.find("     98   "), std::string::npos);
        }
        EXPECT_EQ(text.substr(text.size() - 2), "\n\f");
        // Each entry is worth 1.00, so the total equals the count: 98 entries give 98.00.
        EXPECT_NE(text.find(num_printf("Entries : %9d\nTotal   : %9.2f\n", c.lines, c.lines * 1.0)), std::string::npos);
    }
}
