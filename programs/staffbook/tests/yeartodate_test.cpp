// The Slips tab, the Year to Date dialog with its two small dialogs, and the Utilities menu.
#include "eiperiodfile.h"
#include "numtext.h"
#include "paycodetable.h"
#include "deductiondefinition.h"
#include "reportctrl.h"
#include "slipspage.h"
#include "staffbookfixture.h"
#include "tracker.h"
#include "yeartodatedlg.h"
#include "yeartodatefile.h"

#include <QTabWidget>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Reads in binary so that two snapshots compare byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> column(CReportCtrl* list, int c) {
    std::vector<std::string> out;
    for (int row = 0; row < list->GetRowCount(); ++row)
        out.push_back(list->GetItemText(row, c));
    return out;
}

// Walks the tracker index from its first key until no positive address comes back, so the messages
// are in key order and back() is the entry with the highest key. It needs the tracker files open,
// so call it while the window is up.
std::vector<std::string> auditMessages() {
    std::vector<std::string> out;
    char key[64] = {};
    for (long at = FRSKEY(TRACKER_MAIN_KEY, key); at > 0; at = NXTKEY(TRACKER_MAIN_KEY, key)) {
        tracker_record().address = at;
        tracker_record().unpack(1);
        out.push_back(tracker_field(TRK_MESSAGE));
    }
    return out;
}

class YearToDate : public Staffbook {
protected:
    // The prior year's pair holding employee 00001 with a gross of 500.00.
    void writePriorYear() {
        // Opens and closes an ISAM session of its own, so it has to run before start. The pair is
        // created and closed again first, because CYearToDateFile opens the files itself.
        INTISAM(4, 4, 4);
        MKN_SETUP(pay.c_str(), "01");
        ASSERT_EQ(CREDAT(36, (pay / "payytd-2025.01").c_str(), 1011, 8192, 3), 0);
        ASSERT_EQ(CREIDX(37, (pay / "payydx-2025.01").c_str(), 5, 0, 0, 0, 8192, 3), 0);
        CLSFIL(36, 0);
        CLSFIL(37, 0);
        CYearToDateFile prior(2025, 36, 37);
        ASSERT_TRUE(prior.OpenFiles(pay.c_str(), "01"));
        prior.ClearFields();
        prior.SetField(YTD_EMPLOYEE, "00001");
        // Amounts are stored in hundredths without a point: 50000 is the 500.00 that the 2025
        // column shows.
        prior.SetField(YTD_GROSS, "50000");
        ASSERT_TRUE(prior.WriteRecord(true));
        prior.CloseFiles();
        CLISAM();
    }
    // Takes the stored form, so "123400" means 1234.00. The fields are unpacked before one is
    // overwritten, so the save carries the others along. Tests that change a record under the open
    // window enter the employee again afterwards.
    void setYtd(int field, const char* value) {
        const long at = EQLKEY(11, "00001");
        ASSERT_GT(at, 0);
        payytd_record().address = at;
        payytd_unpackFields(0);
        std::snprintf(payytd_field(field), 20, "%s", value);
        payytd_saveRecord(0);
    }
    // Runs the Year to Date dialog of employee 00001 with the script.
    void withYearToDate(CEmployeesDlg& d, std::function<void(CYearToDateDlg&)> script,
                        std::function<int(QDialog&)> inner = nullptr) {
        bool shown = false;
        // The runner gets each dialog the window wants to run. The Year to Date dialog is handed
        // to the script, and its own result, set by accept or reject, is passed back. A small
        // dialog that the script opens through OnChange comes through here again and goes to
        // inner; without an inner it counts as cancelled.
        d.setDialogRunner([&](QDialog& dialog) {
            if (auto* ytd = dynamic_cast<CYearToDateDlg*>(&dialog)) {
                shown = true;
                script(*ytd);
                return int(ytd->result());
            }
            return inner ? inner(dialog) : int(QDialog::Rejected);
        });
        d.OnUtilitiesCommand(CEmployeesDlg::kYearToDateCommand);
        // Without this check a command that opened no dialog would pass, since none of the
        // script's expectations would have run.
        EXPECT_TRUE(shown);
    }
};

TEST_F(YearToDate, SlipAndStubListsAndTheirFolders) {
    CEmployeesDlg& d = start(Road::PayAlone);
    d.list()->QTableView::selectRow(0);
    EXPECT_EQ(d.slipsPage()->t4List()->GetRowCount(), 0);
    EXPECT_EQ(d.slipsPage()->stubList()->GetRowCount(), 0);
    const fs::path t4 = pay / "PAYT4s.01" / "00001", stubs = pay / "PAYSTUBS.01" / "00001";
    fs::create_directories(t4);
    fs::create_directories(stubs);
    // The text file must be left out, and the years must come newest first although they are
    // written oldest first.
    for (const char* name : {"2012.pdf", "2024.pdf", "notes.txt"})
        tmp.write((fs::path("pay") / "PAYT4s.01" / "00001" / name).string(), "%PDF-1.4");
    for (const char* name : {"20260115-1234.pdf", "20260129-1240.pdf", "readme.txt"})
        tmp.write((fs::path("pay") / "PAYSTUBS.01" / "00001" / name).string(), "%PDF-1.4");
    d.slipsPage()->Load("00001");
    EXPECT_EQ(column(d.slipsPage()->t4List(), 0), (std::vector<std::string>{"2024", "2012"}));
    // The expected stubs are the folder's own enumeration reversed, by inserting each name at the
    // front. That order depends on the file system, so it is worked out at run time and not
    // written as a fixed list.
    std::vector<std::string> enumerated;
    for (const auto& entry : fs::directory_iterator(stubs))
        if (entry.path().extension() == ".pdf")
            enumerated.insert(enumerated.begin(), entry.path().filename().string());
    EXPECT_EQ(column(d.slipsPage()->stubList(), 0), enumerated);
    // Guards the comparison above, which two empty lists would also satisfy.
    EXPECT_EQ(enumerated.size(), 2u);
    // A number that is no folder name lists nothing.
    EXPECT_EQ(CSlipsPage::T4Folder("../01"), "");
    d.slipsPage()->Load("../01");
    EXPECT_EQ(d.slipsPage()->t4List()->GetRowCount(), 0);
}

// Puts a script named xdg-open first on the PATH. It writes its arguments to a record file, so a
// test can see which path was handed to the desktop without a viewer starting.
class SlipOpening : public YearToDate {
protected:
    void SetUp() override {
        YearToDate::SetUp();
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        savedPath = getenv("PATH") ? getenv("PATH") : "";
        fs::create_directories(tmp.path() / "bin");
        const std::string record = tmp.file("xdg-open.rec");
        // Writes one argument per line, which is why expected paths end in a newline. The output
        // goes to a .tmp name and is then renamed, so opened() cannot find the record half
        // written.
        tmp.write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                      ".tmp' && /bin/mv '" + record + ".tmp' '" + record + "'\n");
        chmod(tmp.file("bin/xdg-open").c_str(), 0755);
        setenv("PATH", (tmp.file("bin") + ":" + savedPath).c_str(), 1);
        fs::create_directories(pay / "PAYT4s.01" / "00001");
        tmp.write("pay/PAYT4s.01/00001/2024.pdf", "%PDF-1.4 slip");
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        YearToDate::TearDown();
    }
    std::string opened() {
        const std::string path = tmp.file("xdg-open.rec");
        // The script runs as a separate process, so its record is polled for: 600 waits of 20 ms,
        // about 12 seconds at most. qWait keeps Qt events running meanwhile. If nothing appears
        // the result is an empty string.
        for (int i = 0; i < 600 && !fs::exists(path); ++i)
            QTest::qWait(20);
        return fs::exists(path) ? tmp.read("xdg-open.rec") : "";
    }
    std::string savedPath;
};

TEST_F(SlipOpening, PayrollAloneOpensTheFileItself) {
    CEmployeesDlg& d = start(Road::PayAlone);
    d.list()->QTableView::selectRow(0);
    d.slipsPage()->t4List()->SetRowState(0, RPT_SELECT);
    d.slipsPage()->OnT4DoubleClick();
    EXPECT_EQ(opened(), (pay / "PAYT4s.01" / "00001" / "2024.pdf").string() + "\n");
}

TEST_F(SlipOpening, TheSuiteOpensAPrefixedCopyAndRefusesAnUnreadableFile) {
    // The security file for the current login has to be in place before the window starts on the
    // suite's road.
    test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, "11111111111111111");
    CEmployeesDlg& d = start(Road::Suite);
    d.list()->QTableView::selectRow(0);
    d.slipsPage()->t4List()->SetRowState(0, RPT_SELECT);
    d.slipsPage()->OnT4DoubleClick();
    const std::string path = opened();
    const std::string copy = test_loginName() + "-2024.pdf\n";
    // The subtraction below is unsigned; with a shorter path it would wrap round and substr would
    // throw.
    ASSERT_GE(path.size(), copy.size());
    // Only the end of the path is compared, since the test does not fix the folder the copy lands
    // in. The name must be the login, a hyphen and the slip's file name.
    EXPECT_EQ(path.substr(path.size() - copy.size()), copy);
    // Drops the newline the script added, then checks that the copy holds the slip's contents.
    EXPECT_EQ(bytesOf(path.substr(0, path.size() - 1)), "%PDF-1.4 slip");

    // A stub the user cannot read (a folder of that name for a test run by root).
    fs::remove(tmp.file("xdg-open.rec"));
    const fs::path stubs = pay / "PAYSTUBS.01" / "00001";
    fs::create_directories(stubs);
    const fs::path bad = stubs / "20260201-1.pdf";
    // Permission bits do not stop root from reading, so mode 0 would refuse nothing there. A
    // folder cannot be read as a file by any user.
    if (geteuid() == 0) {
        fs::create_directories(bad);
    } else {
        tmp.write((fs::path("pay") / "PAYSTUBS.01" / "00001" / "20260201-1.pdf").string(), "%PDF");
        chmod(bad.c_str(), 0);
    }
    d.slipsPage()->Load("00001");
    ASSERT_EQ(d.slipsPage()->stubList()->GetRowCount(), 1);
    d.slipsPage()->stubList()->SetRowState(0, RPT_SELECT);
    messages.clear();
    d.slipsPage()->OnStubDoubleClick();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Unable to read PDF, check permissions");
    EXPECT_EQ(messages.shown()[0].caption, bad.string());
    // Gives a viewer started by mistake time to leave its record; checking at once could miss it.
    QTest::qWait(300);
    EXPECT_FALSE(fs::exists(tmp.file("xdg-open.rec")));
}

TEST_F(YearToDate, MissingRecordGivesTheMessageAndNoDialog) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    const long at = EQLKEY(11, "00001");
    payytd_record().address = at;
    payytd_unpackFields(0);
    // The record is deleted after the employee was entered, so it is the menu command that has to
    // notice the loss.
    payytd_deleteRecord();
    bool shown = false;
    d.setDialogRunner([&](QDialog&) { return shown = true, int(QDialog::Rejected); });
    messages.clear();
    d.OnUtilitiesCommand(CEmployeesDlg::kYearToDateCommand);
    EXPECT_FALSE(shown);
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Could not read Year to Date information\nContact Tessaly Data Corporation"}));
}

TEST_F(YearToDate, ListsWithAndWithoutThePriorYear) {
    // Both passes use the same client folder. The run without a prior year must come first,
    // because writePriorYear leaves its files there for good.
    for (bool prior : {false, true}) {
        SCOPED_TRACE(prior ? "prior" : "none");
        if (prior)
            writePriorYear();
        CEmployeesDlg& d = start(Road::PayAlone);
        // writePriorYear names its files for 2025, so the third column can only appear if the
        // window looks for that same year.
        EXPECT_EQ(CEmployeesDlg::PriorYear(), 2025);
        ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
        setYtd(YTD_GROSS, "123400");
        setYtd(YTD_HOURS_1, "8000");
        setYtd(YTD_WAGES_1, "160000");
        // Deductions count from zero here: the fourth one lands on row 3 of its list, and 2550
        // shows as 25.50.
        setYtd(YTD_DEDUCTION_1 + 3, "2550");
        ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
        withYearToDate(d, [&](CYearToDateDlg& y) {
            EXPECT_EQ(y.hasPrior(), prior);
            CReportCtrl* t4 = y.list(0);
            ASSERT_EQ(t4->GetRowCount(), 10);
            EXPECT_EQ(column(t4, 0).front(), "Vacation Pay Paid");
            EXPECT_EQ(column(t4, 0).back(), "EI Premiums");
            EXPECT_EQ(t4->GetItemText(2, 0), "Gross Earnings");
            EXPECT_EQ(t4->GetItemText(2, 1), "1234.00");
            EXPECT_EQ(t4->GetColumnCount(), prior ? 3 : 2);
            if (prior) {
                EXPECT_EQ(t4->GetColumnTitle(2), "2025");
                EXPECT_EQ(t4->GetItemText(2, 2), "500.00");
            }
            CReportCtrl* codes = y.list(1);
            // The list has a row for each entry of the pay code table, not just for the codes
            // given amounts above.
            EXPECT_EQ(codes->GetRowCount(), g_payCodeTable.count);
            EXPECT_EQ(codes->GetItemText(0, 1), "80.00");
            EXPECT_EQ(codes->GetItemText(0, 2), "1600.00");
            CReportCtrl* deductions = y.list(2);
            EXPECT_EQ(deductions->GetRowCount(), g_deductionTable.count);
            EXPECT_EQ(deductions->GetItemText(3, 0), "Pension");
            EXPECT_EQ(deductions->GetItemText(3, 1), "25.50");
            EXPECT_EQ(deductions->GetColumnCount(), prior ? 3 : 2);
        });
        // Repeats the window, file and session part of TearDown, so that the next pass can open
        // its own ISAM session and start from a blank one.
        dialog.reset();
        CLISAM();
        g_session = SessionEnvironment{};
    }
}

TEST_F(YearToDate, EiPeriodsAlwaysFiftyThreeRowsOfTheirKinds) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    setYtd(YTD_EI_HOURS_1, "4000");
    // Offset 27 is the twenty-eighth period, the last week row that carries wages.
    setYtd(YTD_EI_PERIOD_1 + 27, "90000");
    const char* dates[] = {"0105C6", "0112C6", "0119C6"};
    for (const char* date : dates)
        d.eiPeriods().AddWeek("00001", date, date, 40, 800);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    // A record row opens Modify EI Period, a week row Modify with Hours (and Wages up to 28).
    std::vector<std::string> opened;
    // Notes which small dialog came up and cancels it, so no row is changed. A hidden second label
    // means the dialog asks for hours alone.
    auto inner = [&](QDialog& dialog) {
        if (auto* ei = dynamic_cast<CModifyEiPeriodDlg*>(&dialog))
            opened.push_back("period " + ei->periodDate()->GetValueStr());
        else if (auto* v = dynamic_cast<CModifyValueDlg*>(&dialog))
            opened.push_back(std::string("value ") + (v->label2()->isHidden() ? "hours" : "hours wages"));
        return int(QDialog::Rejected);
    };
    withYearToDate(
        d,
        [&](CYearToDateDlg& y) {
            const auto& rows = y.rows(3);
            // The three records come first and week rows fill the list up to 53. From row 3 on,
            // row r is week r - 2: row 3 is week 1, row 30 is week 28 with its 900.00, row 31 is
            // week 29 with no wages, and row 52 is week 50.
            ASSERT_EQ(rows.size(), 53u);
            ASSERT_EQ(y.list(3)->GetRowCount(), 53);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(rows[static_cast<size_t>(i)].kind, CYearToDateDlg::RowKind::EiRecord) << i;
            EXPECT_EQ(rows[3].kind, CYearToDateDlg::RowKind::Week);
            EXPECT_EQ(rows[3].value, 1);
            EXPECT_EQ(rows.back().value, 50);
            EXPECT_EQ(y.list(3)->GetItemText(0, 0), "05-Jan-26");
            EXPECT_EQ(y.list(3)->GetItemText(0, 2), "40.00");
            EXPECT_EQ(y.list(3)->GetItemText(3, 2), "40.00");
            EXPECT_EQ(y.list(3)->GetItemText(30, 3), "900.00");
            EXPECT_EQ(y.list(3)->GetItemText(31, 3), "");
            y.tabs()->setCurrentIndex(3);
            // One row of each sort: a record, a week with wages and a week past 28. The old
            // selection is cleared each time so that just one row is selected.
            for (int row : {1, 3, 31}) {
                y.list(3)->SetRowsState(RPT_ALL, RPT_DESELECT);
                y.list(3)->SetRowState(row, RPT_SELECT);
                y.OnChange();
            }
        },
        inner);
    EXPECT_EQ(opened, (std::vector<std::string>{"period 0112C6", "value hours wages", "value hours"}));
}

TEST_F(YearToDate, SixtyRecordsFillTheListAndTheAddressesAreSmall) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    std::tm day{};
    day.tm_year = 2025 - 1900;
    day.tm_mon = 0;
    day.tm_mday = 6;
    // Midday keeps the date right when seven times 86400 seconds crosses a clock change; from
    // midnight, an hour's shift could fall on the day before.
    day.tm_hour = 12;
    std::time_t t = std::mktime(&day);
    for (int i = 0; i < 60; ++i, t += 7 * 86400) {
        std::tm w{};
        localtime_r(&t, &w);
        const int year = w.tm_year + 1900;
        char date[8];
        // The year is a decade letter counted from A for 2000 plus its last digit: 6 January 2025
        // gives 25 / 10 = 2, so C, then 5, making 0106C5.
        std::snprintf(date, sizeof date, "%02d%02d%c%d", w.tm_mon + 1, w.tm_mday, 'A' + (year - 2000) / 10, year % 10);
        d.eiPeriods().AddWeek("00001", date, date, 10, 100);
    }
    withYearToDate(d, [&](CYearToDateDlg& y) {
        const auto& rows = y.rows(3);
        ASSERT_EQ(rows.size(), 53u);
        // With sixty records there is no room for week rows. A row's value is a record address for
        // one kind and a week number for the other, so kind has to tell them apart.
        for (const auto& row : rows)
            EXPECT_EQ(row.kind, CYearToDateDlg::RowKind::EiRecord);
        // Records sit at small addresses (a multiple of the 137-byte length) and are still records.
        EXPECT_EQ(rows.front().value % 137, 0);
        // 1370 * 6 is 8220, the length of sixty records of 137 bytes.
        EXPECT_LE(rows.front().value, 1370 * 6);
    });
}

TEST_F(YearToDate, ChangeAndSaveWithOneAuditEntryAndCancelLeavesBothRecords) {
    writePriorYear();
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    const std::string ytdBefore = bytesOf(pay / "payytd.01");
    const std::string priorBefore = bytesOf(pay / "payytd-2025.01");
    // Tries Change with nothing selected first, which must only give the message, then selects
    // Gross Earnings so that the modify dialog runs.
    auto change = [&](CYearToDateDlg& y) {
        y.tabs()->setCurrentIndex(0);
        y.list(0)->SetRowsState(RPT_ALL, RPT_DESELECT);
        messages.clear();
        y.OnChange();
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select a value to modify"}));
        EXPECT_EQ(messages.shown()[0].caption, "Change");
        y.list(0)->SetRowState(2, RPT_SELECT);
        y.OnChange();
    };
    auto modify = [](double current, double prior) {
        // Captures by value because the returned function is called after modify has returned and
        // its parameters are gone.
        return [=](QDialog& dialog) {
            auto* v = dynamic_cast<CModifyValueDlg*>(&dialog);
            if (!v)
                return int(QDialog::Rejected);
            v->input1()->SetValue(num_fixed(current, 2));
            v->input2()->SetValue(num_fixed(prior, 2));
            v->accept();
            return int(QDialog::Accepted);
        };
    };
    // Cancel after a change.
    withYearToDate(
        d,
        [&](CYearToDateDlg& y) {
            change(y);
            EXPECT_TRUE(y.changed());
            EXPECT_EQ(y.list(0)->GetItemText(2, 1), "1234.56");
            y.reject();
        },
        modify(1234.56, 600));
    // Both files must match byte for byte, so a cancelled change may not write even temporarily
    // altered data that stays behind.
    EXPECT_EQ(bytesOf(pay / "payytd.01"), ytdBefore);
    EXPECT_EQ(bytesOf(pay / "payytd-2025.01"), priorBefore);

    const size_t before = auditMessages().size();
    withYearToDate(
        d,
        [&](CYearToDateDlg& y) {
            change(y);
            EXPECT_TRUE(y.OnSave());
        },
        modify(1234.56, 600));
    const long at = EQLKEY(11, "00001");
    payytd_record().address = at;
    payytd_unpackFields(1);
    EXPECT_EQ(std::string(payytd_field(YTD_GROSS)), "123456");
    const std::vector<std::string> trail = auditMessages();
    // Gross was changed for both years in one save, yet the trail grows by a single entry.
    ASSERT_EQ(trail.size(), before + 1);
    EXPECT_EQ(trail.back(), "Changed YTD Gross");
    CYearToDateFile prior(2025, 36, 37);
    ASSERT_TRUE(prior.OpenFiles(pay.c_str(), "01"));
    ASSERT_NE(prior.FindEmployee("00001"), 0);
    prior.ReadRecord(1);
    EXPECT_EQ(std::string(prior.GetField(YTD_GROSS)), "60000");
    prior.CloseFiles();
}

TEST_F(YearToDate, AnotherProcessHoldingTheRecordRefusesTheSave) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    const long at = EQLKEY(11, "00001");
    // The lock has to belong to another process, so the tool runs in the background on the same
    // record address. Its output goes to a file, which leaves echo $! as the text returned: the
    // process id needed for the kill below.
    const std::string pid = test_commandOutput(std::string(QORKIT_PATH) + " lock " + (pay / "payytd.01").string() + " " +
                                std::to_string(at) + " 60 >" + tmp.file("held.txt") + " 2>&1 & echo $!");
    // Waits for the tool's first output before going on, so that the save is not tried ahead of
    // it.
    for (int i = 0; i < 600 && test_commandOutput("cat " + tmp.file("held.txt")).empty(); ++i)
        QTest::qWait(50);
    const std::string ytdBefore = bytesOf(pay / "payytd.01");
    withYearToDate(
        d,
        [&](CYearToDateDlg& y) {
            y.list(0)->SetRowState(2, RPT_SELECT);
            y.OnChange();
            messages.clear();
            EXPECT_FALSE(y.OnSave());
            EXPECT_EQ(messages.texts(),
                      (std::vector<std::string>{"Employee Record is locked by another user (Unknown)"}));
            // A refused save keeps the edits in the dialog, which still counts as changed.
            EXPECT_TRUE(y.changed());
            y.reject();
        },
        [](QDialog& dialog) {
            auto* v = dynamic_cast<CModifyValueDlg*>(&dialog);
            if (!v)
                return int(QDialog::Rejected);
            v->input1()->SetValue("99.00");
            v->accept();
            return int(QDialog::Accepted);
        });
    test_commandOutput("kill " + pid);
    EXPECT_EQ(bytesOf(pay / "payytd.01"), ytdBefore);
}

TEST_F(YearToDate, ModifyEiPeriodConflictsSameWeekAndMove) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    CEiPeriodFile& file = d.eiPeriods();
    file.AddWeek("00001", "0105C6", "0109C6", 40, 800);
    file.AddWeek("00001", "0112C6", "0116C6", 40, 800);
    const long first = file.FindWeek("00001", "0105C6", false);
    ASSERT_NE(first, 0);
    // Asks for the lock without waiting, so a record held elsewhere makes this false at once
    // instead of hanging the dialog.
    auto lock = [&](long address) { return LOKREC(CEiPeriodFile::kDataFile, ISAM_LOCK_NOWAIT, address) == 0; };
    {
        CModifyEiPeriodDlg m(file, first, "00001", lock);
        ASSERT_TRUE(m.ready());
        EXPECT_FALSE(m.chequeDate()->isEnabled());
        // 13 January 2026 is a Tuesday in the week of the second record, dated Monday the 12th.
        // The clash is found by week, not by equal dates.
        m.periodDate()->SetValue("0113C6");
        messages.clear();
        m.OnOK();
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Pay Period conflicts with a pre-existing period"}));
        EXPECT_EQ(messages.shown()[0].caption, "Conflict");
        // The refusal leaves the dialog unaccepted, so the same one can be corrected and confirmed
        // below.
        EXPECT_EQ(m.result(), 0);
        // The same week, another day: saved.
        m.periodDate()->SetValue("0107C6");
        m.hours()->SetValue("35.5");
        m.OnOK();
        EXPECT_EQ(m.result(), int(QDialog::Accepted));
    }
    file.SetRecordAddress(first);
    file.ReadRecord(1);
    EXPECT_EQ(std::string(file.GetField(EIP_PP_DATE)), "0107C6");
    // Hours are stored with two decimals, whatever was typed.
    EXPECT_EQ(std::string(file.GetField(EIP_HOURS)), "35.50");
    {
        CModifyEiPeriodDlg m(file, first, "00001", lock);
        m.periodDate()->SetValue("0302C6");
        m.OnOK();
        EXPECT_EQ(m.result(), int(QDialog::Accepted));
    }
    file.SetRecordAddress(first);
    file.ReadRecord(1);
    // The ISO year is kept as years since 1900, so 2026 is 126. Week 1 of 2026 starts on 29
    // December 2025, and 2 March is 63 days later, which makes it week 10.
    EXPECT_EQ(std::string(file.GetField(EIP_ISO_YEAR)), "126");
    EXPECT_EQ(std::string(file.GetField(EIP_ISO_WEEK)), "10");
    // The move rewrites the record in place: the new week finds the same address and the old week
    // finds nothing.
    EXPECT_EQ(file.FindWeek("00001", "0302C6", false), first);
    EXPECT_EQ(file.FindWeek("00001", "0105C6", false), 0);
    // Address 0 is what FindWeek gives for no match, and the dialog must report itself not ready
    // for it.
    CModifyEiPeriodDlg none(file, 0, "00001", lock);
    EXPECT_FALSE(none.ready());
}

TEST_F(YearToDate, UtilitiesMenuAndHistory) {
    CEmployeesDlg& d = start(Road::PayAlone);
    EXPECT_EQ(d.utilitiesCommands(),
              (std::vector<std::pair<int, std::string>>{{6400, "Year to Date"}, {6402, "History"}}));
    std::vector<std::string> shown;
    // Takes the place of the history window and joins what it is given with bars; the expected
    // text ends in a bar because the second key is empty.
    d.setHistoryViewer([&](int product, const std::string& key, const std::string& second) {
        shown.push_back(std::to_string(product) + "|" + key + "|" + second);
    });
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    d.OnUtilitiesCommand(CEmployeesDlg::kHistoryCommand);
    EXPECT_EQ(shown, (std::vector<std::string>{"4|00001|"}));
}

} // namespace
