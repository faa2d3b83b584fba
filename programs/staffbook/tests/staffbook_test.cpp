/*
 * Drives the employees window as a user would, by selecting, typing and clicking, and checks its
 * mode, buttons, fields, messages and files. Most cases use the Staffbook fixture: start() opens
 * the window on a small payroll client by one of two roads, PayAlone or Suite, and files or rights
 * that a case needs are written before that call. Message boxes are scripted, so answers are
 * queued before the action and the texts read after it, with messages.clear() between steps.
 * Record counts and competing locks go through a separate kit program, which shows what other
 * processes see rather than what the window believes.
 */
#include "staffbookfixture.h"
#include "numtext.h"
#include "taxtable.h"
#include "qorservices.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <cstring>
#include <fstream>

namespace {

// A carry moves left through the digits, so 00099 becomes 00100, while 0A129 changes only in its
// last two places. When the carry has nowhere to go, past the first digit of 99999 or into the
// second Z of ZZ9Z9, the result is an empty string and not a wrapped number that might belong to
// somebody.
TEST(EmployeeId, IncrementsWithCarryAndOverflow) {
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {{"00041", "00042"}, {"00099", "00100"}, {"0A129", "0A130"}, {"99999", ""}, {"ZZ9Z9", ""}};
    for (const Case& c : cases) {
        std::string id = c.from;
        employeeId_increment(id);
        EXPECT_EQ(id, c.to) << c.from;
    }
    // An id shorter than five characters is valid and gets leading zeros from normalising, so 1
    // becomes 00001. A slash or a sixth character makes it invalid.
    EXPECT_TRUE(employeeId_isValid("A12"));
    EXPECT_FALSE(employeeId_isValid("1/2"));
    EXPECT_FALSE(employeeId_isValid("123456"));
    EXPECT_EQ(employeeId_normalise("1"), "00001");
}

TEST_F(Staffbook, ListsActiveEmployeesInNameOrder) {
    CEmployeesDlg& d = start(Road::PayAlone);
    // This is an ASSERT so that an empty list ends the case here, before row 0 is read.
    ASSERT_GE(d.list()->GetRowCount(), 3);
    EXPECT_EQ(d.list()->GetItemText(0, 0), "Adams, Alice<br><font color=#A0A0A0>1</font>");
    EXPECT_EQ(d.list()->GetRowCount(), 3);
    // The combo's text pads the id to six characters before the dash. Unlike the list, the combo
    // also holds the terminated employee, marked with an x before the name, which is why the list
    // has three rows while id 9 can still be found here.
    EXPECT_EQ(d.idCombo()->itemData(0, Qt::UserRole + 1).toString().toStdString(), "1     - Adams, Alice");
    const int last = d.idCombo()->count() - 1;
    EXPECT_EQ(d.idCombo()->itemData(last, Qt::UserRole + 1).toString().toStdString(), "9     - x Zed, Tom");
    EXPECT_EQ(d.mode(), EmployeeMode::Idle);
    EXPECT_EQ(d.shownButtons(), (std::vector<std::string>{"New Employee", "&Close"}));
    // Zed opens when typed.
    EXPECT_EQ(d.OnEmployeeIdEnter("9"), 0);
    EXPECT_TRUE(d.terminated());
    // Reactivate appears because the employee is terminated; an active one in edit mode gets the
    // same buttons without it.
    EXPECT_EQ(d.shownButtons(), (std::vector<std::string>{"Save", "Utilities", "Reactivate", "Delete", "&Cancel"}));
}

// The two flag strings differ only in the character at index 5, counted from zero. Clearing it
// takes away New Employee and Edit Employee but leaves Documents, which payroll alone does not
// offer at all.
TEST_F(Staffbook, ButtonsFollowModeAndRights) {
    struct Case {
        const char* name;
        bool payAlone;
        const char* payFlags;
        std::vector<std::string> idle, view;
    } cases[] = {
        {"payroll alone", true, "", {"New Employee", "&Close"}, {"New Employee", "Edit Employee", "&Cancel"}},
        {"code 5", false, "11111111111111111", {"New Employee", "&Close"},
         {"New Employee", "Edit Employee", "Documents", "&Cancel"}},
        {"no code 5", false, "11111011111111111", {"&Close"}, {"Documents", "&Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rights are written before start(), so they are in place when the window opens.
        if (!c.payAlone)
            test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, c.payFlags);
        CEmployeesDlg& d = start(c.payAlone ? Road::PayAlone : Road::Suite);
        EXPECT_EQ(d.shownButtons(), c.idle);
        // The qualified name calls QTableView's own selectRow, whatever the list class may declare
        // under that name. Selecting a row opens the employee for viewing, while typing an id
        // opens for editing if the rights allow it.
        d.list()->QTableView::selectRow(0);
        EXPECT_EQ(d.mode(), EmployeeMode::View);
        EXPECT_EQ(d.shownButtons(), c.view);
        d.button("&Cancel")->click();
        EXPECT_EQ(d.mode(), EmployeeMode::Idle);
        // Enter without the right to edit opens for viewing only.
        d.OnEmployeeIdEnter("1");
        // The expected mode hangs on the text of the case's name, so renaming "no code 5" in the
        // table would break this check.
        EXPECT_EQ(d.mode(), std::string(c.name) == "no code 5" ? EmployeeMode::View : EmployeeMode::Edit);
        if (d.mode() == EmployeeMode::Edit) {
            EXPECT_EQ(d.shownButtons(), (std::vector<std::string>{"Save", "Utilities", "Delete", "&Cancel"}));
        }
        // Each round must start clean. The window goes first, while its files are still open, then
        // the ISAM session, the global session data, the security files and the environment;
        // anything left over would give the next round the rights or the road of this one.
        dialog.reset();
        CLISAM();
        g_session = SessionEnvironment{};
        fs::remove(win / "qorsecurity");
        fs::remove(win / "qorsecurity_user");
        for (const char* name : {"QORPAYALONE", "QORUSER", "QORCTLFILE"})
            unsetenv(name);
    }
}

// Locks are tested in both directions: first another process holds the record and the window must
// refuse it, then the window edits and the other process must be refused.
TEST_F(Staffbook, RecordLockOfAnotherProcessRefusesEdit) {
    test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, "11111111111111111");
    CEmployeesDlg& d = start(Road::Suite);
    d.list()->QTableView::selectRow(0);
    // The kit's lock command takes a record address, not an employee id. Viewing the employee
    // supplies it, and the view is cancelled before the other process starts.
    const long address = d.currentAddress();
    ASSERT_GT(address, 0);
    d.button("&Cancel")->click();
    // Another process holds the record for a while.
    const std::string holder = std::string(QORKIT_PATH) + " lock " + (pay / "paymast.01").string() + " " +
                               std::to_string(address) + " 30 >" + tmp.file("held.txt") + " 2>&1 & echo $!";
    const std::string pid = test_commandOutput(holder);
    // Waits up to 200 times 50 ms, or 10 seconds, for the holder to report. Going on sooner could
    // let the window open the record before the lock exists.
    for (int i = 0; i < 200 && test_commandOutput("cat " + tmp.file("held.txt")).empty(); ++i)
        QTest::qWait(50);
    messages.clear();
    // A refused record returns 1 and leaves the window idle; it does not fall back to viewing.
    EXPECT_EQ(d.OnEmployeeIdEnter("1"), 1);
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Employee Record is locked by another user (Unknown)"}));
    EXPECT_EQ(d.mode(), EmployeeMode::Idle);
    test_commandOutput("kill " + pid);
    // Gives the killed process time to end and its lock time to go before the record is opened
    // again.
    QTest::qWait(200);

    // While this program edits, the other is refused and the note carries a time stamp.
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    EXPECT_EQ(d.mode(), EmployeeMode::Edit);
    const std::string refused = test_commandOutput(std::string(QORKIT_PATH) + " lock " + (pay / "paymast.01").string() + " " +
                                    std::to_string(address) + " 2>&1");
    EXPECT_NE(refused.find("refused"), std::string::npos) << refused;
    // The lock note lives as long as the edit: one record while the employee is open, none after
    // Cancel.
    EXPECT_EQ(test_commandOutput(std::string(QORKIT_PATH) + " count " + (win / "qorLockAdvise.qor").string()), "1\n");
    d.button("&Cancel")->click();
    EXPECT_EQ(test_commandOutput(std::string(QORKIT_PATH) + " count " + (win / "qorLockAdvise.qor").string()), "0\n");
}

TEST_F(Staffbook, NewEmployeeProposesNextNumberAndDefaults) {
    CEmployeesDlg& d = start(Road::PayAlone);
    // The highest id in the client is 00009, so the next one proposed is 00010.
    EXPECT_EQ(CEmployeesDlg::ProposeEmployeeId(), "00010");
    std::string asked;
    // The asker stands in for the prompt and returns what a user would type. It keeps the
    // proposal, so the case can see that OnNewEmployee offers the same number as
    // ProposeEmployeeId.
    d.setIdAsker([&](const std::string& proposal) {
        asked = proposal;
        return std::string("1/2");
    });
    d.OnNewEmployee();
    EXPECT_EQ(asked, "00010");
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Employee ID may contain only letters and digits"}));
    EXPECT_EQ(d.mode(), EmployeeMode::Idle);
    messages.clear();
    // A bare 1 must be padded to 00001 before the lookup, or the existing employee would not be
    // found.
    d.setIdAsker([](const std::string&) { return std::string("1"); });
    d.OnNewEmployee();
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown()[0].text, "* Employee already Exists *");
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    d.setIdAsker([](const std::string&) { return std::string("42"); });
    d.OnNewEmployee();
    EXPECT_EQ(d.mode(), EmployeeMode::New);
    EXPECT_EQ(d.currentId(), "00042");
    // These are the values a new record starts with, before anything is typed.
    EXPECT_EQ(d.FieldText(0, 8), "26");
    EXPECT_EQ(d.FieldText(0, 14), "H");
    EXPECT_EQ(d.FieldText(0, 109), "ON");
    EXPECT_EQ(d.FieldText(0, 12), "4.00");
    // The hiring date is compared in its stored form through GetValueStr, since the text on screen
    // may be formatted differently.
    EXPECT_EQ(static_cast<CQOR_Input*>(d.FieldWidget(0, 118))->GetValueStr(), date_today());
    EXPECT_EQ(std::string(date_today()).size(), 6u);
    EXPECT_FALSE(d.FieldWidget(0, 19)->isEnabled());
    EXPECT_EQ(d.shownButtons(), (std::vector<std::string>{"Save", "&Cancel"}));
}

TEST_F(Staffbook, DeleteRemovesTheEmployeesRecords) {
    CEmployeesDlg& d = start(Road::PayAlone);
    // The two amounts sit on either side of the limit under which year-to-date gross counts as
    // nothing: 0.00001 still blocks the delete, 0.000001 does not.
    setYtdGross("00001", "0.00001");
    setYtdGross("00002", "0.000001");
    // Adams has earnings of the year: refused.
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0) << ::testing::PrintToString(messages.texts());
    messages.clear();
    d.OnDelete();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cannot delete since as Employee has YTD Earnings"}));
    d.button("&Cancel")->click();
    // Zed has none; both questions answered Yes.
    ASSERT_EQ(d.OnEmployeeIdEnter("9"), 0);
    messages.clear();
    // One answer is enough here. Employee 9 is already terminated, so the warning is skipped and
    // only the final question comes.
    messages.answer(AnswerYes);
    d.OnDelete();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Delete this employee ?\n\nYou cannot undo this action"}));
    EXPECT_EQ(d.mode(), EmployeeMode::Idle);
    // The client starts with four master records. Counting from another process shows that the
    // record has left the file and not just the window.
    EXPECT_EQ(test_commandOutput(std::string(QORKIT_PATH) + " count " + (pay / "paymast.01").string()), "3\n");
    EXPECT_EQ(d.idCombo()->findText("00009"), -1);
    // Bob's tiny gross passes; not terminated, so the warning comes first.
    ASSERT_EQ(d.OnEmployeeIdEnter("2"), 0);
    messages.clear();
    // Answers are used in the order queued: the first is for the warning, the second for the
    // delete question.
    messages.answer(AnswerYes);
    messages.answer(AnswerYes);
    d.OnDelete();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Warning, Employee has not been terminated\n\nContinue ?",
                                                          "Delete this employee ?\n\nYou cannot undo this action"}));
    EXPECT_EQ(test_commandOutput(std::string(QORKIT_PATH) + " count " + (pay / "paymast.01").string()), "2\n");
    // Employees 1 and 3 remain. Employee 9 was never in this list, so only the second delete
    // shortens it.
    EXPECT_EQ(d.list()->GetRowCount(), 2);
}

TEST_F(Staffbook, TabsPayRatesAndNotes) {
    CEmployeesDlg& d = start(Road::PayAlone);
    std::vector<std::string> tabs;
    for (int i = 0; i < d.tabs()->count(); ++i)
        tabs.push_back(d.tabs()->tabText(i).toStdString());
    // There is no Auto Deposit tab, because this client has no bank setup file.
    EXPECT_EQ(tabs, (std::vector<std::string>{"Pay Rates", "Deductions / Benefits", "Admin", "Notes", "Slips"}));
    d.list()->QTableView::selectRow(0);
    EXPECT_EQ(d.FieldText(1, 3), "25.00");
    EXPECT_EQ(d.notes()->GetText().substr(0, 11), "Sample note");
    EXPECT_FALSE(d.notes()->isEnabled());
    // Only the label's start is compared, as the age itself changes with the date of the run.
    EXPECT_EQ(d.ageLabel()->text().left(5).toStdString(), "Age: ");
}

TEST_F(Staffbook, OpensNoRecordWhileARunOverAllEmployeesHoldsThem) {
    // The exclusive hold is taken before the window starts. The window must still open, but
    // neither an existing nor a new employee may be opened until the hold is released.
    CEmployeeProgramLock globalChanges;
    ASSERT_TRUE(globalChanges.HoldAlone((pay / "emplock.01").string()));
    CEmployeesDlg& d = start(Road::PayAlone);
    const std::string refused = "Employee Record is locked by another user (Unknown)";
    messages.clear();
    d.OnEmployeeIdEnter("1");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{refused});
    EXPECT_NE(d.mode(), EmployeeMode::Edit);
    messages.clear();
    // The id is free and valid, so the lock is the only thing left that can refuse it.
    d.setIdAsker([](const std::string&) { return std::string("42"); });
    d.OnNewEmployee();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{refused});
    EXPECT_EQ(d.mode(), EmployeeMode::Idle);
    // Once the run has ended the employee opens, and the program holds its lock again.
    globalChanges.Release();
    messages.clear();
    EXPECT_EQ(d.OnEmployeeIdEnter("1"), 0);
    EXPECT_EQ(d.mode(), EmployeeMode::Edit) << ::testing::PrintToString(messages.texts());
    // Opening the employee has made the window take its shared hold, so the exclusive one can no
    // longer be had.
    EXPECT_FALSE(globalChanges.HoldAlone((pay / "emplock.01").string()));
}

TEST_F(Staffbook, HoldsTheEmployeeProgramLockWhileOpen) {
    start(Road::PayAlone);
    const std::string lock = (pay / "emplock.01").string();
    ASSERT_TRUE(fs::exists(lock));
    EXPECT_FALSE(CEmployeeProgramLock::IsFree(lock));
    CEmployeeProgramLock second;
    // Ordinary holds are shared: a second holder gets in although IsFree says no. It releases
    // before the window closes, so the last check depends on the window's hold alone.
    EXPECT_TRUE(second.Hold(lock));
    second.Release();
    dialog->button("&Close")->click();
    EXPECT_TRUE(CEmployeeProgramLock::IsFree(lock));
}


TEST_F(Staffbook, EighteenPayCodesFillThreeColumnsAndViewedFieldsRefuseTyping) {
    // The codes are written in a session of their own, closed again before start(), so the window
    // finds them already in the file when it opens its own.
    INTISAM(8, 8, 4);
    MKN_SETUP(pay.c_str(), "01");
    CPayCodeFile codes(31, 32);
    ASSERT_TRUE(codes.OpenFiles("", ""));
    for (int code = 4; code <= 18; ++code) {
        codes.ClearFields();
        char id[4];
        // Codes are stored as two digits with a leading zero, so 4 is written as 04.
        std::snprintf(id, sizeof id, "%02d", code);
        codes.SetField(PC_ID, id);
        codes.SetField(PC_NAME, (std::string("Code ") + id).c_str());
        codes.SetField(PC_ACTIVE_FLAG, "Y");
        ASSERT_TRUE(codes.WriteRecord(true));
    }
    codes.CloseFiles();
    CLISAM();
    CEmployeesDlg& d = start(Road::PayAlone);
    std::vector<std::pair<int, int>> rates; // pay code, label column
    // Entries of source 1 are the pay rates, and their field number is the pay code.
    for (const FieldControlEntry& e : d.fieldControls())
        if (e.source == 1)
            rates.emplace_back(e.field, e.labelColumn);
    ASSERT_EQ(rates.size(), 16u);
    // A column takes six codes: 1 to 6 have their label at 1, 7 to 12 at 21, and 13 to 18 at 41.
    for (const auto& [code, labelColumn] : rates)
        EXPECT_EQ(labelColumn, code <= 6 ? 1 : code <= 12 ? 21 : 41) << code;

    d.list()->QTableView::selectRow(0);
    // A field being viewed can take the focus, but a typed key must leave its text alone and raise
    // the Viewing balloon.
    auto* last = static_cast<CQOR_Input*>(d.FieldWidget(0, 2));
    const QString before = last->text();
    last->setFocus();
    QTest::keyClicks(last, "x");
    EXPECT_EQ(last->text(), before);
    ASSERT_FALSE(CBalloonMsgWnd::live().empty());
    EXPECT_EQ(CBalloonMsgWnd::live().back()->title().toStdString(), "Viewing");
}

TEST_F(Staffbook, NotesReadFromTheOemCodePageAndAgeOfACenturyIsZero) {
    CEmployeesDlg& d = start(Road::PayAlone);
    // The shared note record is cleared first, so no field of an earlier note ends up in the new
    // one.
    paynotm_record().clearSlots();
    char employee[] = "00001", line[] = "02", text[] = "Caf\x82";
    paynotm_copyField(NOTE_EMPLOYEE, employee, 1);
    paynotm_copyField(NOTE_LINE, line, 1);
    paynotm_copyField(NOTE_TEXT, text, 1);
    paynotm_addRecord();
    d.list()->QTableView::selectRow(0);
    EXPECT_EQ(d.notes()->GetText(), "Sample note\r\nCaf\xe9" /* the Windows code page */);
    EXPECT_EQ(d.button("&Cancel")->isVisible(), true);
    d.button("&Cancel")->click();
    // A birth a century back shows an age of 0.
    d.setIdAsker([](const std::string&) { return std::string("77"); });
    d.OnNewEmployee();
    auto* birth = static_cast<CQOR_Input*>(d.FieldWidget(0, EMP_DATE_OF_BIRTH));
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    char born[8];
    // The field takes month, day and a two-digit year, 99 years back from today. On 5 March 2026
    // that is 030527, and the label must then read 0 and not 99.
    std::snprintf(born, sizeof born, "%02d%02d%02d", today.tm_mon + 1, today.tm_mday, (today.tm_year + 1900 - 99) % 100);
    birth->SetValue(born);
    d.ShowAge();
    EXPECT_EQ(d.ageLabel()->text().toStdString(), "Age: 0");
}

TEST_F(Staffbook, ViewingWithBankFilesMakesAMissingBankAccount) {
    // This setup file must exist before the window is built, since it decides whether the Auto
    // Deposit tab is there.
    tmp.write("pay/paydepinfo.01", "Enabled\n");
    const std::string count = std::string(QORKIT_PATH) + " count " + (pay / "paydepos.01").string();
    const std::string before = test_commandOutput(count);
    CEmployeesDlg& d = start(Road::PayAlone);
    std::vector<std::string> tabs;
    for (int i = 0; i < d.tabs()->count(); ++i)
        tabs.push_back(d.tabs()->tabText(i).toStdString());
    EXPECT_EQ(tabs, (std::vector<std::string>{"Pay Rates", "Deductions / Benefits", "Admin", "Auto Deposit", "Notes",
                                              "Slips"}));
    d.list()->QTableView::selectRow(1); // Brown has no bank account
    EXPECT_EQ(d.mode(), EmployeeMode::View);
    // Just viewing an employee writes to the bank file here: one record is added for the account
    // that was missing. The new record's fields still stay disabled, as in any view.
    EXPECT_EQ(std::stoi(test_commandOutput(count)), std::stoi(before) + 1);
    EXPECT_FALSE(d.FieldWidget(2, 5)->isEnabled());
}

// This client has the right to documents but no storage set up for them, so the button's action
// ends in a single message.
TEST_F(Staffbook, DocumentsNeedTheDocumentStorage) {
    test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, "11111111111111111");
    CEmployeesDlg& d = start(Road::Suite);
    d.list()->QTableView::selectRow(0);
    messages.clear();
    d.OnDocuments();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Employee Documents");
    EXPECT_EQ(d.documentsIcon(), 0);
}

// The employee search of the shared library, played by a stand-in that picks Brown.
std::string g_searchedFrom;
// The service is a plain function pointer and cannot capture anything, so the client and the
// search text are kept in a global. The returned id is a string literal and stays valid after the
// call.
const char* pickBrown(const char*, const char* client, const char* text) {
    g_searchedFrom = std::string(client) + ":" + text;
    return "00003";
}

TEST_F(Staffbook, SearchButtonAndQuestionMarkOpenTheEmployeeSearch) {
    // The service table is shared by the whole process. It is saved here and put back at the end,
    // or later cases would search through pickBrown.
    const QorServices saved = qor_services();
    QorServices services = saved;
    services.pyEmployeeSearch = pickBrown;
    qor_setServices(services);
    CEmployeesDlg& d = start(Road::PayAlone);
    EXPECT_EQ(d.idCombo()->searchKind(), 9);
    d.searchButton()->click();
    // The button searches with an empty start text, so nothing follows the colon. The employee
    // picked is then opened for editing, just as if the id had been typed.
    EXPECT_EQ(g_searchedFrom, "01:");
    EXPECT_EQ(d.mode(), EmployeeMode::Edit);
    EXPECT_EQ(d.currentId(), "00003");
    d.OnCancel();
    // A question mark typed after a start searches from that start.
    d.idCombo()->lineEdit()->setText("Br?");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the event can live on the stack and the
    // result can be checked at once. The question mark itself is not passed on: Br? searches from
    // Br.
    QApplication::sendEvent(d.idCombo(), &enter);
    EXPECT_EQ(g_searchedFrom, "01:Br");
    EXPECT_EQ(d.currentId(), "00003");
    qor_setServices(saved);
}

TEST_F(Staffbook, DocumentsRunTheDocumentProgramForTheEmployee) {
    test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, "11111111111111111");
    // Only the environment is prepared here, instead of calling start(), because the document
    // storage, its control file entry and the program must all be in place before the window is
    // built.
    environment(Road::Suite);
    const fs::path inv = tmp.path() / "inv";
    fs::create_directories(inv);
    tmp.write("inv/invsetup.inf", "INVDOCUMENTS 01\n");
    {
        // The entry is appended to keep what the control file already has, and the block closes
        // the stream so that the line is on disk before the window reads it.
        std::ofstream ctl(tmp.file("qor.ctl"), std::ios::app);
        ctl << "inv=" << inv.string() << "\n";
    }
    setenv("QORINVCL", "01", 1);
    fs::create_directories(tmp.path() / "bin");
    // A test child is placed under the document program's name. It starts in that program's stead
    // and records the environment it was given.
    placeProgram(QOR_TEST_CHILD, tmp.path() / "bin" / "deedkeeper.qor");
    proc_setProgramFolder((tmp.path() / "bin").string());
    setenv("QORTEST_CHILD", "record", 1);
    setenv("QORTEST_RECORD", tmp.file("deeds.txt").c_str(), 1);
    dialog = std::make_unique<CEmployeesDlg>();
    dialog->show();
    CEmployeesDlg& d = *dialog;
    d.list()->QTableView::selectRow(0);
    ASSERT_EQ(d.mode(), EmployeeMode::View);
    messages.clear();
    d.OnDocuments();
    EXPECT_TRUE(messages.shown().empty());
    // The child runs on its own time, so its record is read through a helper that waits for it to
    // be written.
    const std::string seen = tmp.readOnceWritten("deeds.txt", "QORPASS");
    // The newline is part of each expected text, so a longer value that merely starts the same,
    // such as QORCE=10, does not pass.
    for (const char* line : {"QORCE=1\n", "QORLINENO=E\n", "QORPIPENAME=NONE\n", "QORFOCUSMENU=NO\n"})
        EXPECT_NE(seen.find(line), std::string::npos) << line << " in " << seen;
    // The variables meant for the child must not stay behind in this process; unset and empty are
    // both accepted.
    const char* after = std::getenv("QORLINENO");
    EXPECT_TRUE(!after || !*after);
    // No document server answers here, so there is no icon.
    EXPECT_EQ(d.documentsIcon(), 0);
}

TEST_F(Staffbook, DeleteQuestionsDefaultToNo) {
    CEmployeesDlg& d = start(Road::PayAlone);
    struct Case {
        const char* id;
        std::vector<int> answers; // then Enter: the default
        const char* question;
    };
    const Case cases[] = {
        {"3", {}, "Warning, Employee has not been terminated\n\nContinue ?"},
        {"3", {AnswerYes}, "Delete this employee ?\n\nYou cannot undo this action"},
        {"9", {}, "Delete this employee ?\n\nYou cannot undo this action"},
    };
    // Each case queues its Yes answers and lets the next question take its default. One box more
    // than the answers must therefore appear, and the default must stop the delete with the
    // employee still open for editing.
    for (const Case& c : cases) {
        ASSERT_EQ(d.OnEmployeeIdEnter(c.id), 0) << c.id;
        messages.clear();
        for (int a : c.answers)
            messages.answer(a);
        d.OnDelete();
        ASSERT_EQ(messages.shown().size(), c.answers.size() + 1) << c.question;
        EXPECT_EQ(messages.shown().back().text, c.question);
        EXPECT_EQ(messages.shown().back().buttons, MsgYesNo) << c.question;
        EXPECT_EQ(messages.shown().back().defaultButton, AnswerNo) << c.question;
        EXPECT_EQ(d.mode(), EmployeeMode::Edit) << c.question;
        d.button("&Cancel")->click();
    }
    // All four records are still there, so no case deleted anything on the way.
    EXPECT_EQ(test_commandOutput(std::string(QORKIT_PATH) + " count " + (pay / "paymast.01").string()), "4\n");
}

// Here No is an explicit answer to the first question, not the default, and the second question
// must not be asked.
TEST_F(Staffbook, DeleteStopsAtTheFirstNo) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("3"), 0);
    messages.clear();
    messages.answer(AnswerNo);
    d.OnDelete();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Warning, Employee has not been terminated\n\nContinue ?");
    EXPECT_EQ(d.mode(), EmployeeMode::Edit);
}

TEST_F(Staffbook, MainWindowLayout) {
    CEmployeesDlg& d = start(Road::PayAlone);
    d.list()->QTableView::selectRow(0);
    // The window asks for 1300 x 750; a smaller screen gets what fits.
    const QSize screen = d.screen()->availableGeometry().size();
    // The exact size is compared only where the screen has room for it, so the case also passes on
    // a small virtual display.
    if (screen.width() >= 1300 && screen.height() >= 750) {
        EXPECT_EQ(d.size(), QSize(1300, 750));
    }
    EXPECT_EQ(d.list()->x(), 0);
    EXPECT_EQ(d.list()->width(), 210);
    EXPECT_GT(d.tabs()->x(), d.list()->width());
    // Once under a real display: QOR_SCREENSHOT names the picture of the window.
    if (const char* shot = std::getenv("QOR_SCREENSHOT"))
        d.grab().save(shot);
}

// Builds its client without the fixture, because here the window's constructor is expected to end
// the process.
TEST(StaffbookRecordSize, AShortMasterRecordEndsTheProgram) {
    TempFolder tmp;
    const fs::path pay = tmp.path() / "pay";
    fs::create_directories(pay);
    payrollFixture_createClient(pay, "01");
    INTISAM(4, 4, 4);
    fs::remove(pay / "paymast.01");
    // The master file is replaced by one with 1472-byte records, one byte short of the 1473 the
    // program expects.
    ASSERT_EQ(CREDAT(1, (pay / "paymast.01").c_str(), 1472, 8192, 3), 0);
    CLISAM();
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    // The statement runs in a child process, so the exit and the message handler do not touch this
    // one. The child takes over the environment, which is why the variables are set before.
    EXPECT_EXIT(
        {
            msg_setHandler([](const std::string& text, const std::string&, int) {
                // EXPECT_EXIT matches its pattern against standard error only, so the handler
                // prints the message there. The pattern is a regular expression, hence the escaped
                // brackets and parentheses.
                std::fprintf(stderr, "[%s]\n", text.c_str());
                return int(AnswerOk);
            });
            CEmployeesDlg d;
        },
        ::testing::ExitedWithCode(1),
        "\\[Employee record Size is Incorrect \\(Actual:1472\\)\\(Expected:1473\\)\n\nCall Tessaly Data\\]");
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
}

TEST_F(Staffbook, InfoTipsOfTheTaxCreditsAndTheDates) {
    CEmployeesDlg& d = start(Road::PayAlone);
    struct Case {
        int field;
        const char* title;
        const char* start;
    } cases[] = {
        {11, "TD1 - Personal Tax Credit Amount", "Federal Personal Tax Credits\n\nBasic Federal amount is "},
        {99, "TD1 - Personal Tax Credit Amount", "Provincial Personal Tax Credits\n\nBasic Provincial amount is "},
        {118, "Date Hired", "Date that employee was originally hired with company"},
        {18, "Date Started", "Date that employee started current employment period with company"},
        {112, "Vacation Exemptions", "List of Paycodes to be exempted from Vacation Accrual.\n\nExample: "},
    };
    for (const Case& c : cases) {
        auto* input = static_cast<CQOR_Input*>(d.FieldWidget(0, c.field));
        ASSERT_TRUE(input->hasInfoIcon()) << c.field;
        EXPECT_EQ(input->infoIcon()->title(), c.title) << c.field;
        // Only the beginning is compared, because the rest of some tips holds amounts or examples
        // that can change.
        EXPECT_EQ(input->infoIcon()->text().substr(0, std::strlen(c.start)), c.start) << c.field;
    }
    const std::string federal = static_cast<CQOR_Input*>(d.FieldWidget(0, 11))->infoIcon()->text();
    // The expected amount comes from the tax table and is printed without decimals, so this check
    // follows the table when its figures change.
    EXPECT_NE(federal.find(num_printf("amount is %.0f\n\nForm to calculate", g_federalTaxTable.basicAmount)),
              std::string::npos);
    EXPECT_TRUE(federal.ends_with("the CRA\n\nhttps://www.canada.ca/en/revenue-agency/services/forms-publications.html"));
    // A field without a tip shows that the icon is not simply put on every input.
    EXPECT_FALSE(static_cast<CQOR_Input*>(d.FieldWidget(0, 2))->hasInfoIcon());
}

} // namespace
