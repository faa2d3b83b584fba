/*
 * Tests the employee search against a real payroll master file in a temporary folder. The fixture
 * writes five employees through the file kit and shuts it down again, because the search starts
 * and stops the kit itself. Each test queues a step that works the modal dialog from inside its
 * event loop, then calls py_employeeSearch, which returns the chosen number as text, or an empty
 * text when the dialog was left without a choice.
 */
#include "employeesearchdlg.h"
#include "lookupedit.h"
#include "qorcommon.h"

#include "combobox.h"
#include "ctreedb.h"
#include "isam.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "tempfolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixture client's employee master, open for adding under high kit numbers.
class Employees : public CQOR_CtreeDB {
public:
    // Needs a running kit. The data file takes number 470 and its keys take the numbers from 471
    // on. Key descriptions are counted from 1 to keyCount inclusive, and file, field table and
    // keys are all declared before OpenFiles.
    explicit Employees(const std::string& folder) {
        int number = 470;
        SetFile(number++, "paymast");
        SetFieldTable(&kEmployeeMasterRecord);
        for (int k = 1; k <= kEmployeeMasterRecord.keyCount; ++k)
            AddKey(number++, &kEmployeeMasterRecord.keys[k], kEmployeeMasterRecord.keys[k].indexName);
        OpenFiles(folder.c_str(), "01");
    }
    void add(const char* number, const char* name, const char* termDate = "") {
        // Clears the record first, so that nothing from the previous employee carries over into
        // fields not set here.
        ClearFields();
        SetField(EMP_NUMBER, number);
        SetField(EMP_NAME, name);
        SetField(2, "1 Main St");
        SetField(5, "555-0100");
        // An empty date marks a current employee; a filled one takes the employee out of the
        // active-only list.
        SetField(19, termDate);
        WriteRecord(true);
    }
};

// Must be called before py_employeeSearch, which blocks in the dialog. The timer fires once the
// dialog's event loop runs.
void onSearch(std::function<void(CEmployeeSearchDlg*)> step) {
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<CEmployeeSearchDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no Employee Search shown";
            return;
        }
        QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); }); // never left hanging
        step(dialog);
    });
}

// Reads the list straight after the click, so it relies on the search finishing within the click
// handler. Column 1 is the name; column 0 holds the number.
std::vector<std::string> search(CEmployeeSearchDlg* d, const char* text, const char* active) {
    d->nameEdit()->SetValue(text);
    d->activeOnly()->SetValue(active);
    d->searchButton()->click();
    std::vector<std::string> names;
    for (int r = 0; r < d->list()->GetRowCount(); ++r)
        names.push_back(d->list()->GetItemText(r, 1));
    return names;
}

class EmployeeSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = temp_.path().string();
        payrollFixture_createClient(temp_.path());
        // The kit must be up before Employees opens its files. The inner braces end that object's
        // life before CLISAM shuts the kit down, and the search then finds the kit stopped.
        INTISAM(12, 12, 4);
        {
            Employees employees(folder_);
            employees.add("00123", "Smith, Sam");
            employees.add("00124", "Osmington, Olga");
            employees.add("00125", "Jones, Jack");
            employees.add("00126", "Janes, Jill");
            employees.add("00127", "Turner, Tom", "0101C5");
        }
        CLISAM();
    }
    TempFolder temp_;
    std::string folder_;
};

} // namespace

TEST_F(EmployeeSearchTest, SearchesByNamePatternAndActivity) {
    std::vector<std::vector<std::string>> found;
    std::vector<std::string> columns;
    onSearch([&](CEmployeeSearchDlg* d) {
        for (int c = 0; c < d->list()->GetColumnCount(); ++c)
            columns.push_back(d->list()->GetColumnTitle(c));
        EXPECT_EQ(d->list()->GetRowCount(), 0) << "nothing listed before a search";
        EXPECT_STREQ(d->activeOnly()->GetValue(), "Y");
        found.push_back(search(d, "", "Y"));
        // The pattern matches anywhere in the name and ignores case, so "smi" finds Osmington as
        // well as Smith.
        found.push_back(search(d, "smi", "Y"));
        // A "?" stands for one character and finds both Janes and Jones; a "#" in the same place
        // finds neither.
        found.push_back(search(d, "j?nes", "Y"));
        found.push_back(search(d, "j#nes", "Y"));
        found.push_back(search(d, "", "N"));
        d->reject();
    });
    EXPECT_STREQ(py_employeeSearch(folder_.c_str(), "01", "anything"), "");
    EXPECT_EQ(columns, (std::vector<std::string>{"#", "Name", "Address", "Phone"}));
    // Stops here if the step did not run to its end, since the lines below index into the results.
    ASSERT_EQ(found.size(), 5u);
    // Adams, Brown and Chen come with the fixture client. Of 3 + 5 = 8 employees, Turner is
    // missing here because of his termination date.
    EXPECT_EQ(found[0], (std::vector<std::string>{"Adams, Alice", "Brown, Bob", "Chen, Carol", "Janes, Jill",
                                                  "Jones, Jack", "Osmington, Olga", "Smith, Sam"}));
    EXPECT_EQ(found[1], (std::vector<std::string>{"Osmington, Olga", "Smith, Sam"}));
    EXPECT_EQ(found[2], (std::vector<std::string>{"Janes, Jill", "Jones, Jack"}));
    EXPECT_TRUE(found[3].empty());
    EXPECT_EQ(found[4].size(), 8u);
    EXPECT_EQ(found[4].back(), "Turner, Tom");
    // A kit that is already running refuses a second start, so a 0 shows it was down. The CLISAM
    // after it stops the kit just started, leaving it down for the next test.
    EXPECT_EQ(INTREE(8, 8, 4), 0) << "the search shut the kit down";
    CLISAM();
}

TEST_F(EmployeeSearchTest, SelectGivesTheNumberWithItsZeros) {
    ScriptedMessages messages;
    bool openAfterEnter = false, openAfterEmptySelect = false;
    onSearch([&](CEmployeeSearchDlg* d) {
        QTest::keyClick(d->nameEdit(), Qt::Key_Return);
        openAfterEnter = d->isVisible();
        // One row matches but is not selected, so Select shows the message and keeps the dialog
        // open.
        search(d, "smith", "Y");
        d->selectButton()->click();
        openAfterEmptySelect = d->isVisible();
        // A failed ASSERT leaves just this lambda; the five-second timer then closes the dialog so
        // that the outer call returns.
        ASSERT_EQ(d->list()->GetRowCount(), 1);
        d->list()->SetRowState(0, RPT_SELECTED);
        d->selectButton()->click();
    });
    // The number is returned as text; as an integer, 00123 would lose its leading zeros.
    EXPECT_STREQ(py_employeeSearch(folder_.c_str(), "01", ""), "00123");
    EXPECT_TRUE(openAfterEnter) << "Enter neither searches nor closes";
    EXPECT_TRUE(openAfterEmptySelect);
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown()[0].text, "Please select an Employee");
    EXPECT_EQ(messages.shown()[0].caption, "Employee");

    onSearch([](CEmployeeSearchDlg* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_STREQ(py_employeeSearch(folder_.c_str(), "01", ""), "");
}
