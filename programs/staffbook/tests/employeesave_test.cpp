// Save of the employees window: its checks, the audit trail, the deductions, the banking-change
// approval, Reactivate and the notes.
#include "ansitext.h"
#include "deductionrulelists.h"
#include "deductionspage.h"
#include "deductionfile.h"
#include "reportctrl.h"
#include "staffbookfixture.h"
#include "tracker.h"
#include "paydepos.h"
#include "deductiontable.h"
#include "numtext.h"
#include "text.h"

#include <QPlainTextEdit>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

// Every file of a folder and its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Looks at the folder itself and not at its subfolders. Two snapshots are equal only when the
    // same names hold the same bytes, so a file added, removed or rewritten shows up.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    return files;
}

// Tries the field's widget as a choice list first and takes what is not one to be a CQOR_Input. A
// failed ASSERT leaves this helper alone, not the calling test, which then runs on with the field
// unset.
void setField(CEmployeesDlg& d, int source, int field, const std::string& value) {
    QWidget* w = d.FieldWidget(source, field);
    ASSERT_NE(w, nullptr) << source << "/" << field;
    if (auto* choice = dynamic_cast<CQOR_ComboBox*>(w))
        choice->SetValue(value);
    else
        static_cast<CQOR_Input*>(w)->SetValue(value);
}

struct AuditEntry {
    std::string code, key, actionKey, message, oldValue, newValue;
};

// The audit trail as the program's open tracker file holds it, in key order.
std::vector<AuditEntry> auditTrail() {
    // The key buffer carries the position from FRSKEY to each NXTKEY, and an address of 0 or less
    // ends the walk. Tests that count the entries before a save and look at the rest afterwards
    // rely on later entries sorting last.
    std::vector<AuditEntry> out;
    char key[64] = {};
    for (long at = FRSKEY(TRACKER_MAIN_KEY, key); at > 0; at = NXTKEY(TRACKER_MAIN_KEY, key)) {
        tracker_record().address = at;
        tracker_record().unpack(1);
        out.push_back({tracker_field(TRK_LOG_LEVEL), tracker_field(TRK_KEY), tracker_field(TRK_ACTION_KEY),
                       tracker_field(TRK_MESSAGE), tracker_field(TRK_ORIGINAL), tracker_field(TRK_NEW)});
    }
    return out;
}

// Gives the six characters the date inputs use: month, day, decade and last digit of the year.
// Month and day are today's, so the person reaches the given age today, which puts 17 and 18 right
// at the limit.
std::string birthForAge(int years) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // A day earlier in the year, so the birthday has passed.
    const int month = today.tm_mon + 1, day = today.tm_mday;
    const int year = today.tm_year + 1900 - years;
    char text[8];
    // 1995 gives decade 9 and digit 5; 2007 gives A and 7, and 2012 gives B and 2.
    const char decade = year >= 2000 ? static_cast<char>('A' + (year - 2000) / 10) : static_cast<char>('0' + (year / 10) % 10);
    std::snprintf(text, sizeof text, "%02d%02d%c%d", month, day, decade, year % 10);
    return text;
}

// An employee that passes every check of Save without a question.
void fillValid(CEmployeesDlg& d) {
    setField(d, 0, 105, "Adams");
    setField(d, 0, 104, "Alice");
    // Passes sin_isValid: with positions 2, 4, 6 and 8 doubled, the digits count as 0, 8, 6, 8, 5,
    // 8, 2, 7 and 6, which add up to 50.
    setField(d, 0, 6, "046 454 286");
    setField(d, 0, EMP_DATE_OF_BIRTH, birthForAge(30));
    setField(d, 0, 11, "16129");
    setField(d, 0, 99, "12747");
    // No GL account on the suite's road checks out in an empty GL.
    setField(d, 0, 20, "");
}

class EmployeeSave : public Staffbook {
protected:
    // A field of the employee's year to date, through the program's own open files.
    void setYtdField(const std::string& employee, int field, const std::string& value) {
        // Key 11 finds the record by the five-digit employee number. It is unpacked before one
        // field is set, so the other slots hold this employee's values at the save.
        const long at = EQLKEY(11, employee.c_str());
        ASSERT_GT(at, 0);
        payytd_record().address = at;
        payytd_unpackFields(0);
        std::snprintf(payytd_field(field), 20, "%s", value.c_str());
        payytd_saveRecord(0);
    }
};

// Goes through number, last name, recommended TD1 and age. In the first two stages the rest of the
// form is empty as well, yet one message appears, so Save stops at the first check that fails.
TEST_F(EmployeeSave, ChecksComeInOrderAndARefusalWritesNothing) {
    CEmployeesDlg& d = start(Road::PayAlone);
    // Taken after the start, because the window makes missing files then and those would otherwise
    // count as a change.
    const auto before = snapshot(pay);
    // An all-zero number.
    d.setIdAsker([](const std::string&) { return std::string("0"); });
    d.OnNewEmployee();
    ASSERT_EQ(d.mode(), EmployeeMode::New);
    messages.clear();
    EXPECT_FALSE(d.OnSave());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "* Employee ID missing - Please contact Tessaly Data *");
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    d.button("&Cancel")->click();

    d.setIdAsker([](const std::string&) { return std::string("42"); });
    d.OnNewEmployee();
    messages.clear();
    EXPECT_FALSE(d.OnSave());
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Last Name cannot be empty"}));
    fillValid(d);
    setField(d, 0, 11, "0");
    messages.clear();
    messages.answer(AnswerNo);
    EXPECT_FALSE(d.OnSave());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "TD1 Federal is recommended, Ignore?");
    EXPECT_EQ(messages.shown()[0].caption, "Recommended");

    // Ages: 17 and 99 ask, 18 does not; a No ends Save.
    struct Age {
        // A row that asks is answered No and must not be saved. The row for 18 comes last because
        // its save goes through, which changes the files compared with before and ends New mode.
        int years;
        bool asks;
    } ages[] = {{17, true}, {99, true}, {18, false}};
    setField(d, 0, 11, "16129");
    for (const Age& a : ages) {
        setField(d, 0, EMP_DATE_OF_BIRTH, birthForAge(a.years));
        messages.clear();
        if (a.asks)
            messages.answer(1); // No
        const bool saved = d.OnSave();
        EXPECT_EQ(saved, !a.asks) << a.years;
        if (a.asks) {
            ASSERT_EQ(messages.shown().size(), 1u) << a.years;
            EXPECT_EQ(messages.shown()[0].text,
                      "This employee is under 18 years of age. Are you sure you want to continue ?");
            EXPECT_EQ(messages.shown()[0].caption, "Young Employee");
            EXPECT_EQ(messages.shown()[0].defaultButton, 1);
            EXPECT_EQ(snapshot(pay), before) << a.years;
        } else {
            EXPECT_TRUE(messages.shown().empty()) << ::testing::PrintToString(messages.texts());
        }
    }
}

TEST_F(EmployeeSave, UnknownCostAccountOnTheSuiteRoadAndARecordDeletedMeanwhile) {
    test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, "11111111111111111");
    CEmployeesDlg& d = start(Road::Suite);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    fillValid(d);
    EXPECT_EQ(static_cast<CQOR_Input*>(d.FieldWidget(0, 20))->searchKind(), 10);
    setField(d, 0, 20, "1234567");
    const auto before = snapshot(pay);
    messages.clear();
    EXPECT_FALSE(d.OnSave());
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Cost Account is invalid"}));
    EXPECT_EQ(snapshot(pay), before);
    EXPECT_EQ(d.mode(), EmployeeMode::Edit);

    // Another process takes the record away.
    setField(d, 0, 20, "");
    // Deletes the master record by its address and its key in payidx while the window still shows
    // the employee. The kit prints nothing when it succeeds.
    const std::string deleted = test_commandOutput(std::string(QORKIT_PATH) + " delete " + (pay / "paymast.01").string() + " " +
                                    std::to_string(d.currentAddress()) + " " + (pay / "payidx.01").string() +
                                    " 00001 2>&1");
    EXPECT_EQ(deleted, "");
    // The deletion itself changed the files, so the earlier snapshot no longer fits.
    const auto gone = snapshot(pay);
    messages.clear();
    EXPECT_FALSE(d.OnSave());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "* Employee was deleted on us *");
    EXPECT_EQ(messages.shown()[0].caption, "No Go");
    EXPECT_EQ(snapshot(pay), gone);
}

TEST_F(EmployeeSave, NewEmployeeAddsItsRecordsWithoutAuditEntries) {
    tmp.write("pay/paydepinfo.01", "Enabled\n");
    CEmployeesDlg& d = start(Road::PayAlone);
    const std::string kit = std::string(QORKIT_PATH) + " count ";
    // The deposits are compared with this count plus one, while the master and year-to-date totals
    // below are fixed numbers that depend on the fixture's employees.
    const int deposits = std::stoi(test_commandOutput(kit + (pay / "paydepos.01").string()));
    d.setIdAsker([](const std::string&) { return std::string("42"); });
    d.OnNewEmployee();
    fillValid(d);
    setField(d, 0, 106, "B");
    messages.clear();
    ASSERT_TRUE(d.OnSave()) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(d.mode(), EmployeeMode::Idle);
    EXPECT_EQ(test_commandOutput(kit + (pay / "paymast.01").string()), "5\n");
    EXPECT_EQ(test_commandOutput(kit + (pay / "payytd.01").string()), "4\n");
    EXPECT_EQ(std::stoi(test_commandOutput(kit + (pay / "paydepos.01").string())), deposits + 1);
    EXPECT_TRUE(auditTrail().empty());
    // The number typed as 42 becomes 00042 in the combo's text; the item's data holds a line with
    // the zeros dropped and the name added.
    const int item = d.idCombo()->findText("00042");
    ASSERT_GE(item, 0);
    EXPECT_EQ(d.idCombo()->itemData(item, Qt::UserRole + 1).toString().toStdString(), "42    - Adams, Alice B");
    bool listed = false;
    for (int row = 0; row < d.list()->GetRowCount(); ++row)
        listed |= d.list()->GetItemText(row, 0) == "Adams, Alice B<br><font color=#A0A0A0>42</font>";
    EXPECT_TRUE(listed);
    // The stored record reads back.
    ASSERT_EQ(d.OnEmployeeIdEnter("42"), 0);
    // "Adams, Alice B" is 14 characters long; comparing no further leaves out any padding of the
    // stored field.
    EXPECT_EQ(std::string(paymast_field(EMP_NAME)).substr(0, 14), "Adams, Alice B");
    EXPECT_EQ(d.FieldText(0, 6).substr(0, 11), "046 454 286");
}

// The cases share one set of files and run in order, so one may build on another: "rate stored"
// saves 12.5, and "rate zeros" then enters 12.50, the same number, which must add no entry.
// Trailing blanks after Abbott add none either.
TEST_F(EmployeeSave, OneAuditEntryPerChangedValue) {
    CEmployeesDlg& d = start(Road::PayAlone);
    struct Case {
        const char* name;
        std::function<void(CEmployeesDlg&)> edit;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"last name", [](CEmployeesDlg& e) { setField(e, 0, 105, "Abbott"); }, {"Changed Last Name"}},
        {"rate stored", [](CEmployeesDlg& e) { setField(e, 0, 9, "12.5"); }, {"Changed Regular Rate"}},
        {"rate zeros", [](CEmployeesDlg& e) { setField(e, 0, 9, "12.50"); }, {}},
        {"trailing blanks", [](CEmployeesDlg& e) { setField(e, 0, 105, "Abbott   "); }, {}},
        {"start date", [](CEmployeesDlg& e) { setField(e, 0, 18, "0203C5"); }, {"Changed Start Date"}},
        {"pay code 3", [](CEmployeesDlg& e) { setField(e, 1, 3, "26.00"); }, {"Changed paycode 3 rate"}},
        {"deduction 1", [](CEmployeesDlg& e) { e.deductionSlots()[0].amount = 5; },
         {"Changed Deduction Amount  1"}},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        // Each case opens the employee twice. The first save brings the form to valid values, and
        // the entries it adds are counted in seen and left out of the comparison.
        ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0) << c.name;
        fillValid(d);
        setField(d, 0, 105, "Abbott");
        // This case changes the name to Abbott, so it has to start from another one.
        if (std::string(c.name) == "last name")
            setField(d, 0, 105, "Adams");
        // the first save gives the valid values of fillValid; only the case's own edit counts after it
        messages.clear();
        ASSERT_TRUE(d.OnSave()) << c.name << ::testing::PrintToString(messages.texts());
        seen = auditTrail().size();
        ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0) << c.name;
        c.edit(d);
        ASSERT_TRUE(d.OnSave()) << c.name;
        const std::vector<AuditEntry> trail = auditTrail();
        std::vector<std::string> added;
        for (size_t i = seen; i < trail.size(); ++i)
            added.push_back(trail[i].message);
        EXPECT_EQ(added, c.messages) << c.name;
        for (size_t i = seen; i < trail.size(); ++i) {
            EXPECT_EQ(trail[i].code, "1") << c.name;
            EXPECT_EQ(trail[i].key, "00001") << c.name;
            EXPECT_EQ(trail[i].actionKey, "1") << c.name;
        }
        // The typed 0203C5 is month 02, day 03, decade C for the 2020s and year digit 5, which the
        // trail shows as 03-Feb-25.
        if (std::string(c.name) == "start date") {
            ASSERT_EQ(trail.size(), seen + 1);
            EXPECT_EQ(trail.back().oldValue, "02-Jan-24");
            EXPECT_EQ(trail.back().newValue, "03-Feb-25");
        }
    }
    // Every shown pay code has its rate after a save.
    ASSERT_EQ(d.OnEmployeeIdEnter("2"), 0);
    fillValid(d);
    ASSERT_TRUE(d.OnSave());
    int shown = 0;
    for (const FieldControlEntry& e : d.fieldControls())
        if (e.source == 1) {
            ++shown;
            EXPECT_GT(EQLKEY(7, payratem_keyText("00002", e.field).c_str()), 0) << e.field;
        }
    // Without this the loop above would pass when no pay code is shown.
    EXPECT_GT(shown, 0);
}

// Adds a deduction definition to the client's table (before the program starts).
void addDeduction(const fs::path& pay, const char* id, const char* name, const char* rule, const char* active) {
    // Brackets its work with its own INTISAM and CLISAM, so the session is closed again when the
    // window opens one for itself.
    INTISAM(4, 4, 4);
    MKN_SETUP(pay.c_str(), "01");
    CDeductionFile file(33, 34);
    ASSERT_TRUE(file.OpenFiles("", ""));
    file.ClearFields();
    file.SetField(DED_ID, id);
    file.SetField(DED_NAME, name);
    file.SetField(DED_DEFAULT_RULE, rule);
    file.SetField(DED_DEFAULT_MAX, "150.00");
    file.SetField(DED_ACTIVE_FLAG, active);
    ASSERT_TRUE(file.WriteRecord(true));
    file.CloseFiles();
    CLISAM();
}

TEST_F(EmployeeSave, DeductionRowsAndTheModifyDialog) {
    // A new client holds Voluntary Tax and Miscellaneous; the fixture adds Union Dues and Pension.
    addDeduction(pay, "05", "Parking", "", "N");
    CEmployeesDlg& d = start(Road::PayAlone);
    CDeductionsPage* page = d.deductionsPage();
    // The refusals of Modify.
    d.list()->QTableView::selectRow(0);
    messages.clear();
    page->OnModify();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"You need to edit Employee before modifying Deductions"}));
    d.button("&Cancel")->click();
    d.setIdAsker([](const std::string&) { return std::string("42"); });
    d.OnNewEmployee();
    messages.clear();
    page->OnModify();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"New Employee must be saved before modifying Deductions"}));
    EXPECT_EQ(messages.shown()[0].caption, "Save");
    d.button("&Cancel")->click();

    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    // The inactive Parking has a slot too, though it gets no row below.
    ASSERT_EQ(d.deductionSlots().size(), 5u);
    // The slot is set directly, so Fill has to bring the rows up to date. Slot 3 is the fourth
    // deduction and shows as D, with the amount as 12.500 and the maximum as 500.00.
    d.deductionSlots()[3] = {"Pension", 12.5, 500, "%T2"};
    page->Fill(true, true);
    CReportCtrl* rows = page->list();
    // The inactive Parking has no row.
    ASSERT_EQ(rows->GetRowCount(), 4);
    EXPECT_EQ(rows->GetItemText(0, 0), "A.  Voluntary Tax");
    EXPECT_EQ(rows->GetItemText(2, 0), "C.  Union Dues");
    EXPECT_EQ(rows->GetItemText(2, 4), "< Not configured >");
    EXPECT_EQ(rows->GetItemText(3, 0), "D.  Pension");
    EXPECT_EQ(rows->GetItemText(3, 1), "12.500");
    EXPECT_EQ(rows->GetItemText(3, 2), "%T2");
    EXPECT_EQ(rows->GetItemText(3, 3), "500.00");
    EXPECT_EQ(rows->GetItemText(3, 4), text_trimmedRight(deduct_describe(12.5, "%T2")));

    messages.clear();
    page->OnModify();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Please select a Deduction to modify"}));
    EXPECT_EQ(messages.shown()[0].caption, "Change");

    std::vector<std::string> seen;
    // Acts as the user: notes what the dialog proposes, enters 7.25 and accepts. An entry of seen
    // reads code, full or short list, "fixed" when the short list is disabled, then maximum and
    // amount.
    d.setDialogRunner([&](QDialog& dialog) {
        auto& m = static_cast<CModifyDeductionDlg&>(dialog);
        CDeductionRuleLists* lists = m.ruleLists();
        seen.push_back(lists->ChosenCode() + (lists->FullListShown() ? " full" : " short") +
                       (lists->ShortList()->isEnabled() ? "" : " fixed") + " " + m.maximumInput()->GetValueStr() +
                       " " + m.amountInput()->GetValueStr());
        m.amountInput()->SetValue("7.25");
        m.accept();
        return int(QDialog::Accepted);
    });
    // Clears the selection first, because an earlier row would otherwise still be marked when
    // Modify looks for its row.
    auto modify = [&](int row) {
        rows->SetRowsState(RPT_ALL, RPT_DESELECT);
        rows->SetRowState(row, RPT_SELECT);
        page->OnModify();
    };
    // An empty slot opens with the definition's default rule; a custom code opens in the full
    // list, and a deduction taken this year keeps its rule; Voluntary Tax without a code gets V.
    modify(2);
    // Offset 3 from the first deduction is the fourth, Pension. It is written before row 3 is
    // modified, since an amount taken this year is what fixes the rule.
    setYtdField("00001", YTD_DEDUCTION_1 + 3, "1250");
    modify(3);
    modify(0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].substr(0, 8), "U short ");
    EXPECT_EQ(seen[1].substr(0, 14), "%T2 full fixed");
    EXPECT_EQ(seen[2].substr(0, 8), "V short ");
    EXPECT_EQ(rows->GetItemText(2, 1), "7.250");
    EXPECT_EQ(rows->GetItemText(2, 2), "Union Dues");

    fillValid(d);
    ASSERT_TRUE(d.OnSave()) << ::testing::PrintToString(messages.texts());
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    paymast_record().address = d.currentAddress();
    paymast_unpackFields(1);
    // A slot takes three fields of the master record from 25 on: amount, rule and maximum. Slot n
    // starts at 25 + 3n, so Voluntary Tax has 25 to 27, Union Dues starts at 31, Pension at 34 and
    // Parking at 37.
    struct Stored {
        int field;
        const char* text;
    } stored[] = {{25, "7.250"}, {26, "V"}, {27, "0.00"}, {31, "7.250"}, {32, "U"},
                  {34, "7.250"}, {35, "%T2"}, {36, "500.00"}, {38, ""}};
    for (const Stored& s : stored)
        EXPECT_EQ(std::string(paymast_field(s.field)), s.text) << s.field;
    // The inactive slot keeps its values.
    EXPECT_EQ(num_parse(paymast_field(37)), 0.0);
}

// Neither the proposed rule nor the typed amount may reach the slot on Cancel. The first save
// settles the values of fillValid, so entries counted after it come from the second save.
TEST_F(EmployeeSave, CancelInModifyDeductionThenSaveChangesNothing) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    fillValid(d);
    ASSERT_TRUE(d.OnSave()) << ::testing::PrintToString(messages.texts());
    const size_t before = auditTrail().size();
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    CReportCtrl* rows = d.deductionsPage()->list();
    // Union Dues is not configured: the dialog proposes its default rule and maximum.
    std::string proposed;
    d.setDialogRunner([&](QDialog& dialog) {
        auto& m = static_cast<CModifyDeductionDlg&>(dialog);
        proposed = m.ruleLists()->ChosenCode();
        m.amountInput()->SetValue("3.00");
        return int(QDialog::Rejected);
    });
    rows->SetRowState(2, RPT_SELECT);
    d.deductionsPage()->OnModify();
    EXPECT_EQ(proposed, "U");
    EXPECT_EQ(rows->GetItemText(2, 4), "< Not configured >");
    ASSERT_TRUE(d.OnSave()) << ::testing::PrintToString(messages.texts());
    std::vector<std::string> added;
    const std::vector<AuditEntry> trail = auditTrail();
    for (size_t i = before; i < trail.size(); ++i)
        added.push_back(trail[i].message);
    EXPECT_EQ(added, std::vector<std::string>{});
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    paymast_record().address = d.currentAddress();
    paymast_unpackFields(1);
    // Fields 31 to 33 belong to Union Dues; had the dialog's values been kept, they would hold
    // 3.000, U and the default maximum.
    EXPECT_EQ(std::string(paymast_field(31)), "0.000");
    EXPECT_EQ(std::string(paymast_field(32)), "");
    EXPECT_EQ(num_parse(paymast_field(33)), 0.0);
}

// The year-to-date record is deleted after the employee was loaded, so it is Modify that meets the
// gap.
TEST_F(EmployeeSave, ModifyWithoutAYearToDateRecordAndTheHelpText) {
    CEmployeesDlg& d = start(Road::PayAlone);
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    const long ytd = EQLKEY(11, "00001");
    ASSERT_GT(ytd, 0);
    payytd_record().address = ytd;
    payytd_unpackFields(0);
    payytd_deleteRecord();
    d.deductionsPage()->list()->SetRowState(0, RPT_SELECT);
    bool opened = false;
    d.setDialogRunner([&](QDialog&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    messages.clear();
    d.deductionsPage()->OnModify();
    EXPECT_EQ(messages.texts(),
              (std::vector<std::string>{"Could not read Year to Date information\nContact Tessaly Data Corporation"}));
    EXPECT_EQ(messages.shown()[0].caption, "");
    EXPECT_FALSE(opened);

    CDeductionHelpDlg help;
    // The edit gives its text back with plain line feeds, so it is tested for a phrase within one
    // line, and the carriage returns are tested on HelpText itself.
    const std::string text = help.edit()->toPlainText().toStdString();
    const std::string expected = CDeductionHelpDlg::HelpText();
    EXPECT_NE(expected.find("     Y,Z   Federal LCF Shares, Provincial LCP Shares\r\n\r\nExamples:   Amount     Type\r\n"),
              std::string::npos);
    EXPECT_EQ(expected.substr(0, 66), "Employee Specific Deductions/Benefits  -  Allowable Designations\r\n");
    EXPECT_TRUE(expected.ends_with("            6.00       TL      Taxable benefit -exempt EI (Life Insurance)\r\n"));
    EXPECT_NE(text.find("Provincial LCP Shares"), std::string::npos);
    EXPECT_TRUE(help.edit()->isReadOnly());
}

// A date some days before today, as the date inputs store it (MMDD and the letter decade).
std::string daysAgo(int days) {
    // Counts back in blocks of 86400 seconds and takes the local date of the result. For 3
    // February 2025 it gives 0203C5, C being the third decade from 2000.
    std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    std::tm t{};
    localtime_r(&when, &t);
    const int year = t.tm_year + 1900;
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d%c%d", t.tm_mon + 1, t.tm_mday, static_cast<char>('A' + (year - 2000) / 10),
                  year % 10);
    return text;
}

class Banking : public EmployeeSave {
protected:
    // The suite's road with the approval switch, a user of the level and id, and the bank files.
    CEmployeesDlg& startAs(bool approval, int level, int userId) {
        // May be called several times in one test, so it first undoes the previous start: the
        // window goes, then the ISAM session, then the session settings and security files. The
        // flags, the setup files and QORUSERID must be in place before start opens the new window.
        dialog.reset();
        CLISAM();
        g_session = SessionEnvironment{};
        fs::remove(win / "qorsecurity");
        fs::remove(win / "qorsecurity_user");
        std::string flags = "11111111111111111";
        // Level 3 keeps all flags, level 2 loses flags[3], and level 1 loses flags[2] as well, so
        // its text begins 1100.
        if (level < 3)
            flags[3] = '0';
        if (level < 2)
            flags[2] = '0';
        test_writeSecurityFile(win, test_loginName(), kSecurityPayrollFlags, flags);
        tmp.write("pay/paydepinfo.01", "Enabled\n");
        tmp.write("pay/pysetup.inf", approval ? "BANKINFO_APPROVAL 01\n" : "BANKINFO_APPROVAL 00\n");
        // A negative id means a user without one; an earlier call may have set the variable, so it
        // is removed.
        if (userId >= 0)
            setenv("QORUSERID", std::to_string(userId).c_str(), 1);
        else
            unsetenv("QORUSERID");
        return start(Road::Suite);
    }
    // Writes straight to the file, so it needs an open window and belongs before
    // OnEmployeeIdEnter, which loads the deposit into the boxes.
    void setDeposit(const char* status, const char* changed) {
        const long at = EQLKEY(9, "00001");
        ASSERT_GT(at, 0);
        paydepos_record().address = at;
        paydepos_record().unpack(0);
        std::snprintf(paydepos_field(DEP_STATUS), 4, "%s", status);
        std::snprintf(paydepos_field(DEP_CHANGED_USER), 8, "%s", changed);
        paydepos_saveRecord(0);
    }
    // Returns a copy, because the field lies in the shared record that the next read overwrites.
    std::string deposit(int field) {
        const long at = EQLKEY(9, "00001");
        paydepos_record().address = at;
        paydepos_record().unpack(1);
        return paydepos_field(field);
    }
};

// The user is 7 in every row. With the switch off even level 1 may modify; with it on, level 2 is
// needed. A pending change is decided at level 3, but not by the user who made it: changed by 9 or
// by nobody noted it offers Approve / Reject, changed by 7 it stays at Pending.
TEST_F(Banking, TheButtonFollowsSwitchLevelStatusAndUser) {
    struct Case {
        bool approval;
        int level;
        const char* status;
        const char* changed;
        const char* caption;
        bool enabled;
    } cases[] = {
        {false, 1, "E", "", "Modify Banking", true},   {true, 1, "E", "", "Modify Banking", false},
        {true, 2, "E", "", "Modify Banking", true},    {true, 3, "D", "", "Modify Banking", true},
        {true, 2, "P", "9", "Pending...", false},      {true, 3, "P", "9", "Approve / Reject", true},
        {true, 3, "P", "7", "Pending...", false},      {true, 3, "P", "", "Approve / Reject", true},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.approval ? "on " : "off ") + std::to_string(c.level) + " " + c.status +
                                 " " + c.changed;
        CEmployeesDlg& d = startAs(c.approval, c.level, 7);
        setDeposit(c.status, c.changed);
        ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0) << name;
        EXPECT_EQ(d.bankingButton()->text().toStdString(), c.caption) << name;
        EXPECT_EQ(d.bankingButton()->isEnabled(), c.enabled) << name;
        if (std::string(c.status) == "P" && c.approval) {
            EXPECT_FALSE(d.FieldWidget(2, DEP_STATUS)->isEnabled()) << name;
        }
        d.button("&Cancel")->click();
    }
}

// User 7 asks for a change at level 2 and is held back even at level 3; user 9 approves it and
// rejects a second one. Each startAs replaces the window, so d has to be taken anew.
TEST_F(Banking, PendingChangeApprovedByAnotherUserOrRejected) {
    CEmployeesDlg* d = &startAs(true, 2, 7);
    setDeposit("E", "");
    fillValid(*d);
    ASSERT_EQ(d->OnEmployeeIdEnter("1"), 0);
    fillValid(*d);
    messages.clear();
    // Marks the deposit as pending in the window at once and opens the bank boxes. The status, the
    // numbers and the asking user's id reach the file with the Save below.
    d->OnModifyBanking();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Authorization Required");
    EXPECT_EQ(messages.shown()[0].defaultButton, 1);
    EXPECT_EQ(d->FieldText(2, DEP_STATUS), "P");
    EXPECT_FALSE(d->bankingButton()->isEnabled());
    EXPECT_TRUE(d->FieldWidget(2, DEP_TRANSIT)->isEnabled());
    setField(*d, 2, DEP_TRANSIT, "54321");
    setField(*d, 2, DEP_ACCOUNT, "7654321");
    ASSERT_TRUE(d->OnSave()) << ::testing::PrintToString(messages.texts());
    EXPECT_EQ(deposit(DEP_STATUS), "P");
    EXPECT_EQ(deposit(DEP_CHANGED_USER), "7");
    EXPECT_EQ(deposit(DEP_TRANSIT), "54321");
    EXPECT_EQ(deposit(DEP_ACCOUNT), "7654321");

    // The one who asked cannot approve, even at level 3.
    d = &startAs(true, 3, 7);
    ASSERT_EQ(d->OnEmployeeIdEnter("1"), 0);
    EXPECT_EQ(d->bankingButton()->text().toStdString(), "Pending...");
    EXPECT_FALSE(d->bankingButton()->isEnabled());

    // Another level-3 user approves.
    d = &startAs(true, 3, 9);
    ASSERT_EQ(d->OnEmployeeIdEnter("1"), 0);
    fillValid(*d);
    messages.clear();
    // Button 0 is Approve. The decision shows on the button first; Save then turns P into E, notes
    // user 9 and keeps the new numbers.
    messages.answer(0);
    d->OnModifyBanking();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Approve or Reject changes made to Banking information?");
    EXPECT_EQ(messages.shown()[0].labels, (std::vector<std::string>{"Approve", "Reject", "Cancel"}));
    EXPECT_EQ(messages.shown()[0].defaultButton, 2);
    EXPECT_EQ(d->bankingButton()->text().toStdString(), "Approved");
    ASSERT_TRUE(d->OnSave());
    EXPECT_EQ(deposit(DEP_STATUS), "E");
    EXPECT_EQ(deposit(DEP_APPROVED_USER), "9");
    EXPECT_EQ(deposit(DEP_TRANSIT), "54321");

    // Rejected: disabled, the numbers gone.
    setDeposit("P", "7");
    ASSERT_EQ(d->OnEmployeeIdEnter("1"), 0);
    fillValid(*d);
    // Button 1 is Reject: Save writes D, empties transit, institution and account, and notes user
    // 9 as for an approval.
    messages.answer(1);
    d->OnModifyBanking();
    EXPECT_EQ(d->bankingButton()->text().toStdString(), "Rejected");
    ASSERT_TRUE(d->OnSave());
    EXPECT_EQ(deposit(DEP_STATUS), "D");
    EXPECT_EQ(deposit(DEP_TRANSIT), "");
    EXPECT_EQ(deposit(DEP_INSTITUTION), "");
    EXPECT_EQ(deposit(DEP_ACCOUNT), "");
    EXPECT_EQ(deposit(DEP_APPROVED_USER), "9");
}

// Level 3 alone is not enough, since the record could not say who asked or who approved. The
// button keeps its usual caption, and the refusal comes when it is carried out, leaving the status
// as it was.
TEST_F(Banking, WithoutAUserIdNothingIsMarkedOrApproved) {
    CEmployeesDlg* d = &startAs(true, 3, -1);
    setDeposit("E", "");
    ASSERT_EQ(d->OnEmployeeIdEnter("1"), 0);
    messages.clear();
    d->OnModifyBanking();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Banking approval needs a signed-on user with a user id"}));
    EXPECT_EQ(messages.shown()[0].caption, "Authorization Required");
    EXPECT_EQ(d->FieldText(2, DEP_STATUS), "E");
    d->button("&Cancel")->click();
    setDeposit("P", "");
    ASSERT_EQ(d->OnEmployeeIdEnter("1"), 0);
    EXPECT_EQ(d->bankingButton()->text().toStdString(), "Approve / Reject");
    messages.clear();
    d->OnModifyBanking();
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Banking approval needs a signed-on user with a user id"}));
    EXPECT_EQ(d->FieldText(2, DEP_STATUS), "P");
}

// Save looks at both names and tells the field, the employee and the character it refuses, before
// it has written anything.
TEST_F(Banking, ANameTheBankCannotReadIsRefusedAtSave) {
    CEmployeesDlg* d = &startAs(false, 3, 7);
    ASSERT_EQ(d->OnEmployeeIdEnter("1"), 0);
    fillValid(*d);
    setField(*d, 2, DEP_TRANSIT, "54321");
    setField(*d, 2, DEP_ACCOUNT, "7654321");
    const auto before = snapshot(pay);
    // The literals are split after the hex escape because B is itself a hex digit and would be
    // read as part of it. The accepted name stands last, since its save changes the files compared
    // with before.
    struct Case {
        int field;
        const char* value;
        const char* message; // empty: saved
    } cases[] = {
        {105, "Ren\x80", "Last Name of employee 00001 holds \"\x80\", which the bank cannot read"},
        {104, "A\xD7" "B", "First Name of employee 00001 holds \"\xD7\", which the bank cannot read"},
        {105, "O\x92" "Brien", ""},
    };
    for (const Case& c : cases) {
        setField(*d, 0, c.field, c.value);
        messages.clear();
        const bool saved = d->OnSave();
        EXPECT_EQ(saved, std::string(c.message).empty()) << c.value;
        if (!saved) {
            EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(messages.shown()[0].caption, "Bank Name");
            EXPECT_EQ(snapshot(pay), before) << c.value;
            setField(*d, 0, c.field, "Adams");
        } else {
            EXPECT_EQ(deposit(DEP_ACCOUNT), "7654321");
        }
    }
}

class Reactivate : public EmployeeSave {
protected:
    // Makes employee 9 a terminated one through the window's open files: the date, a Y in field
    // 98, and a year-to-date record if there is none. Call it after start and before the employee
    // is loaded.
    void terminate(const std::string& termDate) {
        const long at = EQLKEY(2, "00009");
        ASSERT_GT(at, 0);
        paymast_record().address = at;
        paymast_unpackFields(0);
        std::snprintf(paymast_field(EMP_TERM_DATE), 8, "%s", termDate.c_str());
        std::snprintf(paymast_field(98), 4, "Y");
        paymast_saveRecord(0);
        if (EQLKEY(11, "00009") <= 0) {
            // The shared record may still hold another employee, so its slots are emptied before
            // the new record is added.
            payytd_record().clearSlots();
            std::snprintf(payytd_field(YTD_EMPLOYEE), 6, "00009");
            payytd_saveRecord(1);
        }
        // Fills the first EI period and the 54th hours field, so a Re-Start that emptied just the
        // beginning would be noticed.
        setYtdField("00009", YTD_EI_PERIOD_1, "50000");
        setYtdField("00009", YTD_EI_HOURS_1 + 53, "4000");
    }
    std::string ytdBytes() { return snapshot(pay)["payytd.01"]; }
};

// At 44 days since termination the user can choose Re-Activate, Re-Start or Cancel, at 45 just
// whether to Re-Start. Both questions are declined here.
TEST_F(Reactivate, FortyFourDaysOfferTheChoiceFortyFiveOnlyARestart) {
    CEmployeesDlg& d = start(Road::PayAlone);
    terminate(daysAgo(44));
    ASSERT_EQ(d.OnEmployeeIdEnter("9"), 0);
    ASSERT_TRUE(d.terminated());
    const auto before = snapshot(pay);
    messages.clear();
    messages.answer(2);
    d.OnReactivate();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Reactivate Employee");
    EXPECT_EQ(messages.shown()[0].labels, (std::vector<std::string>{"Re-Activate", "Re-Start", "Cancel"}));
    EXPECT_EQ(messages.shown()[0].defaultButton, 2);
    EXPECT_EQ(snapshot(pay), before);
    EXPECT_TRUE(d.terminated());
    d.button("&Cancel")->click();

    terminate(daysAgo(45));
    ASSERT_EQ(d.OnEmployeeIdEnter("9"), 0);
    messages.clear();
    messages.answer(1);
    d.OnReactivate();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Re-Start this Employee's Employment ?\n\nNote: This will reset prior EI Hours and Wages");
    EXPECT_EQ(messages.shown()[0].caption, "Re-Start Employee");
    EXPECT_EQ(messages.shown()[0].defaultButton, 1);
}

// OnReactivate runs Save itself, and the bad SIN makes it fail after Re-Start was chosen. The
// year-to-date file must be unchanged then, because the EI weeks are emptied as part of a Save
// that goes through. The choice stays pending, so a plain OnSave with a good SIN completes it.
TEST_F(Reactivate, RestartEmptiesTheEiWeeksOnlyWhenSaveGoesThrough) {
    CEmployeesDlg& d = start(Road::PayAlone);
    terminate(daysAgo(100));
    ASSERT_EQ(d.OnEmployeeIdEnter("9"), 0);
    fillValid(d);
    setField(d, 0, 6, "123");
    const std::string ytd = ytdBytes();
    messages.clear();
    messages.answer(0);        // Re-Start
    messages.answer(AnswerNo); // the SIN
    d.OnReactivate();
    EXPECT_EQ(messages.texts().back(), "SIN is not valid\n\nIgnore and Continue?");
    EXPECT_EQ(ytdBytes(), ytd);
    EXPECT_EQ(d.mode(), EmployeeMode::Edit);

    setField(d, 0, 6, "046454286");
    ASSERT_TRUE(d.OnSave()) << ::testing::PrintToString(messages.texts());
    ASSERT_EQ(d.OnEmployeeIdEnter("9"), 0);
    paymast_record().address = d.currentAddress();
    paymast_unpackFields(1);
    date_setToday();
    EXPECT_EQ(std::string(paymast_field(18)), date_today());
    EXPECT_EQ(std::string(paymast_field(EMP_TERM_DATE)), "");
    EXPECT_EQ(std::string(paymast_field(98)), "N");
    EXPECT_FALSE(d.terminated());
    payytd_record().address = EQLKEY(11, "00009");
    payytd_unpackFields(1);
    EXPECT_EQ(std::string(payytd_field(YTD_EI_PERIOD_1)), "");
    EXPECT_EQ(std::string(payytd_field(YTD_EI_HOURS_1 + 53)), "");
}

// Re-Start also changes the year-to-date record, so a lock on it held elsewhere has to stop the
// whole Save, and the window stays in Edit mode.
TEST_F(Reactivate, AnotherProcessHoldingTheYearToDateRecordRefusesTheSave) {
    CEmployeesDlg& d = start(Road::PayAlone);
    terminate(daysAgo(100));
    ASSERT_EQ(d.OnEmployeeIdEnter("9"), 0);
    fillValid(d);
    const long ytd = EQLKEY(11, "00009");
    // The kit holds the lock in the background while the test goes on. Its output goes to
    // held.txt, so the answer here is just the process number for the kill.
    const std::string pid = test_commandOutput(std::string(QORKIT_PATH) + " lock " + (pay / "payytd.01").string() + " " +
                                std::to_string(ytd) + " 60 >" + tmp.file("held.txt") + " 2>&1 & echo $!");
    // Waits for the kit's first output, at most 600 times 50 ms or 30 seconds; a Save tried sooner
    // could find the record free.
    for (int i = 0; i < 600 && test_commandOutput("cat " + tmp.file("held.txt")).empty(); ++i)
        QTest::qWait(50);
    const auto before = snapshot(pay);
    messages.clear();
    messages.answer(0);
    d.OnReactivate();
    test_commandOutput("kill " + pid);
    EXPECT_EQ(messages.texts().back(), "Employee Record is locked by another user (Unknown)");
    EXPECT_EQ(snapshot(pay), before);
    EXPECT_EQ(d.mode(), EmployeeMode::Edit);
}

TEST_F(EmployeeSave, NotesAreRewrittenInPlaceAndTrimmed) {
    CEmployeesDlg& d = start(Road::PayAlone);
    const std::string count = std::string(QORKIT_PATH) + " count " + (pay / "paynotm.01").string();
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    fillValid(d);
    std::string text;
    for (int i = 0; i < 98; ++i)
        text += (i ? "\r\n" : "") + std::string("Line ") + std::to_string(i) + (i == 5 ? " caf\xe9" : "");
    d.notes()->setPlainText(ui_fromAnsi(text));
    // setPlainText leaves the document marked as unmodified, so the mark that typing would leave
    // is set by hand.
    d.notes()->document()->setModified(true);
    ASSERT_TRUE(d.OnSave());
    EXPECT_EQ(test_commandOutput(count), "98\n");
    std::vector<std::string> keys;
    char key[32] = {};
    // The key is the five-digit employee number and a two-digit line number, so GTEKEY lands on
    // the first line and the walk ends at another employee's key. The 98 lines take 00 to 97.
    for (long at = GTEKEY(5, "00001", key); at > 0 && std::string(key, 5) == "00001"; at = NXTKEY(5, key)) {
        keys.push_back(std::string(key + 5, 2));
        if (keys.back() == "05") {
            paynotm_record().address = at;
            paynotm_unpackFields();
            // The accented letter is E9 in the window's text and 82 in the record, so Save
            // converts to the DOS code page.
            EXPECT_EQ(std::string(paynotm_field(NOTE_TEXT)).substr(0, 11), "Line 5 caf\x82");
        }
    }
    ASSERT_EQ(keys.size(), 98u);
    EXPECT_EQ(keys.front(), "00");
    EXPECT_EQ(keys.back(), "97");
    // Emptied: none left.
    ASSERT_EQ(d.OnEmployeeIdEnter("1"), 0);
    d.notes()->setPlainText("");
    d.notes()->document()->setModified(true);
    ASSERT_TRUE(d.OnSave());
    EXPECT_EQ(test_commandOutput(count), "0\n");
}

// The employee's records in every file of the family, as another program finds them, and what
// the kit's check says of each file with its keys.
struct Books {
    // present names the data files whose index holds the employee, parted by blanks, so two
    // moments compare as plain text; checks is empty when the kit finds no damage.
    std::string present, checks;
};

Books booksOf(const fs::path& pay, const std::string& id) {
    const std::string kit = std::string(QORKIT_PATH);
    const std::pair<const char*, std::vector<const char*>> families[] = {{"paymast.01", {"payidx.01", "paynidx.01"}},
                                                                         {"payytd.01", {"payydx.01"}},
                                                                         {"paydepos.01", {"paydepoi.01"}},
                                                                         {"payratem.01", {"payratei.01"}}};
    Books b;
    for (const auto& [data, keys] : families) {
        if (!fs::exists(pay / data))
            continue;
        std::string command = kit + " check " + (pay / data).string();
        for (const char* k : keys)
            command += " " + (pay / k).string();
        std::string said = test_commandOutput(command);
        if (said != "ok\n")
            b.checks += std::string(data) + ": " + said;
        const std::string listed = test_commandOutput(kit + " keys " + (pay / keys.front()).string());
        if (listed.find(id) != std::string::npos)
            b.present += std::string(b.present.empty() ? "" : " ") + data;
    }
    return b;
}

// Repeats the action and kills it at write 1, at write 2 and so on until a run reaches its end.
// After each kill the files must pass the kit's check, and the employee must be in the same files
// as before the action or as after it, not in some mixture.
TEST_F(EmployeeSave, ASaveOrADeleteKilledAtAnyWriteLeavesTheEmployeeWholeOrAbsent) {
    tmp.write("pay/paydepinfo.01", "Enabled\n");
    struct Case {
        const char* name;
        const char* id;
        std::function<void(CEmployeesDlg&)> prepare, act;
    };
    const Case cases[] = {
        {"new employee", "00042",
         [](CEmployeesDlg& d) {
             d.setIdAsker([](const std::string&) { return std::string("42"); });
             d.OnNewEmployee();
             fillValid(d);
         },
         [](CEmployeesDlg& d) { d.OnSave(); }},
        {"delete", "00002",
         [this](CEmployeesDlg& d) {
             setYtdGross("00002", "0.000001");
             d.OnEmployeeIdEnter("2");
             messages.answer(AnswerYes);
             messages.answer(AnswerYes);
         },
         [](CEmployeesDlg& d) { d.OnDelete(); }},
    };
    const fs::path saved = tmp.path() / "pay.saved";
    fs::copy(pay, saved, fs::copy_options::recursive);
    for (const Case& c : cases) {
        // Step 0 only prepares: the files as the action finds them (the window makes the files
        // it misses when it starts).
        Books before;
        std::vector<std::pair<long, std::string>> states;
        bool finished = false;
        for (long at = 0; at < 2000 && !finished; ++at) {
            fs::remove_all(pay);
            fs::copy(saved, pay, fs::copy_options::recursive);
            // The window lives in a child process, so the kill takes the child and the parent can
            // examine the files.
            pid_t child = fork();
            if (child == 0) {
                CEmployeesDlg& d = start(Road::PayAlone);
                c.prepare(d);
                if (at > 0) {
                    // Set after prepare, so the writes of opening the window and the form are not
                    // counted.
                    isam_setCrashAt(at);
                    c.act(d);
                }
                // Leaves without destructors or exit handlers; a normal return would run the
                // fixture's clean-up in the child, on files the parent still needs.
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << c.name << " at " << at << ": " << status;
            Books b = booksOf(pay, c.id);
            if (at == 0) {
                before = b;
                ASSERT_EQ(before.checks, "") << c.name;
                continue;
            }
            // An exit without a signal means the action ended before reaching write number at, so
            // each write has been tried.
            finished = WIFEXITED(status);
            EXPECT_EQ(b.checks, "") << c.name << " killed at write " << at;
            states.emplace_back(at, b.present);
        }
        ASSERT_TRUE(finished) << c.name << " ran to its end";
        // The last run was not killed, so its state shows where the finished action leaves the
        // employee.
        const std::string after = states.back().second;
        // If the action changed nothing, the comparison below would pass without proving anything.
        EXPECT_NE(after, before.present) << c.name << " changed the files: " << before.present;
        for (const auto& [at, present] : states)
            EXPECT_TRUE(present == before.present || present == after)
                << c.name << " killed at write " << at << ": the employee is in " << present << ", before in "
                << before.present;
    }
}

} // namespace
