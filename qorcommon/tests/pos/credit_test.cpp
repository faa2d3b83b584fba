/*
 * Tests the credit check of a customer in two layers: CCreditCheck with its status, amounts and
 * summary text, and the exported _check_credit, which may also show the status window and take an
 * override password. SetUp sets today to 15 March 2026 and writes the terms file. addCustomers
 * then puts customers and their open items on disk and ends its ISAM kit before a check starts one
 * of its own. The window holds up its caller, so what is to be done in it is queued with onWindow
 * beforehand.
 */
#include "creditcheck.h"
#include "creditstatusdlg.h"
#include "ctreedb.h"
#include "datetext.h"
#include "input.h"
#include "isam.h"
#include "numtext.h"
#include "otherlayouts.h"
#include "payrollfixture.h"
#include "postest.h"
#include "qorcommon.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Noon keeps the date clear of clock changes around midnight, and -1 leaves daylight saving to
// mktime. std::tm counts years from 1900 and months from 0, so March 2026 becomes 126 and 2.
time_t localNoon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

struct Customer {
    const char* number;
    // In whole units, unlike the balance in cents: a limit of 500 with a balance of 60000 leaves
    // -100. The letter H in place of a number puts the customer on hold.
    const char* limit;
    const char* balanceCents;
    const char* creditStatus;
    struct Item {
        const char* due;
        const char* invoiceCents;
        // Signed: a credit of -5000 settles an invoice of 5000, and the item no longer counts as
        // overdue.
        const char* creditCents = "";
    };
    std::vector<Item> items;
};

class CreditCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        date_setNow(localNoon(2026, 3, 15));
        otherFixture_createClient(folder_.path(), "01");
        std::string terms;
        for (int n = 1; n <= 14; ++n)
            terms += "header " + std::to_string(n) + "\n";
        for (const char* text : {"Due on receipt", "Net 30 days", "Net 60 days"})
            terms += std::string("a\r\nb\r\nc\r\n") + text + "\r\n";
        folder_.write("arname.01", terms);
    }
    void TearDown() override { date_setNow(0); }

    void addCustomers(const std::vector<Customer>& list) {
        INTISAM(12, 12, 4);
        AddTable customers(200, "armast", kArMastRecord), extras(210, "arextra", kArExtraRecord),
            items(220, "arov", kArOvRecord);
        for (AddTable* t : {&customers, &extras, &items})
            ASSERT_TRUE(t->OpenFiles(folder_.dir().c_str(), "01"));
        // Counts on across the customers of one call, so that no invoice number repeats; the first
        // item is I101.
        int invoice = 100;
        for (const Customer& c : list) {
            customers.add({{1, "Customer " + std::string(c.number)},
                           {14, "2"},
                           {15, c.limit},
                           {18, c.balanceCents},
                           {21, "0301C6"},
                           {22, c.number}});
            extras.add({{1, c.number}, {2, c.creditStatus}, {41, c.number}, {42, c.number}});
            for (const Customer::Item& i : c.items)
                items.add({{1, "I" + std::to_string(++invoice)},
                           {2, "0201C6"},
                           {3, i.due},
                           {4, i.invoiceCents},
                           {7, i.creditCents},
                           {14, c.number}});
        }
        for (AddTable* t : {&customers, &extras, &items})
            t->CloseFiles();
        CLISAM();
    }

    // Acts on the credit status window once it is shown.
    static void onWindow(std::function<void(CCreditStatusDlg*)> step) {
        // The zero timer fires once an event loop runs, which is the window's own loop. By then
        // onWindow has returned, so the lambda holds a copy of step.
        QTimer::singleShot(0, [step] {
            auto* dialog = qobject_cast<CCreditStatusDlg*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no Customer Credit Status window";
                return;
            }
            step(dialog);
        });
    }

    TempFolder folder_;
    ScriptedMessages messages_;
};

TEST_F(CreditCheckTest, StatusAvailableCreditAndSummaryOfEachCase) {
    // Dates are month, day and a code for the year: 0314C6 is 14 March 2026, the day before the
    // date set in SetUp, and 0315C6 is that day itself.
    addCustomers({
        {"00011", "0", "10000", "", {{"0301C6", "5000"}}},
        {"00012", "500", "60000", "", {}},
        {"00013", "1000", "35000", "", {{"0314C6", "2500"}, {"0315C6", "10000"}}},
        {"00014", "H", "0", "", {}},
        {"00015", "1000", "0", "N", {}},
        {"00016", "1000", "20000", "H", {{"0301C6", "2000"}}},
        {"00017", "500", "60000", "0", {{"0310C6", "1500"}}},
        {"00018", "1000", "30000", "", {{"0301C6", "5000", "-5000"}}},
    });
    struct Case {
        const char* name;
        const char* customer;
        int status;
        double available;
        double overdue;
        // Whether the open items were looked at, seen from the overdue line in the summary.
        // Without that the overdue amount stays 0: customer 00016 has 20.00 past due, but the
        // credit hold decides first.
        bool scanned;
        const char* heading;
    };
    // Going over the limit outranks being overdue: 00017 owes 600 against 500 and has 15.00 past
    // due, and gets 3, not 2. For 00013, 1000 - 350 leaves 650, and only the 25.00 due on the 14th
    // counts.
    const Case cases[] = {
        {"no credit limit", "00011", 0, 0, 0, false, ""},
        {"over the limit", "00012", 3, -100, 0, true, "* Credit Limit Exceeded *\n\n"},
        {"due yesterday counts, due today not", "00013", 2, 650, 25, true, "* Account is Overdue *\n\n"},
        {"limit text H", "00014", 1, 0, 0, false, "* Customer on Credit Hold *\n\n"},
        {"no credit", "00015", 4, 1000, 0, false, "* No Credit Allowed *\n\n"},
        {"credit hold", "00016", 1, 800, 0, false, "* Customer on Credit Hold *\n\n"},
        {"overdue and over the limit", "00017", 3, -100, 15, true, "* Credit Limit Exceeded *\n\n"},
        {"paid item", "00018", 0, 700, 0, true, ""},
        {"unknown customer", "00099", 4, 0, 0, false, "* No Credit Allowed *\n\n"},
    };
    for (const Case& c : cases) {
        messages_.clear();
        CCreditCheck check;
        EXPECT_EQ(check.Run(folder_.dir().c_str(), "01", c.customer), c.status) << c.name;
        EXPECT_DOUBLE_EQ(check.availableCredit(), c.available) << c.name;
        EXPECT_DOUBLE_EQ(check.overdue(), c.overdue) << c.name;
        const std::string summary = check.Summary();
        // rfind from position 0 can match only at the very start, so this asks whether the summary
        // begins with the heading.
        EXPECT_EQ(summary.rfind(c.heading, 0), 0u) << c.name << "\n" << summary;
        EXPECT_EQ(summary.find("Overdue Amount   : ") != std::string::npos, c.scanned) << c.name;
        EXPECT_EQ(messages_.texts(), std::string(c.customer) == "00099"
                                         ? std::vector<std::string>{"Error finding customer"}
                                         : std::vector<std::string>{})
            << c.name;
    }
    CCreditCheck check;
    check.Run(folder_.dir().c_str(), "01", "00012");
    EXPECT_EQ(check.Summary(),
              std::string("* Credit Limit Exceeded *\n\n") + "Account Balance  :        600.00\n" +
                  "Overdue Amount   : " + num_formatPicture("##,###,###.##", 0) + "\n" +
                  "Credit Limit     :        500.00\n" + "Last Payment     :     01-Mar-26\n" +
                  "Customer Terms   :   Net 30 days\n");
    EXPECT_EQ(isam_error(), -1) << "the check ends the kit it started";
}

TEST_F(CreditCheckTest, TheExportShowsTheWindowAndTakesTheOverride) {
    addCustomers({{"00021", "1000", "20000", "H", {}}, {"00022", "0", "0", "", {}}});
    struct Step {
        const char* typed;
        const char* message; // shown before the window stays open
    };
    struct Case {
        const char* name;
        const char* password;
        std::vector<Step> steps;
        int status;
    };
    // A wrong password gives a message and keeps the window open; an empty one closes it and
    // leaves the hold, status 1. "sup3r" differs from the password only in its first letter's case
    // and is refused.
    const Case cases[] = {
        {"right password", "Sup3r", {{"Sup3r", nullptr}}, 4},
        {"wrong then empty", "Sup3r", {{"sup3r", "Invalid Password"}, {"", nullptr}}, 1},
        {"empty edit", "Sup3r", {{"", nullptr}}, 1},
        {"no override password", "", {{"", nullptr}}, 1},
    };
    for (const Case& c : cases) {
        messages_.clear();
        bool offered = false;
        // Capturing by reference is enough, because the step runs inside the _check_credit call
        // below, while c and offered still exist.
        onWindow([&c, &offered, this](CCreditStatusDlg* dialog) {
            offered = !dialog->overrideInput()->isHidden() && !dialog->overrideLabel()->isHidden();
            EXPECT_TRUE(dialog->summary()->text().startsWith("* Customer on Credit Hold *\n\n")) << c.name;
            for (const Step& s : c.steps) {
                dialog->overrideInput()->setText(s.typed);
                dialog->accept();
                if (s.message) {
                    EXPECT_TRUE(dialog->isVisible()) << c.name;
                    ASSERT_EQ(messages_.shown().size(), 1u) << c.name;
                    EXPECT_EQ(messages_.shown()[0].text, s.message);
                    EXPECT_EQ(messages_.shown()[0].caption, "Invalid");
                }
            }
        });
        // A value none of these cases gives, so the 800 below (1000 less 200.00) proves that the
        // call filled it in, even for a customer on hold.
        double available = -1;
        EXPECT_EQ(_check_credit(folder_.dir().c_str(), "01", "00021", &available, c.password), c.status)
            << c.name;
        EXPECT_DOUBLE_EQ(available, 800) << c.name;
        EXPECT_EQ(offered, *c.password != '\0') << c.name;
    }
    // Credit allowed: no window, and available credit 0 without a limit.
    double available = -1;
    // No step is queued for this call or for the one after it, so neither may open the window and
    // wait there.
    EXPECT_EQ(_check_credit(folder_.dir().c_str(), "01", "00022", &available, "Sup3r"), 0);
    EXPECT_DOUBLE_EQ(available, 0);
    // An unknown customer is told, and gets no credit.
    messages_.clear();
    EXPECT_EQ(_check_credit(folder_.dir().c_str(), "01", "00099", &available, ""), 4);
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"Error finding customer"});
}

} // namespace
