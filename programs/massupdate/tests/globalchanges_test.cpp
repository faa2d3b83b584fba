// The global changes window as the menu starts it on a fixture client, driven through the
// message seam: the field list, the checks, the range walk, the locks.
#include "globalchange.h"
#include "globalchangesdlg.h"

#include "datapath.h"
#include "emplock.h"
#include "input.h"
#include "isam.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "text.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

// Gives back what the shell command wrote to standard output, reading until the pipe closes; a
// command left in the background must therefore send its output elsewhere. If popen fails the
// result is empty.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

// SetUp's arrays and the expected lists of the table have one entry per employee, so a larger
// number needs longer lists too.
constexpr int kEmployees = 5;

// Gives each test a fresh client "01" in one temporary folder and a working folder in another.
// setFields and fieldOfAll open and close the master by themselves, apart from the window under
// test, so they are called while no window is alive in this process.
class GlobalChanges : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept for TearDown, which must leave the temporary folder before the TempFolder members
        // are destroyed.
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "resource");
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The pictures are saved under relative names, so the working folder has to be changed
        // first.
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(name, "BMP");
        PayrollFixtureOptions options;
        options.employees = kEmployees;
        payrollFixture_createClient(pay.path(), "01", options);
        // Departments, TD1 amounts and rates to change.
        const char* departments[] = {"1", "10", "1", "1", "2"};
        // 0 and 1 lie on the side of the limit where a TD1 operation leaves the amount alone; the
        // other three lie above it.
        const char* federal[] = {"0", "1", "15705", "12000", "16129"};
        const char* provincial[] = {"0", "1", "10000", "11865", "12399"};
        setFields([&](int i) {
            return std::vector<std::pair<int, std::string>>{
                {21, departments[i]}, {11, federal[i]}, {99, provincial[i]}};
        });
        // Set before a window is built, because its constructor starts the session; TearDown takes
        // them out again so that the next test starts without them.
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", pay.dir().c_str(), 1);
    }
    void TearDown() override {
        // The files are closed and the data path and session forgotten here, since all three are
        // global and would otherwise carry over into the next test.
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        fs::current_path(old);
    }
    // The callback gets an index from 0, while employee numbers start at 1: index 2 is employee
    // "00003". It returns pairs of field number and text, and fields it does not name keep their
    // values.
    void setFields(const std::function<std::vector<std::pair<int, std::string>>(int)>& fields) {
        INTISAM(6, 6, 4);
        MKN_SETUP(pay.dir().c_str(), "01");
        db_openFile("paymast", PAYMAST_FILE, 3);
        db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
        for (int i = 0; i < kEmployees; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%05d", i + 1);
            paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, number);
            paymast_unpackFields(1);
            for (const auto& [f, text] : fields(i))
                text_copyBounded(paymast_field(f), text.c_str(), 128);
            paymast_saveRecord(0);
        }
        // Closed and forgotten again, so that the window sets up the files and the path itself, as
        // it does in the program.
        CLISAM();
        db_forgetSetUp();
    }
    // Every employee's field, and the record bytes past the 103 fields the program works on.
    std::vector<std::string> fieldOfAll(int field, std::vector<std::string>* tails = nullptr) {
        // Read back through files opened anew, so the result is what reached the disk and not a
        // record left in memory.
        std::vector<std::string> out;
        INTISAM(6, 6, 4);
        MKN_SETUP(pay.dir().c_str(), "01");
        db_openFile("paymast", PAYMAST_FILE, 3);
        db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
        for (int i = 1; i <= kEmployees; ++i) {
            char number[8];
            std::snprintf(number, sizeof number, "%05d", i);
            const long a = EQLKEY(PAYMAST_ACCOUNT_KEY, number);
            paymast_record().address = a;
            paymast_unpackFields(1);
            out.push_back(paymast_field(field));
            if (tails) {
                std::string image(kEmployeeMasterLength, '\0');
                // The raw record is read besides the unpacked fields, because the bytes from 926
                // on belong to none of them and a save could damage them unseen.
                READREC(PAYMAST_FILE, a, image.data());
                tails->push_back(image.substr(926));
            }
        }
        CLISAM();
        db_forgetSetUp();
        return out;
    }
    // Gives -1 for a text that is not listed; callers that need the row assert on it, as
    // setCurrentRow(-1) would leave no field chosen.
    int rowOf(CGlobalChangesDlg& d, const std::string& text) {
        for (int r = 0; r < d.fieldList()->count(); ++r)
            if (d.fieldList()->item(r)->text().toStdString() == text)
                return r;
        return -1;
    }
    void choose(QComboBox* list, const std::string& text) {
        const int at = list->findText(QString::fromStdString(text));
        // An ASSERT in a helper leaves just the helper: the test is marked as failed but goes on
        // with the old selection.
        ASSERT_GE(at, 0) << text;
        list->setCurrentIndex(at);
    }
    // The first is the working folder, the second holds the client's data.
    TempFolder tmp, pay;
    ScriptedMessages messages;
    fs::path old;
};

// One run of the window: what is chosen and typed, then the field to read back, its text per
// employee and the single message expected. An empty end leaves the ending list untouched, as for
// a start of "<All>".
struct Case {
    const char* name;
    const char* field; // "" for none
    const char* value;
    const char* start;
    const char* end;
    const char* department;
    int number; // the field looked at after
    std::vector<std::string> after;
    const char* message;
};

// The federal amounts of SetUp, expected where a refused value must leave the records alone; the
// two lists have to be kept equal.
const std::vector<std::string> kUnchangedFederal = {"0", "1", "15705", "12000", "16129"};

// Operators are tried before and after the number, and the factor 1.05 covers rounding both ways:
// 12458.25 to 12458 and 13018.95 to 13019. A plain number field keeps its "+", unlike a TD1 field.
// In "RangeAndDepartment" employees 2 to 4 are in range, but 2 is in department 10, so just 3 and
// 4 change. TD1 runs report 5 employees although two amounts stay as they were.
const Case kCases[] = {
    {"Td1FederalPlus", "TD1 Amt - Fed", "+500", "<All>", "", "<All>", 11, {"0", "1", "16205", "12500", "16629"},
     "5 Employees updated, OK to continue"},
    {"Td1ProvincialTimes", "TD1 Amt - Prov", "1.05*", "<All>", "", "<All>", 99, {"0", "1", "10500", "12458", "13019"},
     "5 Employees updated, OK to continue"},
    {"Td1ProvincialMinus", "TD1 Amt - Prov", "2-", "<All>", "", "<All>", 99, {"0", "1", "9998", "11863", "12397"},
     "5 Employees updated, OK to continue"},
    {"RateKeepsItsSign", "Regular Rate", "+2", "<All>", "", "<All>", 9, {"+2", "+2", "+2", "+2", "+2"},
     "5 Employees updated, OK to continue"},
    {"CommasRemoved", "Regular Rate", "1,250", "<All>", "", "<All>", 9, {"1250", "1250", "1250", "1250", "1250"},
     "5 Employees updated, OK to continue"},
    {"CategoryRefused", "Pay Category", "X", "<All>", "", "<All>", 14, {"H", "S", "H", "H", "H"},
     "Please enter a valid value"},
    {"OneTooLong", "Cost Account", "12345678", "<All>", "", "<All>", 11, kUnchangedFederal,
     "Please enter max 7 characters"},
    {"Empty", "Regular Rate", "", "<All>", "", "<All>", 11, kUnchangedFederal, "Please enter a value"},
    {"NoField", "", "5", "<All>", "", "<All>", 11, kUnchangedFederal, "Please make a selection"},
    {"RangeAndDepartment", "Seniority", "7", "2", "4", "1", 23, {"", "", "7", "7", ""},
     "2 Employees updated, OK to continue"},
    {"OneEmployee", "Seniority", "7", "1", "1", "<All>", 23, {"7", "", "", "", ""},
     "1 Employee updated, OK to continue"},
    {"NoEmployee", "Seniority", "7", "2", "2", "1", 23, {"", "", "", "", ""}, "0 Employees updated, OK to continue"},
};

class GlobalChangesCases : public GlobalChanges, public ::testing::WithParamInterface<Case> {};

TEST_P(GlobalChangesCases, Process) {
    const Case& c = GetParam();
    std::vector<std::string> tailsBefore;
    // Called for the record tails alone; the field number does not matter here.
    fieldOfAll(1, &tailsBefore);
    {
        // The window lives in its own block, so that its lock and files are gone before the
        // records are read back.
        CGlobalChangesDlg d;
        ASSERT_FALSE(d.ended());
        // Without a field no row is chosen, and OnProcess has to answer with the message for a
        // missing selection.
        if (*c.field) {
            const int row = rowOf(d, c.field);
            ASSERT_GE(row, 0);
            d.fieldList()->setCurrentRow(row);
        }
        choose(d.startList(), c.start);
        if (*c.end)
            choose(d.endList(), c.end);
        choose(d.departmentList(), c.department);
        d.valueEdit()->SetValue(c.value);
        d.OnProcess();
        // The whole list is compared, so an extra message fails the case as well as a wrong one.
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
    }
    std::vector<std::string> tails;
    EXPECT_EQ(fieldOfAll(c.number, &tails), c.after);
    EXPECT_EQ(tails, tailsBefore) << "bytes 926 on of an employee record changed";
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, GlobalChangesCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A child process makes the change and is killed at write number at, which grows by one a round.
// After each round the parent reads the records: they must be all old or all new. The loop ends
// with the first child that gets through, since the change then has fewer writes than at.
TEST_F(GlobalChanges, KilledAtAnyWriteChangesEveryEmployeeOrNone) {
    const std::vector<std::string> none(kEmployees, ""), all(kEmployees, "7");
    bool finished = false;
    for (long at = 1; at < 1000 && !finished; ++at) {
        pid_t child = fork();
        if (child == 0) {
            CGlobalChangesDlg d;
            d.fieldList()->setCurrentRow(rowOf(d, "Seniority"));
            choose(d.startList(), "<All>");
            choose(d.departmentList(), "<All>");
            d.valueEdit()->SetValue("7");
            // Set once the window is built and filled in, so that the kill falls within OnProcess.
            isam_setCrashAt(at);
            d.OnProcess();
            // Ends the child on the spot; otherwise it would go on with the test as a second
            // process and run TearDown on the parent's folders.
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child may be killed or end with 0; another exit code means that it failed in some
        // different way, and the round proves nothing.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        finished = WIFEXITED(status);
        const std::vector<std::string> seniority = fieldOfAll(23);
        EXPECT_TRUE(seniority == none || seniority == all)
            << "killed at write " << at << ": " << ::testing::PrintToString(seniority);
        if (finished)
            EXPECT_EQ(seniority, all);
    }
    // Guards against the loop running out at 1000 rounds without one complete change.
    EXPECT_TRUE(finished);
}

TEST_F(GlobalChanges, FieldListFromTheDeductionFileOrPaycnfg) {
    {
        CGlobalChangesDlg d;
        ASSERT_FALSE(d.ended());
        // Eleven fixed fields come first and each deduction adds two rows, an amount and a code,
        // so the rest must be even.
        const int n = d.fieldList()->count() - 11;
        ASSERT_GT(n, 0);
        ASSERT_EQ(n % 2, 0);
        EXPECT_GE(rowOf(d, "Union Dues Amount"), 11);
        // The codes follow after all the amounts, so a deduction's code lies n / 2 rows below its
        // amount.
        EXPECT_EQ(rowOf(d, "Union Dues Code"), rowOf(d, "Union Dues Amount") + n / 2);
        d.fieldList()->setCurrentRow(0);
        // The window is not shown in this test, so isVisible would be false for both controls;
        // isVisibleTo asks whether they would appear with it.
        EXPECT_TRUE(d.periodList()->isVisibleTo(&d));
        EXPECT_FALSE(d.valueEdit()->isVisibleTo(&d));
        EXPECT_EQ(d.valueLabel()->text(), "Period:");
        ASSERT_EQ(d.periodList()->count(), 5);
        EXPECT_EQ(d.periodList()->itemText(3), "26");
        d.fieldList()->setCurrentRow(3);
        EXPECT_EQ(d.valueLabel()->text(), "Amount, */+/- allowed");
        EXPECT_TRUE(d.valueEdit()->isVisibleTo(&d));
        // The pay period from its list.
        d.fieldList()->setCurrentRow(0);
        // Index 4 is "52", the last of the five periods and the value read back from field 8
        // below.
        d.periodList()->setCurrentIndex(4);
        d.OnProcess();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"5 Employees updated, OK to continue"});
        // Departments "10" and "1" both listed, whatever their order.
        EXPECT_GE(d.departmentList()->findText("1", Qt::MatchExactly), 1);
        // Index 0 is "<All>", so a department that is listed is found at 1 or later.
        EXPECT_GE(d.departmentList()->findText("10", Qt::MatchExactly), 1);
        EXPECT_EQ(d.departmentList()->itemText(0), "<All>");
    }
    EXPECT_EQ(fieldOfAll(8), std::vector<std::string>(kEmployees, "52"));
    // Without the deduction file: "paycnfg".
    for (const auto& e : fs::directory_iterator(pay.path()))
        if (e.path().filename().string().rfind("paydeduct", 0) == 0)
            fs::remove(e.path());
    // The first line is the count. Two names give 11 + 2 * 2 = 15 rows, with both amounts ahead of
    // both codes.
    pay.write("paycnfg.01", "2\nUnion\nPension\n");
    CGlobalChangesDlg d;
    ASSERT_EQ(d.fieldList()->count(), 15);
    EXPECT_EQ(d.fieldList()->item(11)->text(), "Union Amount");
    EXPECT_EQ(d.fieldList()->item(12)->text(), "Pension Amount");
    EXPECT_EQ(d.fieldList()->item(13)->text(), "Union Code");
    EXPECT_EQ(d.fieldList()->item(14)->text(), "Pension Code");
}

TEST_F(GlobalChanges, HeldRecordWaitsThenIsUpdatedOnce) {
    INTISAM(6, 6, 4);
    MKN_SETUP(pay.dir().c_str(), "01");
    db_openFile("paymast", PAYMAST_FILE, 3);
    db_openFile("payidx", PAYMAST_ACCOUNT_KEY, 3);
    // The address is looked up first and the files closed again, because the other process is told
    // which record to lock by its address.
    const long address = EQLKEY(PAYMAST_ACCOUNT_KEY, "00003");
    CLISAM();
    db_forgetSetUp();
    // Another process holds the record for up to 60 seconds. Its output goes to a file, which
    // frees the pipe so that run() returns at once with the process number from "echo $!".
    const std::string pid = run(std::string(QORKIT_PATH) + " lock " + pay.file("paymast.01") + " " +
                                std::to_string(address) + " 60 >" + tmp.file("held.txt") + " 2>&1 & echo $!");
    // Text in the file shows that the process has got going; the wait for it is limited to 400 *
    // 50 ms, or 20 seconds.
    for (int i = 0; i < 400 && tmp.read("held.txt").empty(); ++i)
        usleep(50000);
    int waits = 0;
    {
        CGlobalChangesDlg d;
        ASSERT_FALSE(d.ended());
        d.setWait([&] {
            // The holder is ended at the second wait, so the walk has to ask at least twice. The
            // pause after it gives the process time to go; a slow end costs more waits, hence "at
            // least 2" below.
            if (++waits == 2)
                run("kill " + pid);
            usleep(100000);
        });
        d.fieldList()->setCurrentRow(rowOf(d, "TD1 Amt - Fed"));
        d.valueEdit()->SetValue("+500");
        d.OnProcess();
    }
    EXPECT_GE(waits, 2);
    std::vector<std::string> texts = messages.texts();
    // Two messages for the held record and the closing one make at least three.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.front(), "Employee locked, update on hold <CR> to retry ");
    EXPECT_EQ(texts.back(), "5 Employees updated, OK to continue");
    // Employee 3 was the one held: 15705 + 500 is 16205, while a change applied again after the
    // wait would have given 16705.
    EXPECT_EQ(fieldOfAll(11), (std::vector<std::string>{"0", "1", "16205", "12500", "16629"}));
}

// Tries the lock from both sides: the window refuses to start while an employees program holds it,
// and an employees program cannot take it until the window is gone.
TEST_F(GlobalChanges, RefusesWhileTheEmployeesProgramRuns) {
    CEmployeeProgramLock employees;
    ASSERT_TRUE(employees.Hold(pay.file("emplock.01")));
    {
        CGlobalChangesDlg d;
        EXPECT_TRUE(d.ended());
    }
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Employee file program in use\nPlease close the Employee File before running this program");
    EXPECT_EQ(messages.shown()[0].caption, "Employee File");
    employees.Release();
    // Cleared so that the next check sees just the messages of the second window.
    messages.clear();
    {
        CGlobalChangesDlg d;
        EXPECT_FALSE(d.ended());
        EXPECT_TRUE(messages.texts().empty());
        // While it runs no employees window takes its lock.
        EXPECT_FALSE(employees.Hold(pay.file("emplock.01")));
    }
    // The window's destructor has let go of the lock, so the same call that failed inside the
    // block now succeeds.
    EXPECT_TRUE(employees.Hold(pay.file("emplock.01")));
}

} // namespace
