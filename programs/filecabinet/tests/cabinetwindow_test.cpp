// The documents window as the menu starts it on a fixture client (payroll-alone), driven through
// the message seam.
#include "filecabinetdlg.h"

#include "combobox.h"
#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "text.h"

#include <QImage>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The tm fields count years from 1900 and months from 0, so 10 February 2026 is 126, 1, 10. A
// tm_isdst of -1 lets mktime find out about summer time, and noon keeps the date right even if the
// hour shifts by one.
time_t noonOf(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A client of 42 employees with five stubs and one T4 slip, seen from a fixed day. Tests make
// their window after SetUp, since the files, environment and clock must be in place by then.
class CabinetWindow : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // The pictures below are saved under relative names, so the directory has to change first.
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(name, "BMP");
        fs::create_directories(pay.path());
        PayrollFixtureOptions options;
        options.employees = 42;
        payrollFixture_createClient(pay.path(), "01", options);
        // The master file is opened here just to change three records, and is closed again before
        // a test makes its window.
        INTISAM(12, 12, 4);
        MKN_SETUP(pay.dir().c_str(), "01");
        paymast_openOrCreate();
        // Employees 42 and 1 get an address while 2 is given none, so the tests have both kinds of
        // row.
        setMaster("00042", 115, "jane@example.com");
        setMaster("00001", 115, "alice@example.com");
        // With a termination date employee 3 drops out of the employee list, and the stub written
        // below is not listed either.
        setMaster("00003", EMP_TERM_DATE, "0101C6");
        paymast_close();
        CLISAM();
        db_forgetSetUp();
        for (const char* f : {"PAYSTUBS.01/00042/20260115-1234.pdf", "PAYSTUBS.01/00042/20260205-1240.pdf",
                              "PAYSTUBS.01/00001/20260115-1230.pdf", "PAYSTUBS.01/00002/20260115-1231.pdf",
                              "PAYSTUBS.01/00003/20260115-1232.pdf", "PAYT4s.01/00042/2025.pdf"}) {
            fs::create_directories((pay.path() / f).parent_path());
            pay.write(f, "%PDF-1.4\n");
        }
        // With this day fixed, "Current Month" is February 2026 and "Last Month" January, whenever
        // the test runs. The stub of 5 February falls in the first, those of 15 January in the
        // second.
        date_setNow(noonOf(2026, 2, 10));
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", pay.dir().c_str(), 1);
        setenv("QORUSERID", "7", 1);
    }
    // Clock, session, environment and working directory are shared by the whole process, so each
    // is put back for the next test. This runs before the fixture's folders are destroyed.
    void TearDown() override {
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        date_setNow(0);
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSERID"})
            unsetenv(name);
        fs::current_path(old);
    }
    // Changes one field of one employee: find the record by key, unpack it, overwrite the field,
    // save. An address of 0 means the key was not found; the ASSERT then leaves this helper, not
    // SetUp, but the test is still marked as failed.
    static void setMaster(const char* employee, int field, const char* text) {
        paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee);
        ASSERT_NE(paymast_record().address, 0) << employee;
        paymast_unpackFields(1);
        text_copyBounded(paymast_field(field), text, 128);
        paymast_saveRecord(0);
    }
    // Joins the cells of a row with bars, leaving out column 0. An empty cell still gets its bar,
    // so Brown without an address reads "2 Brown, Bob|15-Jan-26||1231".
    static std::vector<std::string> rows(CPayrollDocumentsDlg& w) {
        std::vector<std::string> out;
        for (int r = 0; r < w.list()->GetRowCount(); ++r) {
            std::string row;
            for (int c = 1; c < w.list()->GetColumnCount(); ++c)
                row += (c > 1 ? "|" : "") + w.list()->GetItemText(r, c);
            out.push_back(row);
        }
        return out;
    }
    // Clears the old selection first, so the given rows are the whole selection; an empty list
    // leaves nothing selected.
    static void select(CPayrollDocumentsDlg& w, const std::vector<int>& rowsToSelect) {
        for (int r = 0; r < w.list()->GetRowCount(); ++r)
            w.list()->SetRowState(r, RPT_DESELECT);
        for (int r : rowsToSelect)
            w.list()->SetRowState(r, RPT_SELECT);
    }
    TempFolder tmp, pay;
    ScriptedMessages messages;
    fs::path old;
};

TEST_F(CabinetWindow, ListsDocumentsByPeriod) {
    CPayrollDocumentsDlg w;
    // <All> and the employees still employed.
    EXPECT_EQ(w.employeeCombo()->count(), 1 + 41);
    EXPECT_EQ(w.employeeCombo()->itemDisplayText(0), "<All>");
    EXPECT_EQ(w.employeeCombo()->itemDisplayText(1), "1     - Adams, Alice");
    // More entries may follow, but five must exist before the loop reads them.
    ASSERT_GE(w.periodCombo()->count(), 5);
    const std::vector<std::string> periods = {"<All>", "Current Month", "Last Month", "Current Year", "Last Year"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.periodCombo()->itemDisplayText(i), periods[static_cast<size_t>(i)]);
    EXPECT_EQ(w.periodCombo()->itemDisplayText(w.periodCombo()->currentIndex()), "Current Month");

    struct Case {
        const char* period;
        std::vector<std::string> want;
    };
    // A stub's file name gives the last parts of its row: 20260205-1240.pdf is shown as 05-Feb-26
    // and 1240. "N" is empty because no stub is dated 2025.
    const std::vector<Case> cases = {
        {"M", {"42 Jones 42, June|05-Feb-26|jane@example.com|1240"}},
        {"L",
         {"1 Adams, Alice|15-Jan-26|alice@example.com|1230", "2 Brown, Bob|15-Jan-26||1231",
          "42 Jones 42, June|15-Jan-26|jane@example.com|1234"}},
        {"N", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        w.periodCombo()->SetValue(c.period);
        // Setting the combo is followed by OnApply, which fills the list for the new choice.
        w.OnApply();
        EXPECT_EQ(rows(w), c.want);
    }
    EXPECT_EQ(w.list()->GetColumnTitle(1), "Employee");
    EXPECT_EQ(w.list()->GetColumnTitle(4), "Payment ID");

    w.employeeCombo()->SetValue("42");
    w.periodCombo()->SetValue("A");
    w.OnApply();
    // Employee 42 has one stub in January and one in February.
    EXPECT_EQ(rows(w).size(), 2u);

    w.typeCombo()->SetValue("T");
    // The type change rebuilds the periods: T4 slips go by year, beginning with 2025, the year
    // before the fixed day. Their rows also lack the payment number, so three cells are left of
    // four.
    w.OnTypeChange();
    EXPECT_EQ(w.periodCombo()->itemDisplayText(1), "2025");
    EXPECT_EQ(w.periodCombo()->itemDisplayText(2), "2024");
    w.OnApply();
    EXPECT_EQ(rows(w), std::vector<std::string>{"42 Jones 42, June|2025|jane@example.com"});
    EXPECT_TRUE(messages.texts().empty());
}

// One employee gets 501 stubs, one more than the list takes, besides those of SetUp. The list must
// stop at 500 and say so once.
TEST_F(CabinetWindow, FiveHundredRowsAndTheNotice) {
    for (int i = 0; i < 501; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "PAYSTUBS.01/00010/20260201-%04d.pdf", i);
        fs::create_directories((pay.path() / name).parent_path());
        pay.write(name, "%PDF");
    }
    CPayrollDocumentsDlg w;
    w.periodCombo()->SetValue("A");
    w.OnApply();
    EXPECT_EQ(w.list()->GetRowCount(), 500);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Only the first 500 documents are listed"});
}

TEST_F(CabinetWindow, OpenHandsTheDocumentsToTheViewer) {
    const std::string viewer = tmp.file("viewer.sh");
    tmp.write("viewer.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + tmp.file("viewer.rec") +
                               "'\n");
    ::chmod(viewer.c_str(), 0755);
    // Sends the settings to the temporary folder, so the user's own stay untouched. It must come
    // before the QSettings objects below, because a changed path does not affect existing ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp.file("conf")));
    QSettings("TessalyData", "Payroll").setValue("PdfViewer", QString::fromStdString(viewer));
    CPayrollDocumentsDlg w;
    w.periodCombo()->SetValue("A");
    w.OnApply();
    w.OnOpen();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select document to open"});
    g_session.payAlone = 0;
    g_session.sessionState |= 2; // the restricted viewer, which the setting names
    // Row 0 is the January stub of employee 1, whose number 1230 is looked for at the end.
    select(w, {0});
    w.OnOpen();
    // The slip is stored as 00042/2025.pdf but must reach the viewer as T4-42-2025.pdf, a name
    // that tells the employee as well.
    w.typeCombo()->SetValue("T");
    w.OnTypeChange();
    w.OnApply();
    select(w, {0});
    w.OnOpen();
    // The viewer is a process of its own and may write late. The loop waits up to 200 times 50 ms,
    // ten seconds, and keeps the event loop running meanwhile; it ends early once the second name
    // appears.
    for (int waited = 0; waited < 200 && tmp.read("viewer.rec").find("T4-42-2025.pdf") == std::string::npos; ++waited)
        QTest::qWait(50);
    const std::string rec = tmp.read("viewer.rec");
    EXPECT_NE(rec.find("20260115-1230.pdf"), std::string::npos) << rec;
    EXPECT_NE(rec.find("T4-42-2025.pdf"), std::string::npos) << rec;
    QSettings("TessalyData", "Payroll").remove("PdfViewer");
}

// The option box and the sending are replaced by lambdas, so the test sees which mails would go
// out without a dialog or a server. The steps build on each other: later ones use the same window
// and its list.
TEST_F(CabinetWindow, EmailMessagesAndOptions) {
    CPayrollDocumentsDlg w;
    EmailOptionState seen;
    bool asked = false;
    std::vector<CabinetMail> sent;
    w.setOptionChooser([&](const EmailOptionState& s) {
        seen = s;
        asked = true;
        // Answers like a user who accepts what is offered: documents are combined if the box is
        // both enabled and checked.
        return CPayrollDocumentsDlg::EmailChoice{true, s.combineChecked && s.combineEnabled, false};
    });
    w.setSender([&](const CabinetMail& m, bool) {
        sent.push_back(m);
        return true;
    });
    g_session.payAlone = 0; // through the server
    g_session.email = "pay@example.com";
    w.periodCombo()->SetValue("A");
    w.OnApply();
    // Rows: 1 Adams (alice), 2 Brown (no address), 42 Public Jan, 42 Public Feb.
    ASSERT_EQ(w.list()->GetRowCount(), 4);
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::vector<std::string> messages;
        int mails, attachments;
        const char* recipient;
    };
    // Rows 2 and 3 belong to one employee and become one mail with two attachments; rows 0 and 2
    // become two mails with one each. In the second case row 0 has an address, yet the missing one
    // of row 1 stops both.
    const std::vector<Case> cases = {
        {"none selected", {}, {"Please select one or more documents to email"}, 0, 0, ""},
        {"a missing address", {0, 1}, {"One of more of the selected employees does not have an email address"}, 0, 0, ""},
        {"one document", {0}, {}, 1, 1, "alice@example.com"},
        {"two of one employee", {2, 3}, {}, 1, 2, "jane@example.com"},
        {"two of two", {0, 2}, {}, 2, 1, "alice@example.com"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders outlive a case, so they are emptied before the next is counted.
        messages.clear();
        sent.clear();
        asked = false;
        select(w, c.rows);
        w.OnEmailDocuments();
        EXPECT_EQ(messages.texts(), c.messages);
        ASSERT_EQ(static_cast<int>(sent.size()), c.mails);
        if (c.mails) {
            EXPECT_EQ(sent[0].recipient, c.recipient);
            EXPECT_EQ(static_cast<int>(sent[0].attachments.size()), c.attachments);
            EXPECT_EQ(sent[0].subject, "Payment Slip Attached");
            EXPECT_EQ(sent[0].sender, "pay@example.com");
            EXPECT_NE(sent[0].body.find("Dear "), std::string::npos);
        }
    }
    select(w, {0, 2});
    w.OnEmailDocuments();
    // With two different employees there is nothing to combine, so the option is off and its text
    // names the condition.
    EXPECT_FALSE(seen.combineEnabled);
    EXPECT_NE(seen.combineText.find("one Employee"), std::string::npos);

    // A bad address of the employee: nothing is sent.
    sent.clear();
    messages.clear();
    w.setOptionChooser([&](const EmailOptionState& s) {
        return CPayrollDocumentsDlg::EmailChoice{true, s.combineChecked, false};
    });
    // A line break in an address would start a further header line in the mail. The address is
    // changed in the window's own list, after OnApply has filled it, so the check at sending time
    // has to catch it.
    const_cast<CabinetDocument&>(w.documents()[0]).email = "alice@example.com\nBcc: x@y";
    select(w, {0});
    w.OnEmailDocuments();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Email address of Adams, Alice is not valid"});
    EXPECT_TRUE(sent.empty());

    // Payroll-alone without a mail program: the question, asked once; No ends the action.
    g_session.payAlone = 1;
    const char* path = std::getenv("PATH");
    // Copied before PATH is changed, as the pointer from getenv may not survive setenv.
    const std::string oldPath = path ? path : "";
    // PATH now holds just the test folder, where no mail program is found.
    setenv("PATH", tmp.dir().c_str(), 1);
    messages.clear();
    messages.answer(AnswerNo);
    // Row 2 still has a good address, unlike row 0 after the step above, so the question is what
    // stops the mail.
    select(w, {2});
    w.OnEmailDocuments();
    // Put back before the ASSERT, which would leave the function on failure and keep the short
    // PATH for later tests.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0].rfind("To send email a local email program must be installed.", 0), 0u);
    EXPECT_TRUE(sent.empty());
}

} // namespace
