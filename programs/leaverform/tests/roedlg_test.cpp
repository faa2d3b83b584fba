// The Record of Employment window on a fixture client, driven through the message and file
// dialog seams, on both roads; and the program itself started as the menu starts it.
#include "leaverformfixture.h"

#include "closeoutstate.h"
#include "combobox.h"
#include "flatrecordfile.h"
#include "input.h"
#include "payname.h"
#include "payrollclose.h"
#include "paytp.h"
#include "printexportdlg.h"
#include "report.h"
#include "reportctrl.h"
#include "roedlg.h"
#include "sinnumber.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>

// Handed to posix_spawn below, so a started program inherits the variables the tests set with
// setenv.
extern char** environ;

namespace {

// Dates are written as month, day, then a letter and a digit for the year. The list shows this one
// as 25-Dec-25, so C5 is 2025, and 1218C6 further down is 18 December 2026.
constexpr const char* kFinal = "1225C5";

// The viewer's pages as the printer layer would print them.
class RecordingPrinter : public ReportPrinterLayer {
public:
    // Accepts at once without a dialog and counts the call, so a test can tell how often the user
    // would have been asked for a printer.
    bool choosePrinter(std::string& device, std::string& port) override {
        device = "Test";
        port = "";
        ++chosen;
        return true;
    }
    // Refuses raw printing, so a printout can reach this layer only through the page calls.
    bool rawStart(const std::string&) override { return false; }
    void rawWrite(const char*, std::size_t) override {}
    bool rawEnd() override { return false; }
    bool pageStart() override { return true; }
    // Text from successive pages is joined with no mark between them, so a search runs over the
    // whole printout.
    void pageWrite(const char* text) override { pages += text; }
    void pageSetColumn(int) override {}
    void pageSetFontSize(int) override {}
    bool pageEnd() override { return true; }
    std::string pages;
    int chosen = 0;
};

// Adds the window to the client fixture. A test picks a road, loads an employee, then drives the
// buttons, while messages and files supply queued answers and record what was asked.
class Leaverform : public LeaverformClient {
protected:
    void dialogDone() override { dialog.reset(); }
    // The environment has to stand before the window is built. The assignment builds the new
    // window before it destroys an old one, so a test that starts twice empties dialog and resets
    // the session first.
    CRoeDlg& start(Road road) {
        environment(road);
        dialog = std::make_unique<CRoeDlg>();
        dialog->show();
        return *dialog;
    }
    // Loads Adams (weekly, 60 EI weeks) and completes the form.
    CRoeDlg& loadAdams(Road road) {
        // Sixty weeks are more than the 53 periods the form lists, so the cut-off is exercised as
        // well.
        addWeeks("00001", kFinal, 60, 7);
        CRoeDlg& d = start(road);
        // An EXPECT, because ASSERT needs a function returning void. A failed load is reported
        // here and the test still goes on.
        EXPECT_TRUE(d.OnEmployeeEnter("1")) << ::testing::PrintToString(messages.texts());
        // Loading leaves the reason and the last day paid to the user, and Issue ROE refuses to go
        // on while either is empty.
        d.combo(CRoeDlg::IdReason)->SetValue("E");
        d.input(CRoeDlg::IdLastDayPaid)->SetValue("1226C5");
        // Drops whatever loading said, so the tests see just the messages their own steps cause.
        // Answers for later questions are queued after this call.
        messages.clear();
        return d;
    }
    // Issue ROE with "Print / Export" pressing the buttons, then Continue or Cancel.
    void issue(CRoeDlg& d, std::vector<int> kinds, bool carryOn) {
        // The runner stays set in the window after this function returns, so it holds copies of
        // kinds and carryOn, not references.
        d.setPrintExportRunner([kinds, carryOn](CPrintExportDlg& p) {
            // The buttons are clicked in the order given, and a kind listed twice is clicked
            // twice. An empty list goes straight to Continue or Cancel.
            for (int kind : kinds)
                (kind == RoeOutputManual ? p.manualButton()
                 : kind == RoeOutputForm ? p.formButton()
                                         : p.xmlButton())
                    ->click();
            // Accepted leads on to the question about terminating the employee. Rejected leaves
            // the employee loaded, so a test can issue again.
            return int(carryOn ? QDialog::Accepted : QDialog::Rejected);
        });
        d.issueButton()->click();
    }
    // Owns the window. The references that start and loadAdams return are good until this is
    // reset, released or assigned.
    std::unique_ptr<CRoeDlg> dialog;
};

TEST_F(Leaverform, ListsTerminatedLastAndLoadsTheEmployee) {
    // Field 19 of the employee master is the termination date, the same field the terminate test
    // reads back.
    setEmployee("00003", {{19, "0601C5"}});
    addWeeks("00001", kFinal, 60, 7);
    CRoeDlg& d = start(Road::PayAlone);
    CQOR_ComboBox* list = d.employeeCombo();
    ASSERT_EQ(list->count(), 3);
    // The row's full text is kept under its own item role. A terminated employee gets an "x"
    // before the name and sorts after the others, so number 3 is last here.
    EXPECT_EQ(list->itemData(0, Qt::UserRole + 1).toString().toStdString(), "1     - Adams, Alice");
    EXPECT_EQ(list->itemData(2, Qt::UserRole + 1).toString().toStdString(), "3     - x Chen, Carol");
    EXPECT_EQ(d.closeButton()->text(), "Close");
    // With nobody loaded there is nothing to issue or edit, and the last button closes the window
    // instead of cancelling.
    EXPECT_FALSE(d.issueButton()->isEnabled());
    EXPECT_FALSE(d.input(CRoeDlg::IdFirstName)->isEnabled());

    ASSERT_TRUE(d.OnEmployeeEnter("1"));
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(d.statusText()->text().toStdString(),
              "Adams, Alice\n12 Elm Street\nOttawa   K2P 1L4\n613-555-0100");
    EXPECT_EQ(d.input(CRoeDlg::IdFirstName)->GetValueStr(), "Alice");
    EXPECT_EQ(d.input(CRoeDlg::IdLastName)->GetValueStr(), "Adams");
    EXPECT_EQ(d.input(CRoeDlg::IdOccupation)->GetValueStr(), "Machinist");
    EXPECT_EQ(d.input(CRoeDlg::IdFirstDayWorked)->GetValueStr(), "0102C4");
    EXPECT_EQ(d.input(CRoeDlg::IdFinalPayPeriod)->GetValueStr(), kFinal);
    // The issue date starts as today, while the final pay period comes from the last EI week on
    // file.
    EXPECT_EQ(d.input(CRoeDlg::IdIssueDate)->GetValueStr(), date_today());
    EXPECT_EQ(std::string(d.combo(CRoeDlg::IdPayPeriodType)->GetValue()), "W");
    EXPECT_EQ(std::string(d.combo(CRoeDlg::IdReturning)->GetValue()), "N");
    EXPECT_EQ(d.record().sin, "130692544");
    EXPECT_EQ(d.record().initial, 'Q');
    // Once an employee is loaded the same button reads Cancel, and the employee list is locked
    // until the form is unloaded.
    EXPECT_EQ(d.closeButton()->text(), "Cancel");
    EXPECT_TRUE(d.issueButton()->isEnabled());
    EXPECT_FALSE(d.employeeCombo()->isEnabled());
    // The totals row, then 53 weekly periods from the records.
    ASSERT_EQ(d.list()->GetRowCount(), 54);
    // The totals cover the 53 listed weeks, not all 60 on file: 53 weeks of 40 hours make 2120,
    // where 60 would make 2400.
    EXPECT_EQ(d.list()->GetItemText(0, 0), "Insurable Totals");
    EXPECT_EQ(d.list()->GetItemText(0, 2), "2120");
    EXPECT_EQ(d.list()->GetItemText(0, 3), "27,931.00");
    // The newest period comes first, directly under the totals, and row 53 is the oldest one
    // listed.
    EXPECT_EQ(d.list()->GetItemText(1, 1), "25-Dec-25");
    EXPECT_EQ(d.list()->GetItemText(53, 3), "553.00");
    // Cancel unloads; Close then ends the window.
    d.closeButton()->click();
    EXPECT_FALSE(d.loaded());
    EXPECT_EQ(d.closeButton()->text(), "Close");
    EXPECT_EQ(d.input(CRoeDlg::IdFirstName)->GetValueStr(), "");
    EXPECT_EQ(d.list()->GetRowCount(), 0);
    d.closeButton()->click();
    EXPECT_FALSE(d.isVisible());
}

TEST_F(Leaverform, LoadGuards) {
    // Each employee is set up to meet a different guard: 3 is terminated, 2 has no year-to-date
    // record, and 1 gets an outstanding time sheet below.
    setEmployee("00003", {{19, "0601C5"}});
    removeYtd("00002");
    {
        // A time sheet of Adams waits for the pay run.
        INTISAM(8, 8, 4);
        // The time sheet is written in a file session of its own, which is closed and forgotten
        // before the window opens the client.
        MKN_SETUP(pay.c_str(), "01");
        ASSERT_EQ(paytp_open(), 1);
        PayTransaction t{};
        std::snprintf(t.employee, sizeof t.employee, "00001");
        ASSERT_GT(paytp_addRecord(t), 0);
        paytp_close();
        CLISAM();
        db_forgetSetUp();
    }
    CRoeDlg& d = start(Road::PayAlone);
    // An answer is the index of the button pressed, 0 for Yes and 1 for No. An empty list means
    // that no question is expected, just a plain message.
    struct Case {
        const char* typed;
        std::vector<int> answers;
        std::vector<std::string> texts;
        bool loads;
    } cases[] = {
        {"42", {}, {"Employee not found"}, false},
        {"3", {1}, {"Employee is already terminated, continue anyway ?"}, false},
        {"3", {0}, {"Employee is already terminated, continue anyway ?"}, true},
        {"1", {}, {"Employee has outstanding timesheet and cannot be terminated"}, false},
        {"2", {}, {"Employee has no year-to-date record"}, false},
    };
    // The cases share one window, so each must leave it with no employee loaded for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        for (int a : c.answers)
            messages.answer(a);
        EXPECT_EQ(d.OnEmployeeEnter(c.typed), c.loads);
        EXPECT_EQ(messages.texts(), c.texts);
        EXPECT_EQ(d.loaded(), c.loads);
        // The default is No, so pressing Enter without reading does not load a terminated
        // employee.
        if (c.typed == std::string("3") && !c.answers.empty()) {
            EXPECT_EQ(messages.shown()[0].labels, (std::vector<std::string>{"Yes", "No"}));
            EXPECT_EQ(messages.shown()[0].defaultButton, 1);
        }
        if (d.loaded())
            d.OnCancel();
    }
    // Another program holds the pay-transaction file: nothing is loaded.
    CFlatRecordFile held;
    // Employee 3 loaded above after a Yes, so the held file is the one thing left that can stop
    // the load.
    ASSERT_EQ(held.open((pay / "paytp.01").string(), kPayTransactionRecordSize, "0\n"),
              CFlatRecordFile::Opened);
    messages.clear();
    messages.answer(0);
    EXPECT_FALSE(d.OnEmployeeEnter("3"));
    // The question about termination comes before the file is tried, so the user sees both texts
    // even though the load is refused.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Employee is already terminated, continue anyway ?",
                                                          "Another user is in Pay Employees or Timesheets"}));
    held.close();
}

TEST_F(Leaverform, IssueRoeNamesTheMissingFieldsInOrder) {
    CRoeDlg& d = loadAdams(Road::PayAlone);
    // The form starts complete and is then emptied, so every required field is missing at the
    // first click.
    for (int id : {CRoeDlg::IdFirstName, CRoeDlg::IdLastName, CRoeDlg::IdIssueDate, CRoeDlg::IdFirstDayWorked,
                   CRoeDlg::IdLastDayPaid, CRoeDlg::IdFinalPayPeriod})
        d.input(id)->SetValue("");
    d.combo(CRoeDlg::IdReason)->setCurrentIndex(-1);
    d.combo(CRoeDlg::IdPayPeriodType)->setCurrentIndex(-1);
    // Counts how often "Print / Export" opens. It must stay at 0 while a field is missing and
    // reach 1 when the form is complete.
    int runs = 0;
    d.setPrintExportRunner([&](CPrintExportDlg&) {
        ++runs;
        return int(QDialog::Rejected);
    });
    // The order of the table is the order in which the window checks its fields. One message is
    // shown per click, for the first field still empty.
    struct Step {
        const char* message;
        std::function<void()> fill;
    } steps[] = {
        {"First Name cannot be empty", [&] { d.input(CRoeDlg::IdFirstName)->SetValue("Alice"); }},
        {"Last Name cannot be empty", [&] { d.input(CRoeDlg::IdLastName)->SetValue("Adams"); }},
        {"Reason cannot be empty", [&] { d.combo(CRoeDlg::IdReason)->SetValue("A"); }},
        {"Issue Date cannot be empty", [&] { d.input(CRoeDlg::IdIssueDate)->SetValue("1229C5"); }},
        {"First Day Worked Date cannot be empty",
         [&] { d.input(CRoeDlg::IdFirstDayWorked)->SetValue("0102C4"); }},
        {"Last Payment Date cannot be empty", [&] { d.input(CRoeDlg::IdLastDayPaid)->SetValue("1226C5"); }},
        {"Last Period Date cannot be empty", [&] { d.input(CRoeDlg::IdFinalPayPeriod)->SetValue(kFinal); }},
        {"Pay Period Type cannot be empty", [&] { d.combo(CRoeDlg::IdPayPeriodType)->SetValue("W"); }},
    };
    for (const Step& s : steps) {
        messages.clear();
        d.issueButton()->click();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{s.message});
        EXPECT_EQ(runs, 0) << s.message;
        // Filled after the checks, so the next click gets past this field and stops at the
        // following one.
        s.fill();
    }
    messages.clear();
    d.issueButton()->click();
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(runs, 1);
    // Cancel in "Print / Export" keeps the employee loaded.
    EXPECT_TRUE(d.loaded());
    EXPECT_EQ(d.record().termStatus, 'P');
    // The record takes the reason as it stands when the ROE is issued: loadAdams chose E, the step
    // above chose A, and A is what it holds.
    EXPECT_EQ(d.record().reason, 'A');
}

TEST_F(Leaverform, SuiteRoadHandsThePrintoutToTheViewer) {
    // The class library's test child plays the viewer.
    fs::create_directories(tmp.path() / "bin");
    // Put under the viewer's name in the program folder, where the window looks for it. The two
    // variables tell the child to record how it was started, and where.
    placeProgram(QOR_TEST_CHILD, tmp.path() / "bin" / "pagepeek.qor");
    proc_setProgramFolder((tmp.path() / "bin").string());
    setenv("QORTEST_CHILD", "record", 1);
    setenv("QORTEST_RECORD", tmp.file("viewer.txt").c_str(), 1);
    CRoeDlg& d = loadAdams(Road::Suite);
    issue(d, {RoeOutputManual}, false);
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    const fs::path folder = tmp.path() / "tmpdata" / test_loginName();
    // The control file tells the viewer how to behave. The default printer number comes from the
    // company header, so it is put together here and not written out.
    const std::string control = readAll(folder / "pagepeek.7");
    EXPECT_EQ(control, "<AUTOPRINT>1</AUTOPRINT>\n<AUTOCLOSE>1</AUTOCLOSE>\n<HIDEWINDOW>1</HIDEWINDOW>\n"
                       "<DFLPRINTER>" +
                           std::to_string(g_companyHeader.line2Number) +
                           "</DFLPRINTER>\n<TITLE>Record of Employment</TITLE>\n");
    // The printout carries personal data, so the file is readable and writable by its owner alone
    // and the folder is closed to everybody else.
    EXPECT_EQ(fs::status(folder / "pagepeek.7").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // The viewer runs as a process of its own, so its record may not be complete yet. The read
    // waits for the text that shows it has been written.
    const std::string seen = tmp.readOnceWritten("viewer.txt", "QORPASS");
    EXPECT_NE(seen.find("QORCE=tmpdata/" + test_loginName() + "/printtmp.7\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("QORLINENO=5\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("QORFOCUSMENU=NO\n"), std::string::npos) << seen;
    const std::string printed = readAll(folder / "printtmp.7");
    // A match at position 0 means the printout begins with this heading. Its amount is the list's
    // total of 27,931.00 without the comma.
    EXPECT_EQ(printed.rfind("Manual ROE\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("Insurable Earnings     27931.00\n"), std::string::npos) << printed;
    // The form printout overwrites the same print file, laid out for the pre-printed form.
    issue(d, {RoeOutputForm}, false);
    EXPECT_EQ(readAll(folder / "printtmp.7").find("Manual ROE"), std::string::npos);
    EXPECT_NE(readAll(folder / "printtmp.7").find("WEEKLY"), std::string::npos);
}

TEST_F(Leaverform, PayrollAloneRoadPrintsToLocal) {
    RecordingPrinter printer;
    // The earlier layer is kept and put back right after the printing, because the recorder is a
    // local object and must not stay installed once the test ends.
    ReportPrinterLayer* previous = report_setPrinterLayer(&printer);
    CRoeDlg& d = loadAdams(Road::PayAlone);
    issue(d, {RoeOutputManual}, false);
    report_setPrinterLayer(previous);
    EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
    // The user is asked for a printer once for the printout.
    EXPECT_EQ(printer.chosen, 1);
    EXPECT_NE(printer.pages.find("Manual ROE"), std::string::npos) << printer.pages;
    // On this road the pages go straight to the printer layer, so no print file may be left in the
    // payroll folder.
    for (const auto& entry : fs::directory_iterator(pay))
        EXPECT_EQ(entry.path().filename().string().rfind("printtmp.", 0), std::string::npos) << entry.path();
}

TEST_F(Leaverform, RoeWebFileSavedWhereTheUserChooses) {
    CRoeDlg& d = loadAdams(Road::PayAlone);
    const std::string target = tmp.file("chosen.BLK");
    // Three answers for three clicks, used in order: a good path, a path in a folder that does not
    // exist, and an empty path, which stands for Cancel.
    files.answer(target);
    files.answer((tmp.path() / "missing" / "x.BLK").string());
    files.answer("");
    issue(d, {RoeOutputXml, RoeOutputXml, RoeOutputXml}, false);
    ASSERT_EQ(files.asked().size(), 3u);
    const FileDialogAsk& ask = files.asked()[0];
    EXPECT_TRUE(ask.save);
    EXPECT_EQ(ask.name, "ExportROE.1.BLK");
    EXPECT_EQ(ask.extension, "BLK");
    EXPECT_EQ(ask.title, "Save ROEWeb Export File");
    EXPECT_EQ(ask.filter, "ROEWeb files (*.BLK)|*.BLK||");
    // Three questions but two messages: the save and the failure are reported, and a cancelled
    // dialog says nothing.
    ASSERT_EQ(messages.shown().size(), 2u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.shown()[0].caption, "EFile");
    // Just the start of the message is compared, up to the line that introduces the web address.
    EXPECT_EQ(messages.shown()[0].text.rfind("ROEWeb export saved as\n\n" + target +
                                                 "\n\nTo submit this file online, "
                                                 "browse to\n",
                                             0),
              0u)
        << messages.shown()[0].text;
    const std::string data = (pay / "ExportROE.1.BLK").string();
    EXPECT_EQ(messages.shown()[1].caption, "Error");
    // Error 2 is "no such file or directory", since the folder named missing was never made. The
    // message names both ends of the copy.
    EXPECT_EQ(messages.shown()[1].text,
              "Could not save file, error 2.  Check permissions on destination\n\nFrom: " + data +
                  "\nTo  : " + (tmp.path() / "missing" / "x.BLK").string());
    // The export is written to the payroll folder first and then copied to the chosen place, so
    // both files must match.
    EXPECT_EQ(readAll(target), readAll(data));
    EXPECT_NE(readAll(target).find("<B6>W</B6>"), std::string::npos);
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The schema files may be absent on a machine. Then this check is left out and the rest of the
    // test still counts.
    if (!roeSchemaFolderMissing()) {
        int status = -1;
        const std::string out = validateRoeXml(target, &status);
        EXPECT_EQ(status, 0) << out;
    }

    // The data folder's file cannot be made (a folder stands at its name): said, nothing asked.
    fs::remove(data);
    // A folder under the file's name stops the file from being made whatever rights the tests run
    // with, which a permission change would not do for root.
    fs::create_directory(data);
    messages.clear();
    files.clear();
    issue(d, {RoeOutputXml}, false);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not create " + data});
    EXPECT_TRUE(files.asked().empty());
    fs::remove(data);
    // The failed write must leave no partly written file, which would show as the export's name
    // with a further ending.
    for (const auto& entry : fs::directory_iterator(pay))
        EXPECT_EQ(entry.path().filename().string().rfind("ExportROE.1.BLK.", 0), std::string::npos)
            << entry.path();

    // A business number the schema refuses: named, nothing written.
    messages.clear();
    files.clear();
    d.OnCancel();
    {
        // The first window has to be gone before its files are closed and the session is emptied.
        // The second window then starts from the changed company header.
        CRoeDlg* raw = dialog.release();
        delete raw;
    }
    CLISAM();
    g_session = SessionEnvironment{};
    CompanyHeader header{};
    MKN_SETUP(pay.c_str(), "01");
    payname_readHeader(db_makeFileName("payname."), &header, "01");
    // The digits are right in number, 9 and 4, but the letters between them are RC, so the refusal
    // comes from the letters.
    std::snprintf(header.businessNumber, sizeof header.businessNumber, "123456789RC0001");
    ASSERT_NE(payname_writeHeader(db_makeFileName("payname."), &header), 0);
    db_forgetSetUp();
    // The weeks of Adams are already on file, so the form is completed here without loadAdams,
    // which would add them again.
    CRoeDlg& again = start(Road::PayAlone);
    ASSERT_TRUE(again.OnEmployeeEnter("1"));
    again.combo(CRoeDlg::IdReason)->SetValue("E");
    again.input(CRoeDlg::IdLastDayPaid)->SetValue("1226C5");
    messages.clear();
    issue(again, {RoeOutputXml}, false);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"The ROE of Adams, Alice (1) cannot be written for ROE Web:\n\n"
                                       "Business Number must be 9 digits, RP or RW and 4 digits"});
    EXPECT_TRUE(files.asked().empty());
    // The earlier file and the folder were removed above, so anything at this name now would come
    // from the refused export.
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(Leaverform, ASinFailingItsCheckDigitIsNamedAndAskedDefaultNo) {
    const std::string data = (pay / "ExportROE.1.BLK").string();
    struct Case {
        const char* sin;
        bool asks;
        int answer; // 0 Yes, 1 No
        bool written;
    } cases[] = {
        {"123 456 789", true, 1, false},
        {"123-456-789", true, 0, true},
        {"000 000 000", false, 0, true},
        {"130 692 544", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sin);
        setEmployee("00001", {{6, c.sin}});
        // Removes the file of the round before, so its presence below tells about this round
        // alone.
        fs::remove(data);
        CRoeDlg& d = loadAdams(Road::PayAlone);
        files.clear();
        // Cancels the save dialog. The file in the payroll folder is written before that dialog,
        // so it can be checked without a "saved" message in the way.
        files.answer("");
        if (c.asks)
            messages.answer(c.answer);
        issue(d, {RoeOutputXml}, false);
        if (c.asks) {
            ASSERT_FALSE(messages.shown().empty());
            // The message shows the digits alone, so both spellings of the failing number, with
            // spaces and with dashes, give the same text.
            EXPECT_EQ(messages.shown()[0].text, "The SIN " + sin_digits(c.sin) +
                                                    " of Adams, Alice (1) fails its check digit: Service Canada "
                                                    "refuses such a ROE.\n\nWrite the ROE Web file anyway?");
            EXPECT_EQ(messages.shown()[0].caption, "SIN");
            EXPECT_EQ(messages.shown()[0].defaultButton, 1);
        } else {
            EXPECT_TRUE(messages.shown().empty()) << ::testing::PrintToString(messages.texts());
        }
        EXPECT_EQ(fs::exists(data), c.written);
        if (c.written && !roeSchemaFolderMissing()) {
            int status = -1;
            const std::string out = validateRoeXml(data, &status);
            EXPECT_EQ(status, 0) << out;
        }
        // Window, files and session are all ended in this order, so the next round reads the
        // changed SIN afresh.
        d.OnCancel();
        dialog.reset();
        CLISAM();
        g_session = SessionEnvironment{};
    }
}

TEST_F(Leaverform, RoeWebFileThroughTheLocalQueue) {
    const fs::path queue = tmp.path() / "queue";
    fs::create_directories(queue);
    // Marks the session as remote, which sends the export through a local queue instead of a file
    // dialog on this machine.
    setenv("QORSESSIONSTATE", "2", 1);
    // Takes the first window out of the inner block, so it can be deleted before the second one
    // starts.
    CRoeDlg* remote = nullptr;
    {
        // Without a local queue a remote session is refused.
        CRoeDlg& d = loadAdams(Road::Suite);
        issue(d, {RoeOutputXml}, false);
        EXPECT_EQ(messages.texts(),
                  std::vector<std::string>{
                      "This functionality requires QOR Wispgate, please contact your administrator"});
        EXPECT_EQ(messages.shown()[0].caption, "QOR Local Resources");
        remote = dialog.release();
    }
    delete remote;
    CLISAM();
    g_session = SessionEnvironment{};
    // Set after the first window has been refused and before the second one starts, so the two
    // differ in this variable.
    setenv("QORREMOTEQ", queue.c_str(), 1);
    CRoeDlg& d = start(Road::Suite);
    ASSERT_TRUE(d.OnEmployeeEnter("1"));
    d.combo(CRoeDlg::IdReason)->SetValue("E");
    d.input(CRoeDlg::IdLastDayPaid)->SetValue("1226C5");
    messages.clear();
    issue(d, {RoeOutputXml}, false);
    // No dialog opens here. The file and a FileSave request are put in the queue for the user's
    // own machine to handle.
    EXPECT_TRUE(files.asked().empty());
    EXPECT_EQ(readAll(queue / "ExportROE.1.BLK"), readAll(pay / "ExportROE.1.BLK"));
    const std::string request = readAll(queue / "qorq.7");
    EXPECT_NE(request.find("FileSave"), std::string::npos) << request;
    EXPECT_NE(request.find("ExportROE.1.BLK"), std::string::npos) << request;
    ASSERT_EQ(messages.shown().size(), 1u);
    // The place the user picks is not known on this side, so the message gives the bare file name
    // and no path.
    EXPECT_EQ(messages.shown()[0].text.rfind("ROEWeb export saved as\n\nExportROE.1.BLK\n\n", 0), 0u);
}

TEST_F(Leaverform, TerminateSetsTheTermDateUnderTheRecordLock) {
    INTISAM(8, 8, 4);
    MKN_SETUP(pay.c_str(), "01");
    paymast_openOrCreate();
    // The lookup gives the position of Adams' record in the master file, which the lock below is
    // placed on. It must be above 0, or no record was found.
    const long address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00001");
    paymast_close();
    CLISAM();
    db_forgetSetUp();
    ASSERT_GT(address, 0);

    // Yes comes last because it changes the master for good: the first two cases expect an empty
    // date, and a terminated Adams would bring up another question on loading.
    struct Case {
        const char* name;
        int answer; // 0 Yes, 1 No
        bool locked;
        std::vector<std::string> texts;
        const char* termDate;
    } cases[] = {
        {"No", 1, false, {"Do you wish to terminate this employment?\n\n"}, ""},
        {"locked",
         0,
         true,
         {"Do you wish to terminate this employment?\n\n",
          "Employee Record is locked by another user (Unknown)"},
         ""},
        {"Yes", 0, false, {"Do you wish to terminate this employment?\n\n"}, "1226C5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRoeDlg& d = loadAdams(Road::PayAlone);
        pid_t holder = 0;
        // The record is locked from a second process, as another user's program would do it.
        if (c.locked) {
            const std::string file = (pay / "paymast.01").string(), at = std::to_string(address);
            char* argv[] = {const_cast<char*>(QORKIT_PATH),  const_cast<char*>("lock"),
                            const_cast<char*>(file.c_str()), const_cast<char*>(at.c_str()),
                            const_cast<char*>("60"),         nullptr};
            const std::string out = tmp.file("held.txt");
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // Sends the holder's standard output to a file, which tells this test when the lock is
            // in place.
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_EQ(posix_spawn(&holder, QORKIT_PATH, &actions, nullptr, argv, environ), 0);
            posix_spawn_file_actions_destroy(&actions);
            // Waits up to 1200 times 50 ms, one minute, for the holder's first output. Issuing
            // earlier could find the record still free.
            for (int i = 0; i < 1200 && readAll(out).empty(); ++i)
                QTest::qWait(50);
            ASSERT_FALSE(readAll(out).empty());
        }
        messages.answer(c.answer);
        // No output is chosen: Continue alone leads to the termination question.
        issue(d, {}, true);
        if (holder > 0) {
            // Ends the holder and waits for it, so the lock is gone before the master is read
            // back.
            kill(holder, SIGTERM);
            int status = 0;
            waitpid(holder, &status, 0);
        }
        EXPECT_EQ(messages.texts(), c.texts);
        EXPECT_EQ(messages.shown()[0].caption, "Terminate Employee");
        // Continue unloads the employee in all three cases, even after No or when the record was
        // locked.
        EXPECT_FALSE(d.loaded());
        dialog.reset();
        // The date stored after Yes is the last day paid from the form, 1226C5, and not the final
        // pay period, 1225C5.
        EXPECT_EQ(masterField("00001", 19), c.termDate);
        g_session = SessionEnvironment{};
    }
}

TEST_F(Leaverform, StartsAsTheMenuStartsIt) {
    environment(Road::Suite);
    // Lets the program run without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // An array and not a literal, because argv needs text that is not const.
    char program[] = LEAVERFORM_PATH;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    // Ends and collects the program however the test is left, also when a later step fails.
    struct Ender {
        pid_t pid;
        ~Ender() {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    } ender{pid};
    // Up with the client's files open: the EI periods are the last it opens.
    const fs::path ei = fs::canonical(pay / "payeiPeriod.01");
    bool open = false;
    for (int i = 0; i < 1200 && !open; ++i) {
        // The program may end, or close a file, between listing and reading. Such an error goes
        // into ec and counts as not found yet.
        std::error_code ec;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec) == ei)
                open = true;
        if (!open)
            QTest::qWait(50);
    }
    EXPECT_TRUE(open);
    int status = 0;
    // With WNOHANG the result is 0 while the program is still running, and its process number if
    // it has already ended.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
}

} // namespace

namespace {

// The README's road on the demo's own data, without a window: the demo's data tool, its pay
// run, the ROE Web file of a demo employee (valid against the schema), then the month end.
TEST_F(Leaverform, TheDemosRoadWritesAValidRoeFileThenClosesTheMonth) {
    // The fixture's own client is thrown away, so the demo tool starts from nothing.
    fs::remove_all(pay);
    ASSERT_EQ(std::system((std::string(QOR_DEMODATA) + " '" + pay.string() + "' >/dev/null").c_str()), 0);
    ASSERT_EQ(
        std::system((std::string(QOR_POSTRUN) + " '" + pay.string() + "/' 01 1218C6 >/dev/null").c_str()), 0);
    std::tm noon{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 18 December 2026, the day of the pay
    // run. Noon keeps clear of a change of date, and -1 leaves daylight time to mktime.
    noon.tm_year = 126, noon.tm_mon = 11, noon.tm_mday = 18, noon.tm_hour = 12, noon.tm_isdst = -1;
    date_setNow(std::mktime(&noon));
    // Sets the clock back on every way out, so later tests do not run in 2026.
    struct Clock {
        ~Clock() { date_setNow(0); }
    } clock;

    CRoeDlg& d = start(Road::PayAlone);
    ASSERT_TRUE(d.OnEmployeeEnter("1")) << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(messages.texts().empty())
        << "the demo's SIN is valid: " << ::testing::PrintToString(messages.texts());
    EXPECT_TRUE(sin_isValid(d.record().sin)) << d.record().sin;
    d.combo(CRoeDlg::IdReason)->SetValue("E");
    d.input(CRoeDlg::IdLastDayPaid)->SetValue("1218C6");
    EXPECT_EQ(d.input(CRoeDlg::IdIssueDate)->GetValueStr(), "1218C6");
    std::string insured = d.list()->GetItemText(0, 3);
    // The list groups thousands and the file does not, so 27,931.00 would have to be looked for as
    // 27931.00.
    std::erase(insured, ',');
    EXPECT_NE(insured, "0.00") << "the December pay is insurable";
    messages.clear();
    const std::string target = tmp.file("demo-roe.BLK");
    files.answer(target);
    issue(d, {RoeOutputXml}, false);
    ASSERT_EQ(messages.shown().size(), 1u) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(messages.shown()[0].caption, "EFile");
    const std::string text = readAll(target);
    EXPECT_NE(text.find("<B8>" + d.record().sin + "</B8>"), std::string::npos) << text;
    EXPECT_NE(text.find("<AMT>" + insured + "</AMT>"), std::string::npos) << text;
    // The window goes first, because the month end needs the client to itself.
    dialog.reset();

    // The month end through the shared close, as Payroll Period Close runs it.
    CLISAM();
    // The path is kept with a slash at its end, since file names are added straight to it.
    g_session.payPath = pay.string() + "/";
    g_session.payClient = "01";
    g_closeout = CloseoutState{};
    closeout_loadModuleTables();
    INTISAM(20, 20, 4);
    // One before the close and 0 after it shows that the close cleared the month's transactions,
    // and not that there were none.
    ASSERT_EQ(closeout_monthlyTransactionsExist(MODULE_PAY), 1);
    // The client is taken before the copy and the run, and given back after them. The copy comes
    // before the run, while the month's transactions are still there.
    ASSERT_TRUE(payrollclose_takeClient("Month End")) << ::testing::PrintToString(messages.texts());
    ASSERT_TRUE(payrollclose_safetyCopy('M'));
    g_closeout.closeMode = CLOSE_MONTH;
    MKN_SETUP(g_session.payPath.c_str(), "01");
    payname_loadHeader();
    EXPECT_EQ(payrollclose_run(CLOSE_MONTH), 1);
    payrollclose_releaseClient();
    EXPECT_TRUE(payrollclose_writeCloseLog(true));
    EXPECT_EQ(closeout_monthlyTransactionsExist(MODULE_PAY), 0);
    // A flat record file with no records starts with "0" and a line end, so any other start means
    // the copy holds records.
    EXPECT_NE(readAll(pay / "autoback" / "paysumtx.01M").substr(0, 2), "0\n")
        << "the month's copy holds the run";
    EXPECT_NE(readAll(pay / "payclslg.01").find("Month - "), std::string::npos);

    // Skipping leaves the test at once, so it comes after every check that can do without the
    // schema.
    if (roeSchemaFolderMissing())
        GTEST_SKIP()
            << "the shared reference folder (../shared/reference/schemas/roe) is missing: the ROE file "
               "was not checked against the schema";
    int status = -1;
    const std::string out = validateRoeXml(target, &status);
    EXPECT_EQ(status, 0) << out << text;
}

} // namespace
