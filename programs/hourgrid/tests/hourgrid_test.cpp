/*
 * Drives a CTimeSheetsDlg over the payroll files of a test folder and checks what the window shows
 * as well as the records, audit lines and messages it leaves. The usual path is start(),
 * OpenEmployee, some lines added or deleted, then OnEndSwitch, which stores the open entry; file
 * contents are compared after that. The fixture's messages object records the message boxes and
 * supplies their answers, while callbacks take the place of the Auto Processing form and the
 * report window. One test crashes the work at successive writes, and another runs the built
 * program next to the test.
 */
#include "autoprocessdlg.h"
#include "balloon.h"
#include "combobox.h"
#include "datapath.h"
#include "employeelistctrl.h"
#include "hourgridfixture.h"
#include "input.h"
#include "isam.h"
#include "killtest.h"
#include "numtext.h"
#include "paytp.h"
#include "reportctrl.h"
#include "timesheetentry.h"
#include "timesheetreportdlg.h"
#include "timesheetsdlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the child
// inherits the variables set here.
extern char** environ;

using namespace hourgridtest;

namespace {

// Copies with memcpy because a field need not be aligned for T inside the string's buffer. The
// bounds are not checked: offset plus sizeof(T) must lie within bytes.
template <typename T> T at(const std::string& bytes, size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// The transaction file starts with its entry count as text, so "2\n..." gives "2". Without a
// newline the whole string comes back.
std::string countLine(const std::string& bytes) {
    return bytes.substr(0, bytes.find('\n'));
}

// Holds the one dialog of a test and the helpers that act as its user. TearDown destroys the
// dialog while the HourgridClient base is still whole.
class Hourgrid : public ::testing::Test, public HourgridClient {
protected:
    void TearDown() override { dialog.reset(); }
    // Calls OnStartTimer by hand instead of waiting for an event loop. A second call would build
    // the new dialog before the old one is destroyed, so reset dialog first if a test needs two.
    CTimeSheetsDlg& start() {
        dialog = std::make_unique<CTimeSheetsDlg>();
        dialog->show();
        dialog->OnStartTimer();
        return *dialog;
    }
    // The user picks the pay code (or deduction) of the value.
    void choose(int value) {
        // The handler is called explicitly, so the helper does not depend on the combo reporting a
        // change made from code.
        dialog->payCodeCombo()->SetValueInt(value);
        dialog->OnPayCodeChange(true);
    }
    void chooseType(const char* type) {
        dialog->typeCombo()->SetValue(type);
        dialog->OnTypeChange();
    }
    // A null hours or rate leaves the field as the choice of code filled it, which is how the
    // default rates get into a line. The code has to be chosen first, since that choice fills in
    // the defaults.
    void addLine(int code, const char* hours, const char* rate) {
        choose(code);
        if (hours)
            dialog->hoursInput()->SetValue(hours);
        if (rate)
            dialog->rateInput()->SetValue(rate);
        dialog->OnAdd();
    }
    std::vector<std::string> row(CReportCtrl* list, int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            cells.push_back(list->GetItemText(r, c));
        return cells;
    }
    // Closing also removes emptied entries from the file. The dialog is gone afterwards, so a
    // reference obtained from start() must not be used again.
    void closeProgram() {
        dialog->CloseProgram();
        dialog.reset();
    }

    std::unique_ptr<CTimeSheetsDlg> dialog;
};

TEST_F(Hourgrid, StoresTheEntryByteForByte) {
    CTimeSheetsDlg& d = start();
    EXPECT_EQ(d.entryDate(), "0115C6");
    ASSERT_TRUE(d.OpenEmployee("00001"));
    choose(1);
    d.jobCombo()->SetValueInt(1);
    d.hoursInput()->SetValue("8");
    d.OnAdd();
    // The type has to change before the code is chosen: 3 then means the deduction Union Dues and
    // not pay code 3.
    chooseType("D");
    addLine(3, nullptr, "25.00");
    ASSERT_EQ(d.entryList()->GetRowCount(), 2);
    EXPECT_EQ(row(d.entryList(), 0),
              (std::vector<std::string>{"Pay Rate", "Regular", "8.00", "12.50", "General", "100.00"}));
    EXPECT_EQ(row(d.entryList(), 1),
              (std::vector<std::string>{"Deduction", "Union Dues", "", "", "", "25.00"}));
    // Only the pay line counts: 8 x 12.50 = 100.00. The deduction of 25.00 is not subtracted.
    EXPECT_EQ(d.totalText()->text().toStdString(), "Total : 100.00");
    EXPECT_TRUE(d.totalText()->isVisible());
    d.OnEndSwitch();
    EXPECT_FALSE(d.totalText()->isVisible());

    const std::string bytes = payTransactions();
    // The count line has a block of record size to itself, so the first entry begins at one record
    // size and the file needs at least two.
    ASSERT_GE(bytes.size(), 2u * kPayTransactionRecordSize);
    EXPECT_EQ(bytes.substr(0, 2), "1\n");
    const std::string r = bytes.substr(kPayTransactionRecordSize, kPayTransactionRecordSize);
    EXPECT_EQ(std::string(r.data(), 5), "00001");
    EXPECT_EQ(std::string(r.data() + 6), "0115C6");
    EXPECT_EQ(at<int32_t>(r, 20), 1);
    // Deductions share the pay code array and are stored as 100 plus their number, so deduction 3
    // becomes 103.
    EXPECT_EQ(at<int32_t>(r, 24), 103);
    // Hours lie 8 bytes apart, line one at 228 and line two at 236. A deduction keeps its amount
    // in the hours place, hence 25.0 here, and its rate at 644 stays zero.
    EXPECT_EQ(at<double>(r, 228), 8.0);
    EXPECT_EQ(at<double>(r, 236), 25.0);
    EXPECT_EQ(at<double>(r, 636), 12.5);
    EXPECT_EQ(at<double>(r, 644), 0.0);
    EXPECT_EQ(at<int32_t>(r, 1040), 1);
    EXPECT_EQ(at<int32_t>(r, 1044), 0);
    EXPECT_EQ(at<double>(r, 1240), -1.0);
    EXPECT_EQ(at<double>(r, 1248), 0.0);
    // The line count takes in payments and deductions alike, and the employee list shows the same
    // 2.
    EXPECT_EQ(at<int32_t>(r, 1256), 2);
    EXPECT_EQ(d.employeeList()->GetItemText(d.ListRowOf("00001"), CTimeSheetsDlg::kCountColumn), "2");
}

TEST_F(Hourgrid, ListsActiveEmployeesWithTheirLineCounts) {
    CTimeSheetsDlg& d = start();
    CEmployeeListCtrl* list = d.employeeList();
    // These are employees 00001 to 00005. The terminated 00009 is left out.
    ASSERT_EQ(list->GetRowCount(), 5);
    const char* names[] = {"Adams, Alice", "Brown, Bob", "Chen, Carol", "Dubois, Dana", "Evans, Eric"};
    // Only the start of the cell is compared, so whatever follows the name does not matter.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->GetItemText(i, 0).substr(0, std::strlen(names[i])), names[i]) << i;
    EXPECT_EQ(list->GetItemText(1, 1), "<font color=#A0A0A0>Salary<br>Bi-Weekly</font>");
    EXPECT_EQ(list->GetColumnTitle(CTimeSheetsDlg::kCountColumn), "C");
    EXPECT_EQ(d.employeeCombo()->count(), 5);
    EXPECT_EQ(d.employeeCombo()->itemDisplayText(0), "1     - Adams, Alice");

    // Choosing a row opens the employee; the next row stores it first.
    list->QTableView::selectRow(2);
    EXPECT_EQ(d.currentEmployee(), "00003");
    addLine(1, "40", nullptr);
    list->QTableView::selectRow(0);
    EXPECT_EQ(d.currentEmployee(), "00001");
    // The count of 1 shows that selecting row 0 stored the entry of 00003 on the way. An employee
    // without lines gets a blank cell, not a 0.
    EXPECT_EQ(list->GetItemText(2, CTimeSheetsDlg::kCountColumn), "1");
    EXPECT_EQ(list->GetItemText(0, CTimeSheetsDlg::kCountColumn), "");
    // While an employee is open the combo is locked, but the list stays usable for moving to the
    // next one.
    EXPECT_FALSE(d.employeeCombo()->isEnabled());
    EXPECT_TRUE(list->isEnabled());
}

TEST_F(Hourgrid, PayCodeDefaultsFollowTheCodeAndTheEmployee) {
    struct Case {
        const char* employee;
        int code;
        const char* rate; // empty: no rate shown
        bool hoursEnabled, rateEnabled;
        const char* hours;
    };
    const Case cases[] = {
        {"00001", 1, "12.50", true, true, ""},     // Regular Rate up to its '/'
        {"00001", 2, "18.75", true, true, ""},     // Overtime Rate
        {"00001", 3, "25.00", false, true, "1"},   // a rate record; commission takes 1 hour
        {"00001", 6, "", true, true, ""},          // no rate record: nothing from another employee
        {"00001", 4, "", true, true, ""},          // salary code, hourly employee
        {"00002", 4, "2000.00", false, true, "1"}, // salary code, salaried employee
        {"00001", 5, "", true, false, ""},         // hours only
    };
    CTimeSheetsDlg& d = start();
    for (const Case& c : cases) {
        // Another employee's rate is read last before each case.
        ASSERT_TRUE(d.OpenEmployee("00002"));
        // Code 7 makes the dialog look up a rate for 00002, so a rate left over from that lookup
        // would show up in the case that follows.
        choose(7);
        d.OnEndSwitch();
        ASSERT_TRUE(d.OpenEmployee(c.employee)) << c.employee;
        choose(c.code);
        // A blank rate field is compared as empty text and not as 0.00, which keeps "no rate"
        // apart from a rate of zero.
        const std::string shown = c.rate[0] ? num_fixed(d.rateInput()->GetValueDouble(), 2) : "";
        EXPECT_EQ(d.rateInput()->IsEmpty(0) != 0, c.rate[0] == '\0') << c.employee << " code " << c.code;
        EXPECT_EQ(shown, c.rate) << c.employee << " code " << c.code;
        EXPECT_EQ(d.hoursInput()->isEnabled(), c.hoursEnabled) << c.code;
        EXPECT_EQ(d.rateInput()->isEnabled(), c.rateEnabled) << c.code;
        // A non-empty hours text only switches this check on; the value expected is 1.0 in each
        // such case.
        if (c.hours[0]) {
            EXPECT_EQ(d.hoursInput()->GetValueDouble(), 1.0) << c.code;
        }
        // Nothing was added, so leaving the employee stores no entry and the next case starts from
        // an empty one.
        d.OnEndSwitch();
    }

    // A salaried employee opens on the salary code, and the line is 1 x the rate.
    ASSERT_TRUE(d.OpenEmployee("00002"));
    EXPECT_EQ(d.payCodeCombo()->GetValueInt(), 4);
    // Nothing is typed first: the salary code has already filled in 1 hour and the rate of
    // 2000.00.
    d.OnAdd();
    EXPECT_EQ(row(d.entryList(), 0),
              (std::vector<std::string>{"Pay Rate", "Salary", "1.00", "2000.00", "", "2000.00"}));
    // An hours-only line needs only Hours and adds nothing to the total.
    addLine(5, "8", nullptr);
    ASSERT_EQ(d.entryList()->GetRowCount(), 2);
    EXPECT_EQ(row(d.entryList(), 1),
              (std::vector<std::string>{"Pay Rate", "Stat Hours", "8.00", "0.00", "", "0.00"}));
    EXPECT_EQ(d.totalText()->text().toStdString(), "Total : 2000.00");
}

TEST_F(Hourgrid, AddChecksItsInputsAndStopsAtFortyNineLines) {
    CTimeSheetsDlg& d = start();
    ASSERT_TRUE(d.OpenEmployee("00001"));
    choose(1);
    // The code has filled in the rate but not the hours, so the hours check is the one that
    // answers.
    d.OnAdd();
    ASSERT_FALSE(CBalloonMsgWnd::live().empty());
    EXPECT_EQ(CBalloonMsgWnd::live().back()->text().toStdString(), "Hours cannot be empty");
    d.hoursInput()->SetValue("8");
    d.rateInput()->SetValue("");
    d.OnAdd();
    EXPECT_EQ(CBalloonMsgWnd::live().back()->text().toStdString(), "Rate cannot be empty");
    EXPECT_EQ(d.entryList()->GetRowCount(), 0);
    // Missing input is reported by balloon only, without a message box.
    EXPECT_TRUE(messages.texts().empty());

    // Fifty attempts for 49 places: the last one is turned away, and the total stays at 49 x 1 x
    // 10.00 = 490.00.
    for (int n = 1; n <= 50; ++n)
        addLine(1, "1", "10.00");
    EXPECT_EQ(d.entryList()->GetRowCount(), kTimeSheetMaxLines);
    EXPECT_EQ(timesheet_state().current.lineCount, kTimeSheetMaxLines);
    EXPECT_EQ(d.totalText()->text().toStdString(), "Total : 490.00");
}

TEST_F(Hourgrid, DeleteWritesOneAuditLine) {
    CTimeSheetsDlg& d = start();
    ASSERT_TRUE(d.OpenEmployee("00001"));
    addLine(1, "8", "20.00");
    addLine(2, "2", "30.00");
    // No row is selected yet, so this call must ask for one and leave both lines in place.
    d.OnDelete();
    EXPECT_EQ(messages.shown().back().text, "Please select entry to Delete");
    EXPECT_EQ(messages.shown().back().caption, "Delete");
    // The qualified name calls Qt's own selectRow, whatever the list classes may declare under
    // that name.
    d.entryList()->QTableView::selectRow(0);
    d.OnDelete();
    // The second line moves up into row 0, and the total falls to 2 x 30.00 = 60.00.
    ASSERT_EQ(d.entryList()->GetRowCount(), 1);
    EXPECT_EQ(d.entryList()->GetItemText(0, 1), "Overtime");
    EXPECT_EQ(d.totalText()->text().toStdString(), "Total : 60.00");
    const std::string audit = readFile(pay / "payaud.01");
    // Exactly one newline means that neither the two adds nor the refused delete wrote to the
    // audit file.
    ASSERT_EQ(std::count(audit.begin(), audit.end(), '\n'), 1) << audit;
    // The final newline is cut off because the pattern must match the whole text and "." does not
    // match a newline. The first 24 characters and the user name are left open, while the entry
    // date 0115C6 must appear as 15-Jan-26.
    EXPECT_TRUE(
        std::regex_match(audit.substr(0, audit.size() - 1),
                         std::regex("^.{24} - Del TSheet - Emp:00001 Date:15-Jan-26 Hours:8.00 Rate:20.00 "
                                    "Job:0 PC:1 User:.+$")))
        << audit;
    // The freed slot holds nothing.
    const PayTransaction& entry = timesheet_state().current;
    EXPECT_EQ(entry.payCode[1], 0);
    EXPECT_EQ(entry.hours[1], 0.0);
    EXPECT_EQ(entry.rate[1], 0.0);

    // An audit file that cannot be opened: the line goes all the same.
    fs::remove(pay / "payaud.01");
    // A directory in the file's place makes opening it for writing fail, even for a user whom file
    // permissions would not stop.
    fs::create_directory(pay / "payaud.01");
    d.entryList()->QTableView::selectRow(0);
    d.OnDelete();
    EXPECT_EQ(d.entryList()->GetRowCount(), 0);
}

TEST_F(Hourgrid, StoresOnlyWhatChangedAndDropsEmptiedEntriesAtClose) {
    CTimeSheetsDlg& d = start();
    ASSERT_TRUE(d.OpenEmployee("00003"));
    d.OnEndSwitch();
    // Opening and leaving an employee without a change must not create a record.
    EXPECT_EQ(payTransactions(), "0\n");

    ASSERT_TRUE(d.OpenEmployee("00001"));
    addLine(1, "8", nullptr);
    d.OnEndSwitch();
    ASSERT_TRUE(d.OpenEmployee("00003"));
    addLine(1, "7", nullptr);
    d.OnEndSwitch();
    EXPECT_EQ(countLine(payTransactions()), "2");

    ASSERT_TRUE(d.OpenEmployee("00001"));
    ASSERT_EQ(d.entryList()->GetRowCount(), 1);
    d.entryList()->QTableView::selectRow(0);
    d.OnDelete();
    d.OnEndSwitch();
    std::string bytes = payTransactions();
    // An emptied entry keeps its place while the program runs, with its employee number
    // overwritten by the mark, so 00003 is still the second record here.
    EXPECT_EQ(bytes.substr(kPayTransactionRecordSize, 5), "]]DEL");
    EXPECT_EQ(d.employeeList()->GetItemText(0, CTimeSheetsDlg::kCountColumn), "");

    closeProgram();
    bytes = payTransactions();
    // Closing drops the marked record: the count goes from 2 to 1 and 00003 moves up to the first
    // place.
    EXPECT_EQ(countLine(bytes), "1");
    EXPECT_EQ(bytes.substr(kPayTransactionRecordSize, 5), "00003");
}

TEST_F(Hourgrid, RefusesUnknownAndTerminatedEmployees) {
    CTimeSheetsDlg& d = start();
    EXPECT_FALSE(d.OpenEmployee("00077"));
    EXPECT_FALSE(d.OpenEmployee("00009"));
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Employee not found",
                                                          "Employee is terminated, cannot enter timesheet"}));
    // A refusal leaves no employee open. The combo stays enabled for another try, and Add stays
    // disabled.
    EXPECT_TRUE(d.currentEmployee().empty());
    EXPECT_TRUE(d.employeeCombo()->isEnabled());
    EXPECT_FALSE(d.addButton()->isEnabled());
}

TEST_F(Hourgrid, CommissionEmployeesNeedACommissionCode) {
    // Code 3 loses its commission type and 00003 is then flagged as commission. Both files have to
    // change before start(), which is when the dialog checks them.
    changePayCode("03", " ");
    changeEmployee("00003", {{14, "C"}});
    CTimeSheetsDlg& d = start();
    EXPECT_TRUE(d.ended());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Commission Pay Code Missing");
    EXPECT_EQ(messages.shown()[0].text.substr(0, 52), "One or more employees is flagged as commission, howe");
    // The file was let go: another program may take it at once.
    EXPECT_EQ(paytp_open(), 1);
    paytp_close();
}

TEST_F(Hourgrid, SalariedStaffWithoutSalaryCodeTakeCodeOneInMemory) {
    // Codes 4 and 7 are the only salary codes of the test data, so blanking both leaves none.
    changePayCode("04", " ");
    changePayCode("07", " ");
    CTimeSheetsDlg& d = start();
    ASSERT_TRUE(d.OpenEmployee("00002"));
    EXPECT_EQ(d.payCodeCombo()->GetValueInt(), 1);
    // Code 1 now behaves as a salary code for this employee: the hours are locked and the rate is
    // the salary.
    EXPECT_FALSE(d.hoursInput()->isEnabled());
    EXPECT_EQ(num_fixed(d.rateInput()->GetValueDouble(), 2), "2000.00");
    // Auto Processing still finds no salary code.
    d.OnAutoProcess();
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().text, kNoSalaryCodeText);
    EXPECT_EQ(messages.shown().back().caption, "Salary Pay Code Missing");
    // The dialog is closed before the table is opened here, so the check reads what was left on
    // disk.
    closeProgram();
    INTISAM(20, 20, 4);
    Table codes(610, "paypaycode", kPayCodeRecord, dir());
    ASSERT_NE(codes.FindKey(611, "01"), 0);
    codes.ReadRecord(1);
    // The type is still N in the file, so treating code 1 as salary was not written back.
    EXPECT_STREQ(codes.GetField(PC_TYPE), "N");
}

TEST_F(Hourgrid, AutoProcessingKilledAtAnyWriteGivesEveryLineOrNone) {
    // The lines of every pending entry, as the next program finds them.
    auto state = [&] {
        // Recovery runs before anything is read, as it has to after a crash. The result lists
        // employee and line count, for example "00002:2 ", and skips slot 0 of the table.
        isam_recoverFolderOf((pay / "paytp.01").c_str());
        MKN_SETUP(dir().c_str(), "01");
        std::string s;
        // "locked" looks unlike any list of entries, so a file that could not be opened stands out
        // in the comparison.
        if (paytp_open() != 1)
            return std::string("locked");
        paytp_readAll();
        const std::vector<PayTransaction>& table = paytp_table();
        for (size_t n = 1; n < table.size(); ++n)
            s += std::string(table[n].employee) + ":" + std::to_string(table[n].lineCount) + " ";
        paytp_close();
        CLISAM();
        return s;
    };
    const std::string before = state();
    // Each run must begin with the same files, so the folder is saved here and put back after each
    // state is read.
    const fs::path saved = tmp.path() / "pay.saved";
    fs::copy(pay, saved, fs::copy_options::recursive);
    std::vector<std::pair<long, std::string>> states;
    // The first callback does the work with a crash set at the given write. The second records
    // what is left and restores the folder. An empty result means that the helper has nothing to
    // report.
    ASSERT_EQ(test_killAtEveryWrite(
                  [&](long at) {
                      CTimeSheetsDlg& d = start();
                      d.setAutoChoiceAsker([](CTimeSheetsDlg::AutoChoice* choice) {
                          *choice = {};
                          return true;
                      });
                      // Set after start(), so that the crash falls into Auto Processing and not
                      // into the opening of the window.
                      isam_setCrashAt(at);
                      d.OnAutoProcess();
                  },
                  [&](long at, bool) {
                      states.emplace_back(at, state());
                      fs::remove_all(pay);
                      fs::copy(saved, pay, fs::copy_options::recursive);
                  }),
              "");
    // The last run supplies the finished result. It must differ from before, or the loop below
    // would pass even if no line had been written.
    const std::string after = states.back().second;
    EXPECT_NE(after, before);
    for (const auto& [at, now] : states)
        EXPECT_TRUE(now == before || now == after) << "killed at write " << at << ": " << now << " (before " << before
                                                   << ", after " << after << ")";
}

TEST_F(Hourgrid, AutoProcessingGivesSalariedStaffTheirLines) {
    // Evans' entry is already full.
    MKN_SETUP(dir().c_str(), "01");
    // The full entry is written and the file closed before start(), because the dialog takes the
    // same file for itself.
    ASSERT_EQ(paytp_open(), 1);
    paytp_readAll();
    PayTransaction full{};
    std::strcpy(full.employee, "00005");
    std::strcpy(full.periodDate, "0108C6");
    for (int n = 0; n < kTimeSheetMaxLines; ++n) {
        full.payCode[n] = 1;
        full.hours[n] = 1;
        full.rate[n] = 1;
    }
    full.lineCount = kTimeSheetMaxLines;
    full.eiMarker = -1;
    paytp_addRecord(full);
    paytp_close();

    CTimeSheetsDlg& d = start();
    CAutoProcessDlg choices(&d);
    // Seven lines are "<All>" and the six period counts. The three pay codes are "All Salary",
    // code 4 and code 7.
    EXPECT_EQ(choices.periodCombo()->count(), 7);
    EXPECT_EQ(choices.payCodeCombo()->count(), 3);
    EXPECT_EQ(choices.payCodeCombo()->itemDisplayText(2), "Car Allowance");
    EXPECT_EQ(choices.jobCombo()->itemDisplayText(1), "1     - General");
    EXPECT_EQ(choices.frequency(), 0);
    EXPECT_EQ(choices.payCode(), -1);

    CTimeSheetsDlg::AutoChoice next;
    // next is captured by reference, so each run takes the values set just before it.
    d.setAutoChoiceAsker([&](CTimeSheetsDlg::AutoChoice* choice) {
        *choice = next;
        return true;
    });
    ASSERT_TRUE(d.OpenEmployee("00002"));
    addLine(6, "3", "10.00");
    next.frequency = 26;
    d.OnAutoProcess();
    EXPECT_EQ(messages.shown().back().caption, "Processed");
    EXPECT_EQ(messages.shown().back().text,
              "2 Employees were processed\n\nEntry full (49 lines), nothing added for: Evans, Eric");
    EXPECT_EQ(timesheet_lineCountOf("00002"), 3); // the open line, then codes 4 and 7
    EXPECT_EQ(timesheet_lineCountOf("00004"), 0); // monthly
    EXPECT_EQ(timesheet_lineCountOf("00005"), kTimeSheetMaxLines);
    // The list on screen must follow the stored entry without the employee being opened again.
    EXPECT_EQ(d.employeeList()->GetItemText(1, CTimeSheetsDlg::kCountColumn), "3");

    next.frequency = 12;
    d.OnAutoProcess();
    EXPECT_EQ(messages.shown().back().text, "1 Employee was processed");
    next.payCode = 4;
    d.OnAutoProcess();
    // Runs add up: two runs for 12 periods leave Dubois with two lines.
    EXPECT_EQ(timesheet_lineCountOf("00004"), 2);
    next = {};
    next.frequency = 26;
    next.payCode = 4;
    next.job = 1;
    d.OnAutoProcess();
    // paytp_findEntry loads the entry into the shared current record. brown refers to that record,
    // so its checks must come before the next paytp_findEntry replaces the contents.
    paytp_findEntry("00002");
    const PayTransaction& brown = timesheet_state().current;
    // The line typed by hand, codes 4 and 7 from the first run and code 4 from the last make four.
    // A code already in the entry is added again, and the runs for 12 periods passed this employee
    // by.
    ASSERT_EQ(brown.lineCount, 4);
    EXPECT_EQ(brown.payCode[1], 4);
    EXPECT_EQ(brown.payCode[2], 7);
    EXPECT_EQ(brown.payCode[3], 4);
    EXPECT_EQ(brown.rate[3], 2000.0);
    EXPECT_EQ(brown.hours[3], 1.0);
    EXPECT_EQ(brown.job[3], 1);
    paytp_findEntry("00004");
    EXPECT_EQ(timesheet_state().current.payCode[1], 4);
    EXPECT_EQ(std::string(timesheet_state().current.periodDate), "0115C6");
    // Hourly staff are never touched.
    EXPECT_EQ(timesheet_lineCountOf("00001"), 0);
}

TEST_F(Hourgrid, ReportListsEveryLineAndResetEmptiesTheFile) {
    CTimeSheetsDlg& d = start();
    ASSERT_TRUE(d.OpenEmployee("00003"));
    addLine(1, "7", nullptr);
    d.OnEndSwitch();
    ASSERT_TRUE(d.OpenEmployee("00001"));
    addLine(2, "2", nullptr);
    chooseType("D");
    addLine(1, nullptr, "15.00");
    d.OnEndSwitch();
    // The entry of 00003 is emptied and left open, so the report command has to store it first and
    // then leave it out of the rows.
    ASSERT_TRUE(d.OpenEmployee("00003"));
    d.entryList()->QTableView::selectRow(0);
    d.OnDelete();

    std::vector<std::vector<std::string>> shown;
    // Replaces the report window: the report is built as usual, but its rows are copied out
    // instead of being shown.
    d.setReportShower([&] {
        CTimeSheetReportDlg report(&d);
        for (int r = 0; r < report.list()->GetRowCount(); ++r)
            shown.push_back(row(report.list(), r));
    });
    d.OnCommand(CTimeSheetsDlg::CmdReport);
    EXPECT_TRUE(d.currentEmployee().empty());
    // 2.00 hours x 18.75 gives 37.50. The deduction has only its amount, with hours and rate
    // blank.
    const std::vector<std::vector<std::string>> expected = {
        {"00001", "Adams, Alice", "Payment", "Overtime", "2.00", "18.75", "", "37.50"},
        {"00001", "Adams, Alice", "Deduction", "Voluntary Tax", "", "", "", "15.00"},
    };
    EXPECT_EQ(shown, expected);

    const std::string before = payTransactions();
    // The first reset is declined and must leave the file byte for byte as it was. No is also the
    // default button, so a stray Enter does not empty the file.
    messages.answer(AnswerNo);
    d.OnCommand(CTimeSheetsDlg::CmdReset);
    EXPECT_EQ(messages.shown().back().text, "About to reset all time sheet entries\n\nContinue ?");
    EXPECT_EQ(messages.shown().back().caption, "Reset All");
    EXPECT_EQ(messages.shown().back().defaultButton, AnswerNo);
    EXPECT_EQ(payTransactions(), before);
    messages.answer(AnswerYes);
    d.OnCommand(CTimeSheetsDlg::CmdReset);
    EXPECT_EQ(countLine(payTransactions()), "0");
    // The callback appends its rows, so the old ones must go before the second report.
    shown.clear();
    d.OnCommand(CTimeSheetsDlg::CmdReport);
    EXPECT_TRUE(shown.empty());
    for (int r = 0; r < d.employeeList()->GetRowCount(); ++r)
        EXPECT_EQ(d.employeeList()->GetItemText(r, CTimeSheetsDlg::kCountColumn), "") << r;
    closeProgram();
    // Closing must not write back an entry still held in memory from before the reset.
    EXPECT_EQ(countLine(payTransactions()), "0");
}

// Whether some process holds the lock on the file's first 4 bytes.
bool lockHeld(const fs::path& file) {
    // A file that cannot be opened counts as not locked, so a caller waiting for the lock simply
    // tries again.
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The empty braces matter: the open file description lock calls require l_pid to be zero.
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    lk.l_len = 4;
    // F_OFD_GETLK places no lock. It asks whether this one could be placed and sets l_type to
    // F_UNLCK if so; otherwise it fills in the lock that stands in the way.
    const bool held = fcntl(fd, F_OFD_GETLK, &lk) == 0 && lk.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

TEST_F(Hourgrid, AnotherProgramHoldingTheFileKeepsThisOneOut) {
    // The menu's way: the program from its folder with the client in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char program[] = HOURGRID_PATH;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number and not -1, so 0 is the only success.
    ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    // The other program ends with the test, whichever way the test ends.
    struct Ender {
        pid_t pid;
        ~Ender() {
            // Ending the process is not enough: waitpid returns once it is gone, and its lock with
            // it. That lets the last check of the test look at the lock without polling.
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    };
    // Created only after the spawn has succeeded, because kill with pid 0 would signal the test's
    // own process group.
    std::unique_ptr<Ender> ender(new Ender{pid});
    const fs::path file = pay / "paytp.01";
    // The child needs time to start, so the lock is polled up to 1200 times at 50 ms, about a
    // minute, and the loop ends as soon as it is seen.
    for (int i = 0; i < 1200 && !lockHeld(file); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(lockHeld(file));
    const std::string before = payTransactions();

    // Built without start(), because a refused dialog has already ended in its constructor and is
    // not to be shown.
    auto refused = std::make_unique<CTimeSheetsDlg>();
    EXPECT_TRUE(refused->ended());
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Another user is in Pay Employees or Timesheets"}));
    refused.reset();
    // Compared after the refused dialog is destroyed, so its clean-up is covered as well.
    EXPECT_EQ(payTransactions(), before);

    ender.reset();
    EXPECT_FALSE(lockHeld(file));
}

} // namespace
