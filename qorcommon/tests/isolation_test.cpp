// The library as a program sees it: the program's own session, data path and kit beside the
// library's, which reads its session afresh at each call.
#include "bindservices.h"
#include "qorcommon.h"

#include "datapath.h"
#include "librarybox.h"
#include "isam.h"
#include "paymast.h"
#include "payrollfixture.h"
#include "qorservices.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// A printer table: three bytes skipped (a line of two), then per block of nine slots their destinations and
// their display texts.
void writePrinterTable(const std::string& file, const char* name) {
    std::ofstream out(file);
    out << "01\n";
    // Two blocks of nine destinations and nine texts make 36 lines. Only the first slot of the
    // first block is filled; the others still write their line end, because a slot is known by its
    // position.
    for (int block = 0; block < 2; ++block) {
        for (int i = 0; i < 9; ++i)
            out << (block == 0 && i == 0 ? "lp1" : "") << "\n";
        for (int i = 0; i < 9; ++i)
            out << (block == 0 && i == 0 ? name : "") << "\n";
    }
}

// The texts of the shown "Print" dialog's list, then the step that closes it.
void onPrintDialog(std::vector<std::string>* listed, std::function<void(QDialog*)> close) {
    // The caller's vector is filled from inside the modal call, so it must outlive that call. The
    // list is read before the closing step runs, while the combo box still exists.
    QTimer::singleShot(0, [listed, close] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->windowTitle() != "Print") {
            ADD_FAILURE() << "no Print dialog shown";
            // A different modal dialog is rejected, so the blocked caller returns and the test
            // fails instead of hanging.
            if (dialog)
                dialog->reject();
            return;
        }
        if (auto* combo = dialog->findChild<QComboBox*>("5044"))
            for (int i = 0; i < combo->count(); ++i)
                listed->push_back(combo->itemText(i).toStdString());
        close(dialog);
    });
}

bool lists(const std::vector<std::string>& listed, const std::string& name) {
    return std::find(listed.begin(), listed.end(), name) != listed.end();
}

class IsolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        before_ = std::filesystem::current_path();
        const std::string folder = temp_.path().string();
        std::filesystem::current_path(folder);
        std::filesystem::create_directory(folder + "/inv");
        // The file extension is the client number: a pick for client 07 reads Front Desk and one
        // for 08 reads Back Office, so the listed name tells which client was used.
        writePrinterTable(folder + "/inv/qorctl.07", "Front Desk");
        writePrinterTable(folder + "/inv/qorctl.08", "Back Office");
        // The "inv" line leads the library to the folder with the printer tables; the file must be
        // complete before a test calls into the library.
        std::ofstream(folder + "/qor.ctl") << "inv=" << folder << "/inv\nwinbasepath=" << folder << "\n";
        setenv("QORCTLFILE", (folder + "/qor.ctl").c_str(), 1);
        setenv("QORUNIXPATH", "/usr/qor", 1);
        setenv("QORUSER", "clerk", 1);
    }
    void TearDown() override {
        // QORINVCL is set by a test and not by SetUp, but is removed here too, so that the client
        // does not carry over into the next test.
        for (const char* name : {"QORCTLFILE", "QORUNIXPATH", "QORUSER", "QORINVCL"})
            unsetenv(name);
        std::filesystem::current_path(before_);
    }

    TempFolder temp_;
    std::filesystem::path before_;
};

} // namespace

TEST_F(IsolationTest, TheProgramsSessionAndKitSurviveThePrinterPick) {
    // These lines set up what the printer pick must leave untouched: a data path, a session
    // holding just a user, and a running kit.
    MKN_SETUP("A", "01");
    g_session = SessionEnvironment{};
    g_session.user = "program";
    ASSERT_EQ(INTISAM(8, 8, 4), 0);

    setenv("QORINVCL", "07", 1);
    std::vector<std::string> first;
    onPrintDialog(&first, [](QDialog* d) { d->reject(); });
    EXPECT_EQ(_qorGetPrinter(4, 1), nullptr);
    EXPECT_TRUE(lists(first, "Front Desk"));

    EXPECT_EQ(db_dataDirectory(), "A/");
    EXPECT_EQ(db_client(), "01");
    EXPECT_EQ(g_session.user, "program");
    // The library took client 07 from the environment, yet the program's session still has no
    // inventory client, so the value went into the library's own session.
    EXPECT_EQ(g_session.invClient, "");
    // A second start is used as the probe: it would return 0, as the first did, if the library had
    // shut the program's kit down.
    EXPECT_EQ(INTISAM(8, 8, 4), ISAM_ERR_RUNNING) << "the program's kit is still running";

    // The client the program puts into its environment just before the call is the one used.
    setenv("QORINVCL", "08", 1);
    std::vector<std::string> second;
    onPrintDialog(&second, [](QDialog* d) {
        // The OK button is found by its text; its click closes the dialog with the entry that is
        // current in the list.
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "OK")
                b->click();
    });
    const QorPrinterChoice* chosen = _qorGetPrinter(9, 1);
    EXPECT_TRUE(lists(second, "Back Office"));
    EXPECT_FALSE(lists(second, "Front Desk"));
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->displayName, "Back Office");
    EXPECT_STREQ(chosen->destination, "lp1");
    EXPECT_STREQ(chosen->moduleCode, "inv");
    // Slots count from 1: the entry written at i = 0 comes back as slot 1.
    EXPECT_EQ(chosen->slot, 1);
    EXPECT_EQ(db_dataDirectory(), "A/");
    // Ends the kit this test started, so that a later test can start its own.
    CLISAM();
}

TEST_F(IsolationTest, BindingPointsTheProgramsServicesAtTheExports) {
    // The table is emptied first, so the pointers checked below can come only from
    // qorcommon_bindServices. The former table is put back at the end.
    const QorServices previous = qor_setServices(QorServices{});
    qorcommon_bindServices();
    EXPECT_EQ(qor_services().calendarShow, &_qorcalendar_show);
    EXPECT_EQ(qor_services().calendarSetDate, &_qorcalendar_setDate);
    qor_setServices(previous);
}

TEST_F(IsolationTest, TheProgramsFilesAndLocksSurviveTheEmployeeSearch) {
    const std::string folder = temp_.path().string();
    payrollFixture_createClient(temp_.path());
    // The program's own employee master, as the pay run holds it: files 1, 2 and 3, one
    // employee locked.
    INTISAM(8, 8, 4);
    const std::string data = folder + "/paymast.01";
    ASSERT_EQ(OPNFIL(PAYMAST_FILE, data.c_str(), ISAM_SHARED), 0);
    ASSERT_EQ(OPNFIL(PAYMAST_ACCOUNT_KEY, (folder + "/payidx.01").c_str(), ISAM_SHARED), 0);
    ASSERT_EQ(OPNFIL(PAYMAST_NAME_KEY, (folder + "/paynidx.01").c_str(), ISAM_SHARED), 0);
    char key[8] = {};
    // FRSKEY yields the address of the record with the lowest key. It serves twice: to lock that
    // record now, and to compare with a second read after the search.
    const long address = FRSKEY(PAYMAST_ACCOUNT_KEY, key);
    ASSERT_NE(address, 0);
    ASSERT_EQ(LOKREC(PAYMAST_FILE, ISAM_LOCK_NOWAIT, address), 0);

    // Starts at -1, so that a list that was not found differs from an empty one.
    int listed = -1;
    QTimer::singleShot(0, [&listed] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->windowTitle() != "Employee Search") {
            ADD_FAILURE() << "no Employee Search shown";
            return;
        }
        // The search button is clicked before the rows are counted, and the dialog is rejected
        // last, which lets py_employeeSearch return.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->objectName() == "5033")
                b->click();
        if (auto* list = dialog->findChild<QAbstractItemView*>("5035"))
            listed = list->model()->rowCount();
        dialog->reject();
    });
    EXPECT_STREQ(py_employeeSearch(folder.c_str(), "01", ""), "");
    EXPECT_EQ(listed, 3);

    // All three files are asked for, since the library opens the same employee files for its
    // search and could close the program's by their numbers.
    for (int file : {PAYMAST_FILE, PAYMAST_ACCOUNT_KEY, PAYMAST_NAME_KEY})
        EXPECT_NE(GETFIL(file, 3), -1) << "the program's file " << file << " is still open";
    char again[8] = {};
    EXPECT_EQ(FRSKEY(PAYMAST_ACCOUNT_KEY, again), address);
    // The lock is tried from a separate process, because its purpose is to keep other processes
    // out. QOR_PROGRAM_DIR must be set in the environment of the test run, as the path is built
    // from it.
    const std::string command = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/qorkit lock " + data + " " +
                                std::to_string(address) + " >/dev/null";
    const int status = std::system(command.c_str());
    // std::system returns a wait status and not the exit code, so a normal exit has to be
    // established before WEXITSTATUS means anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "another process is still refused the program's lock";
    CLISAM();
}

// The library's own copy of the seam shows its messages; the program's handler never sees them,
// so no caller of the library can take them over.
TEST_F(IsolationTest, TheLibraryShowsItsMessagesInItsOwnBox) {
    qorcommon_bindServices();
    ScriptedMessages messages;
    // The watcher must be running before the call, because _questionBoxEx returns only after its
    // box was answered.
    const std::shared_ptr<LibraryBox> box = libraryBox_answerNext();
    EXPECT_EQ(_questionBoxEx(nullptr), 0);
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->text, "Missing QuestionBox Structure");
    EXPECT_EQ(box->caption, "Programmer Error");
    EXPECT_TRUE(messages.shown().empty());
}
