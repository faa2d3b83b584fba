// "Custom Report Setup" offscreen on a fixture client: the report type, the field and
// calculation limits, Save with its golden files per type, Load and Delete.

#include "customreportdlg.h"
#include "setupdialogs.h"

#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that can't
// be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// With QOR_UPDATE_GOLDEN set, to whatever value, the golden file is first rewritten with the new
// text, so the comparison that follows passes. The temporary stream closes at the end of its
// statement, before the file is read back.
std::string golden(const std::string& name, const std::string& text) {
    const std::string path = std::string(QOR_FORMDESIGN_GOLDEN) + "/" + name;
    if (std::getenv("QOR_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << text;
    return readAll(path);
}

// Gives each test its own client folder and puts scripted functions in place of the modal dialogs,
// so nothing waits for a user.
class Formdesign : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept before the move into the temporary folder, because TearDown must leave that folder
        // before it is deleted.
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(pay);
        payrollFixture_createClient(pay, "01");
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    }
    void TearDown() override {
        // The dialog goes first, while the environment and session it was started with are still
        // there.
        dialog.reset();
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        // The session is global to the process; what one test put there would otherwise reach the
        // next.
        g_session = SessionEnvironment{};
        fs::current_path(old);
    }
    // Starts with the type button i (0 monthly, 1 yearly, 2 employee, 3 year to date).
    CCustomReportDlg& start(int type) {
        // Each call replaces the earlier dialog, so a reference from an earlier start() must not
        // be used any more.
        dialog = std::make_unique<CCustomReportDlg>();
        dialog->runType = [type](CSelectReportTypeDlg& d) {
            d.button(type)->setChecked(true);
            return true;
        };
        // Runs when a test calls OnAddCalculation and reads nextCalculation at that moment, so a
        // test can change the formula between calls. If OnOK refuses the text, the result stays
        // Rejected and this returns false, as a cancel would.
        dialog->runCalculation = [this](CEnterCalculationDlg& d) {
            d.calculation()->setText(QString::fromStdString(nextCalculation));
            d.title()->setText(QStringLiteral("CALC"));
            d.OnOK();
            return d.result() == QDialog::Accepted;
        };
        EXPECT_TRUE(dialog->Start());
        return *dialog;
    }
    // A failed ASSERT leaves only this helper, not the test that called it. The fields go in one
    // at a time, so they are added in the order given.
    void addFields(CCustomReportDlg& d, std::initializer_list<int> fields) {
        for (int f : fields) {
            ASSERT_TRUE(d.SelectField(f)) << f;
            d.OnAddFields();
        }
    }
    // Save under the file name; true when the program would end.
    bool save(CCustomReportDlg& d, const std::string& file, const std::string& name) {
        // The first OnOK runs with the file name still empty, so each save through this helper
        // also covers the refusal and leaves its message first. The function holds references to
        // file and name, so it is good only for the OnSave below.
        d.runSave = [&](CSaveCustomDlg& s) {
            s.OnOK();
            s.name()->setText(QString::fromStdString(name));
            s.fileName()->setText(QString::fromStdString(file));
            s.OnOK();
            return s.result() == QDialog::Accepted;
        };
        d.OnSave();
        return d.result() == QDialog::Accepted;
    }

    // The order of the members matters: pay is built from tmp, and since members are destroyed in
    // reverse, the dialog is gone before the messages and the folder are.
    TempFolder tmp;
    fs::path pay = tmp.path() / "pay";
    fs::path old;
    ScriptedMessages messages;
    std::unique_ptr<CCustomReportDlg> dialog;
    std::string nextCalculation = "48-49";
};

TEST_F(Formdesign, CancelOfTheReportTypeEndsIt) {
    CCustomReportDlg d;
    d.runType = [](CSelectReportTypeDlg& chooser) {
        EXPECT_TRUE(chooser.button(0)->isChecked());
        EXPECT_EQ(chooser.mode(), "0");
        return false;
    };
    // A chooser that returns false makes Start() fail, which main takes as the end of the program.
    EXPECT_FALSE(d.Start());
}

TEST_F(Formdesign, FieldsAndCalculationsHaveTheirLimits) {
    CCustomReportDlg& d = start(0);
    EXPECT_EQ(d.windowTitle().toStdString(), "Custom Report Setup - Monthly Summary - Client 01 - Sample Payroll Co.");
    EXPECT_FALSE(d.byDepartment()->isHidden());
    EXPECT_FALSE(d.pagePerDepartment()->isEnabled());
    d.byDepartment()->setChecked(true);
    EXPECT_TRUE(d.pagePerDepartment()->isEnabled());
    d.pagePerDepartment()->setChecked(true);
    // Unchecking the department option must also clear the page option that depends on it, not
    // just disable it.
    d.byDepartment()->setChecked(false);
    EXPECT_FALSE(d.pagePerDepartment()->isChecked());
    // Row 9 shows number 10, since the list starts at field 1.
    EXPECT_EQ(d.allFields()->item(9)->text().toStdString(), "10. Regular Hrs");
    // Selects one more than the limit: fifteen are taken, and the sixteenth brings the single
    // message.
    for (int i = 0; i < d.allFields()->count() && i < 16; ++i)
        d.allFields()->item(i)->setSelected(true);
    d.OnAddFields();
    EXPECT_EQ(d.onCustom()->count(), 15);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Maximum fields reached"});
    EXPECT_EQ(d.widthLabel()->text().toStdString(), "Width: " + std::to_string(d.width()) + " chars");
    // Row 1 is the second field added. Removing it must take its 27 characters off the total
    // width.
    d.onCustom()->item(1)->setSelected(true);
    const int before = d.width();
    d.OnDelFields();
    EXPECT_EQ(d.width(), before - 27);
    messages.clear();
    // The same calculation is added each time, so duplicates are allowed and only the count stops
    // the tenth.
    for (int i = 0; i < 10; ++i)
        d.OnAddCalculation();
    EXPECT_EQ(d.calculations()->rowCount(), 9);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Maximum calculations reached"});
    messages.clear();
    d.OnDelCalculation();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please make a selection"});
}

TEST_F(Formdesign, TheCalculationDialogChecksItsText) {
    CCustomReportDlg& d = start(1);
    (void)d;
    CEnterCalculationDlg calc(ReportYearly);
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {{"48+A", "Invalid character"}, {"(48-49", "Missing Bracket"}, {"48-99", "Invalid field number"},
                 {"48--49", "Invalid calculation"}, {"5+48", "Invalid field number"}};
    // Each text breaks a different rule, and exactly one message must come, since OnOK stops at
    // the first failed check. "5+48" shows that a small number can be refused as a field, not just
    // one past the end such as 99.
    for (const Case& c : cases) {
        messages.clear();
        calc.calculation()->setText(QString::fromLatin1(c.text));
        calc.OnOK();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message}) << c.text;
    }
    // Looks for a gap in the catalogue from 10 up. Such a number is within the range, so it proves
    // that undefined entries are refused too. The ASSERT fails if there is no gap to test with.
    int undefined = 10;
    while (undefined < 82 && reportcat_isDefined(ReportYearly, undefined))
        ++undefined;
    ASSERT_LT(undefined, 82) << "the summary catalogue has an undefined entry";
    messages.clear();
    calc.calculation()->setText(QString::fromStdString("48+" + std::to_string(undefined)));
    calc.OnOK();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Invalid field number"}) << undefined;
    calc.calculation()->clear();
    // The row is found through its stored number, because skipped entries shift the rows.
    for (int row = 0; row < calc.entries()->count(); ++row)
        if (calc.entries()->item(row)->data(Qt::UserRole).toInt() == 48)
            calc.OnEntryClicked(row);
    EXPECT_EQ(calc.calculationText(), "48");
    calc.Append("*");
    calc.amount()->setText(QStringLiteral("1.4"));
    calc.OnAddAmount();
    EXPECT_EQ(calc.calculationText(), "48*K1.40");
    calc.OnBackSpace();
    EXPECT_EQ(calc.calculationText(), "48*K1.4");
}

TEST_F(Formdesign, SaveWritesEachTypeAndEndsTheProgram) {
    // The button picks the type and the type decides the extension: the helper is given only the
    // stem, and the file is then looked for under the full name.
    struct Case {
        int button;
        const char* file;
        std::initializer_list<int> fields;
    } cases[] = {{0, "month.csm", {1, 2, 48, 49}}, {1, "year.csy", {1, 9, 48}}, {2, "staff.pam", {1, 2, 10, 26}},
                 {3, "ytd.pym", {1, 2, 41, 73}}};
    for (const Case& c : cases) {
        messages.clear();
        CCustomReportDlg& d = start(c.button);
        addFields(d, c.fields);
        // Employee reports take no calculations, so only the disabled button is checked there.
        if (c.button == 2) {
            EXPECT_FALSE(d.addCalculationButton()->isEnabled());
        } else {
            // The year to date case uses other field numbers, 41 and 46, in place of 48 and 49.
            nextCalculation = c.button == 3 ? "(41-46)/K2" : "(48-49)/K2";
            d.OnAddCalculation();
        }
        if (c.button == 0)
            d.byDepartment()->setChecked(true);
        const std::string stem = fs::path(c.file).stem().string();
        EXPECT_TRUE(save(d, stem, "Saved " + stem)) << c.file;
        EXPECT_EQ(messages.texts(),
                  (std::vector<std::string>{"Please fill in a report file name", "Report Saved, OK to continue"}));
        const std::string bytes = readAll(pay / c.file);
        EXPECT_EQ(bytes, golden(c.file, bytes)) << c.file;
    }
}

TEST_F(Formdesign, ARowThatDoesNotParseWritesNothing) {
    CCustomReportDlg& d = start(1);
    addFields(d, {1, 48});
    nextCalculation = "48-49";
    d.OnAddCalculation();
    // Changes the table cell after the calculation dialog has accepted "48-49", so Save meets a
    // text that dialog would have refused and has to find the error itself.
    d.calculations()->item(0, 0)->setText(QStringLiteral("48-5"));
    messages.clear();
    EXPECT_FALSE(save(d, "bad", ""));
    EXPECT_EQ(messages.texts().back(), "Invalid field number");
    // The rows must be checked before the file is created, or a failed save would leave a partial
    // definition behind.
    EXPECT_FALSE(fs::exists(pay / "bad.csy"));
}

TEST_F(Formdesign, LoadKeepsTheBracketsAndDeleteAsks) {
    {
        CCustomReportDlg& d = start(0);
        addFields(d, {1, 48});
        nextCalculation = "(48-49)/K2";
        d.OnAddCalculation();
        d.byDepartment()->setChecked(true);
        d.pagePerDepartment()->setChecked(true);
        ASSERT_TRUE(save(d, "kept", "Kept"));
    }
    CCustomReportDlg& d = start(0);
    // Load is first pressed with no row selected, which must bring the message and keep the dialog
    // open, and then with the row chosen.
    d.runLoad = [](CLoadReportFileDlg& load) {
        EXPECT_EQ(load.list()->rowCount(), 1);
        EXPECT_EQ(load.list()->item(0, 1)->text().toStdString(), "Kept");
        load.OnLoad();
        load.list()->selectRow(0);
        load.OnLoad();
        return load.result() == QDialog::Accepted;
    };
    messages.clear();
    d.OnLoad();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select a report file to load"});
    EXPECT_EQ(d.onCustom()->count(), 2);
    ASSERT_EQ(d.calculations()->rowCount(), 1);
    // The brackets must come back from the file: without them 48-49/K2 would halve only field 49.
    EXPECT_EQ(d.calculations()->item(0, 0)->text().toStdString(), "(48-49)/K2");
    EXPECT_EQ(d.calculations()->item(0, 1)->text().toStdString(), "CALC");
    EXPECT_TRUE(d.byDepartment()->isChecked());
    EXPECT_TRUE(d.pagePerDepartment()->isChecked());
    EXPECT_EQ(d.widthLabel()->text().toStdString(), "Width: 19 chars");
    messages.clear();
    d.LoadFile("gone.csm");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"File does not exist"});

    // Made directly on the same folder, so it lists the one file saved above.
    CLoadReportFileDlg files(pay.string() + "/", "csm");
    messages.clear();
    files.OnDelete();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Please select a report file to delete"});
    files.list()->selectRow(0);
    // Cancel comes first and must leave the file in place; OK then removes both the file and its
    // row.
    messages.answer(AnswerCancel);
    files.OnDelete();
    EXPECT_TRUE(fs::exists(pay / "kept.csm"));
    messages.answer(AnswerOk);
    files.OnDelete();
    EXPECT_FALSE(fs::exists(pay / "kept.csm"));
    EXPECT_EQ(files.list()->rowCount(), 0);
    EXPECT_EQ(messages.texts().back(), "Delete selected report?");
}

} // namespace
