// The cheque reconcile window as the menu starts it on a fixture client, driven through the
// message seam; the list, its file writes and its lock.
#include "addchequedlg.h"
#include "chequematchdlg.h"
#include "quicksetdlg.h"

#include "datapath.h"
#include "flatrecordfile.h"
#include "input.h"
#include "isam.h"
#include "payrollfixture.h"
#include "payrunlines.h"
#include "process.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Builds the 40 byte image of one record as the file holds it. Amounts are passed in cents and
// negative: -12540 is listed as 125.40.
std::string packed(const std::string& number, const std::string& employee, double cents, const std::string& date,
                   char status) {
    ChequeListRecord r;
    r.chequeNumber = number;
    r.employee = employee;
    r.amount = cents;
    r.date = date;
    r.status = status;
    r.bankAccount = "1010000";
    std::string image(kChequeListRecordSize, '\0');
    chequelist_pack(r, reinterpret_cast<unsigned char*>(image.data()));
    return image;
}

std::string chequeFile(const std::vector<std::string>& records) {
    // The first record-sized block is a header with the count as text and a newline, padded with
    // zero bytes. Record n therefore starts at n * 40, counting from 1.
    std::string file = std::to_string(records.size()) + "\n";
    file.resize(kChequeListRecordSize, '\0');
    for (const std::string& r : records)
        file += r;
    return file;
}

class ChequeMatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The working folder and the environment belong to the whole process, so the old folder is
        // kept for TearDown to restore.
        old = fs::current_path();
        fs::current_path(tmp.path());
        fs::create_directories(tmp.path() / "resource");
        // Plain white bitmaps go under the temporary working folder, so that relative resource
        // paths find a file there.
        QImage picture(13, 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
            picture.save(name, "BMP");
        PayrollFixtureOptions options;
        options.pendingPayments = 2;
        payrollFixture_createClient(pay.path(), "01", options);
        // These variables are how the window under test learns which client and folder to open;
        // TearDown removes them again.
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", pay.dir().c_str(), 1);
    }
    void TearDown() override {
        CLISAM();
        // The file setup and the global session outlive a window, so both are reset to keep one
        // test's client from reaching the next.
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
            unsetenv(name);
        // The fixture's temporary folders are destroyed after TearDown, so the process has to
        // leave tmp first.
        fs::current_path(old);
    }
    // Posts the pending payments in a pay run of its own: its cheques go into the list.
    int postRun() {
        SpawnOptions o;
        SpawnResult r = proc_spawn(QOR_POSTRUN, {"qor-postrun", pay.dir(), "01", "0115C6"}, o);
        EXPECT_EQ(r.error, 0);
        int status = 0;
        EXPECT_TRUE(proc_waitWithin(r.pid, 120000, &status));
        // A run ended by a signal has no exit code and gives -1, which matches neither the 0 nor
        // the 1 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    TempFolder tmp, pay;
    ScriptedMessages messages;
    fs::path old;
};

TEST_F(ChequeMatch, ListsNewestFirstAndSetsSelected) {
    ASSERT_EQ(postRun(), 0);
    std::string file = pay.read("paychl.01");
    const int posted = std::atoi(file.c_str());
    ASSERT_EQ(posted, 2);
    std::vector<std::string> records;
    // The two posted records are copied as raw bytes, starting at 40 to step over the header
    // block.
    for (int n = 1; n <= posted; ++n)
        records.push_back(file.substr(static_cast<size_t>(n) * 40, 40));
    // These become records 3 to 6. They cover an employee who isn't on file, a status character
    // without a name of its own, and statuses '1', '2' and '3'.
    records.push_back(packed("900", "00009", -5000, "0120C6", '3'));
    records.push_back(packed("901", "00003", -12540, "0121C6", 'X'));
    records.push_back(packed("902", "00001", -100, "0122C6", '1'));
    records.push_back(packed("903", "00002", -99999, "0123C6", '2'));
    pay.write("paychl.01", chequeFile(records));

    CChequeMatchDlg window;
    ASSERT_FALSE(window.ended());
    CReportCtrl* list = window.list();
    ASSERT_EQ(list->GetRowCount(), 6);
    struct Row {
        const char* number;
        const char* employee;
        const char* amount;
        const char* status;
    };
    // The expected rows run backwards through the file: row 0 is record 6 and row 3 is record 3.
    const Row rows[] = {{"903", "2      Brown, Bob", "999.99", "Canceled"},
                        {"902", "1      Adams, Alice", "1.00", "Cashed"},
                        {"901", "3      Chen, Carol", "125.40", "Unknown"},
                        {"900", "9      - Not on File -", "50.00", "Deferred"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].number);
        EXPECT_EQ(list->GetItemText(i, 0), rows[i].number);
        EXPECT_EQ(list->GetItemText(i, 1), rows[i].employee);
        EXPECT_EQ(list->GetItemText(i, 3), rows[i].amount);
        EXPECT_EQ(list->GetItemText(i, 4), rows[i].status);
    }
    EXPECT_EQ(list->GetItemText(4, 4), "Outstanding");

    // Three rows, the unknown status among them, set to Canceled: those three records alone.
    const std::string before = pay.read("paychl.01");
    // Rows 0, 2 and 4 of six show records 6, 4 and 2, the ones the byte comparison below expects
    // to change.
    for (int row : {0, 2, 4})
        list->SetRowState(row, RPT_SELECT);
    window.OnSetSelected('2');
    const std::string after = pay.read("paychl.01");
    ASSERT_EQ(after.size(), before.size());
    // Record 0 is the header, which has to stay the same as well.
    for (int n = 0; n <= 6; ++n) {
        const std::string was = before.substr(static_cast<size_t>(n) * 40, 40);
        const std::string now = after.substr(static_cast<size_t>(n) * 40, 40);
        const bool changed = n == 6 || n == 4 || n == 2;
        if (!changed) {
            EXPECT_EQ(now, was) << "record " << n;
            continue;
        }
        // The status is the single byte at offset 31. The bytes on both sides of it must be
        // untouched.
        EXPECT_EQ(now[31], '2') << "record " << n;
        EXPECT_EQ(now.substr(0, 31), was.substr(0, 31));
        EXPECT_EQ(now.substr(32), was.substr(32));
    }
    EXPECT_EQ(list->GetItemText(2, 4), "Canceled");
    EXPECT_TRUE(messages.texts().empty());

    // While the list is open the pay run is refused and writes nothing.
    const auto files = [&] {
        // The snapshot maps each file name to its content, so a file created or removed shows up
        // as well as one rewritten.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(pay.path()))
            if (e.is_regular_file())
                out[e.path().filename().string()] = pay.read(e.path().filename().string());
        return out;
    };
    PayrollFixtureOptions options;
    options.pendingPayments = 1;
    TempFolder pending;
    payrollFixture_createClient(pending.path(), "01", options);
    // The first run posted the earlier payments. A fresh pending file gives the second run work to
    // do, so that its refusal comes from the held list.
    fs::copy_file(pending.file("paytp.01"), pay.file("paytp.01"), fs::copy_options::overwrite_existing);
    const auto held = files();
    EXPECT_EQ(postRun(), 1);
    EXPECT_TRUE(files() == held) << "the pay run wrote while the cheque list was held";

}

// A reconcile program started while another holds the list is told and ends.
TEST_F(ChequeMatch, ASecondProgramEnds) {
    CFlatRecordFile held;
    // The lock is taken inside the test's own process, so it must also hold against a second open
    // from the same process.
    ASSERT_EQ(held.open(pay.file("paychl.01"), kChequeListRecordSize, "0\n"), CFlatRecordFile::Opened);
    {
        CChequeMatchDlg second;
        EXPECT_TRUE(second.ended());
    }
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Another user is processing payments"});
}

TEST_F(ChequeMatch, AddsAChequeToAnEmptyList) {
    pay.write("paychl.01", chequeFile({}));
    CChequeMatchDlg window;
    ASSERT_FALSE(window.ended());
    EXPECT_EQ(window.list()->GetRowCount(), 0);
    CAddChequeDlg add(&window);
    struct Step {
        const char* number;
        const char* employee;
        const char* date;
        const char* amount;
        const char* message;
    };
    // Each step has a single wrong field, so the one message expected can only come from that
    // field's check. Employee 00077 isn't in the fixture.
    const Step steps[] = {{"", "00001", "0120C6", "125.40", "Cheque Number cannot be empty"},
                          {"5001", "00077", "0120C6", "125.40", "Employee is invalid"},
                          {"5001", "00001", "", "125.40", "Date cannot be empty"},
                          {"5001", "00001", "0120C6", "", "Amount cannot be empty"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        add.number()->SetValue(s.number);
        add.employee()->SetValue(s.employee);
        add.date()->SetValue(s.date);
        add.amount()->SetValue(s.amount);
        messages.clear();
        add.OnOK();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{s.message});
        EXPECT_NE(add.result(), QDialog::Accepted);
    }
    // Number, employee and date still hold the last step's valid values; only the amount was
    // missing.
    add.amount()->SetValue("125.40");
    add.account()->SetValue("1010000");
    messages.clear();
    add.OnOK();
    EXPECT_TRUE(messages.texts().empty());
    ASSERT_EQ(add.result(), QDialog::Accepted);
    window.AddCheque(add.cheque());
    const std::string file = pay.read("paychl.01");
    // 80 bytes are the 40 byte header and one record.
    ASSERT_EQ(file.size(), 80u);
    EXPECT_EQ(file.substr(0, 2), "1\n");
    const ChequeListRecord r = chequelist_unpack(reinterpret_cast<const unsigned char*>(file.data() + 40));
    EXPECT_EQ(r.chequeNumber, "5001");
    EXPECT_EQ(r.employee, "00001");
    // The amount typed as 125.40 is stored in cents with its sign turned, like the records of a
    // pay run.
    EXPECT_EQ(r.amount, -12540);
    EXPECT_EQ(r.date, "0120C6");
    EXPECT_EQ(r.status, '0');
    // The bank account begins at offset 32 of the record, right after the status: 40 + 32 = 72.
    EXPECT_EQ(file.substr(72, 7), "1010000");
    ASSERT_EQ(window.list()->GetRowCount(), 1);
    EXPECT_EQ(window.list()->CountRows(RPT_SELECTED), 1);
    EXPECT_EQ(window.list()->GetItemText(0, 3), "125.40");
}

TEST_F(ChequeMatch, FindQuickSetAndUndoTakeTheNewerOfOneNumber) {
    // Number 700 is used twice, as records 1 and 2, so the tests below can tell which one is
    // picked.
    pay.write("paychl.01", chequeFile({packed("700", "00001", -1000, "0110C6", '0'),
                                       packed("700", "00002", -2500, "0111C6", '0'),
                                       packed("701", "00003", -3000, "0112C6", '2')}));
    CChequeMatchDlg window;
    ASSERT_FALSE(window.ended());
    // Row 2 shows the older 700, record 1. Selecting it first proves that FindCheque clears the
    // selection before choosing record 2.
    window.list()->SetRowState(2, RPT_SELECT);
    window.FindCheque("700");
    EXPECT_EQ(window.list()->CountRows(RPT_SELECTED), 1);
    EXPECT_EQ(window.RowRecord(window.list()->FindNextRow(RPT_SELECTED, -1)), 2);
    std::string asked;
    // The replaced asker records the prompt and answers at once, so no question box waits for a
    // person.
    window.setAsker([&](const std::string& prompt, const std::string& caption) {
        asked = prompt + "/" + caption;
        return std::string("701");
    });
    window.OnFindCheque();
    EXPECT_EQ(asked, "Cheque Number/Find");
    EXPECT_EQ(window.RowRecord(window.list()->FindNextRow(RPT_SELECTED, -1)), 3);

    CQuickSetDlg quick(window.cheques(), [&](int) {}, &window);
    const std::string before = pay.read("paychl.01");
    quick.OnEnter("999");
    EXPECT_EQ(pay.read("paychl.01"), before) << "an unknown number changes nothing";
    EXPECT_FALSE(quick.undoButton()->isEnabled());
    quick.OnEnter("700");
    std::string file = pay.read("paychl.01");
    // Offsets 40 + 31 and 80 + 31 are the status bytes of records 1 and 2: the older cheque stays
    // outstanding and the newer becomes cashed.
    EXPECT_EQ(file[40 + 31], '0');
    EXPECT_EQ(file[80 + 31], '1');
    // OnUndo reads the number from the first line, so this layout matters beyond its looks. The
    // date 0111C6 is shown as 11-Jan-26.
    EXPECT_EQ(quick.lastCheque()->text().toStdString(), "#700\n2     - Brown, Bob\n25.00 (11-Jan-26)");
    EXPECT_TRUE(quick.undoButton()->isEnabled());
    quick.OnUndo();
    file = pay.read("paychl.01");
    // Undo has to restore the file byte for byte, not just the status on screen.
    EXPECT_EQ(file, before);
    EXPECT_TRUE(quick.lastCheque()->text().isEmpty());
    EXPECT_FALSE(quick.undoButton()->isEnabled());
}

TEST_F(ChequeMatch, ListsFortyThousandCheques) {
    std::vector<std::string> records;
    for (int n = 1; n <= 40000; ++n)
        records.push_back(packed(std::to_string(n), "00001", -100 * n, "0110C6", '0'));
    pay.write("paychl.01", chequeFile(records));
    CChequeMatchDlg window;
    ASSERT_FALSE(window.ended());
    ASSERT_EQ(window.list()->GetRowCount(), 40000);
    EXPECT_EQ(window.list()->GetItemText(0, 0), "40000");
    EXPECT_EQ(window.list()->GetItemText(39999, 0), "1");
    // The last records are reachable: set one beyond the first 31,999.
    window.FindCheque("35000");
    window.OnSetSelected('1');
    // Record 35000 starts at 35000 * 40, and its status byte is 31 further on.
    EXPECT_EQ(pay.read("paychl.01")[35000 * 40 + 31], '1');
}

} // namespace
