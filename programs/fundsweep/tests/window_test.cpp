// The window as the menu starts it on a fixture head office (payroll-alone), driven through the
// message seam.
#include "multistoredepositdlg.h"
#include "depositsettingsdlg.h"
#include "session.h"
#include "testftps.h"
#include "storefixture.h"

#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

time_t noonOf(int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return mktime(&t);
}

// Runs the action on the modal dialog that the call opens.
template <class Dialog>
void onModal(std::function<void(Dialog*)> action) {
    QTimer::singleShot(0, [action] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        action(d);
    });
}

class FundsweepWindow : public ::testing::Test {
protected:
    void SetUp() override {
        date_setNow(noonOf(2026, 1, 20));
        old = fs::current_path();
        fs::current_path(work.path());
        setenv("QORPAYALONE", "YES", 1);
        setenv("QORPAYCL", "01", 1);
        setenv("QORPAYPATH", fixture->pay.dir().c_str(), 1);
        setenv("QORUSER", "clerk", 1);
    }
    void TearDown() override {
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORUSER"})
            unsetenv(name);
        fs::current_path(old);
        date_setNow(0);
    }
    // Members and waiting entries, written before the window opens.
    void prepare(char mode, const std::vector<int>& members, const std::vector<std::pair<int, double>>& entries) {
        INTISAM(30, 12, 4);
        CDepositRun run(mode);
        ASSERT_TRUE(run.Open());
        run.settingsFile.PutText(run.settings.storeListKey(), StoreFixture::members(members).c_str());
        for (auto [client, amount] : entries)
            ASSERT_TRUE(StoreFixture::addEntry(run, client, {amount}));
        run.Close();
        CLISAM();
    }
    void addHeader(const char* date, const char* module, int status) {
        INTISAM(30, 12, 4);
        CDepositProcessHeaderFile head;
        ASSERT_TRUE(head.Open(fixture->pay.dir().c_str()));
        ASSERT_TRUE(head.processHeader_findOrCreate(date, module[0] ? module[0] : 'P', true));
        head.ReadRecord();
        head.SetField(DPH_SOURCE_MODULE, module);
        head.SetFieldInt(DPH_STATUS, status);
        ASSERT_TRUE(head.WriteRecord(false));
        head.CloseFiles();
        CLISAM();
    }
    TempFolder work;
    std::unique_ptr<StoreFixture> fixture = std::make_unique<StoreFixture>();
    ScriptedMessages messages;
    fs::path old;
};

TEST_F(FundsweepWindow, OneCopyPerFolderUntilTheHolderDies) {
    prepare('P', {1, 2, 3}, {});
    CLISAM();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        INTISAM(30, 12, 4);
        CDepositRun run('P');
        char ok = run.Open() && run.LockInUse() ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    {
        CMultiStoreDepositDlg window('P');
        EXPECT_TRUE(window.ended());
        ASSERT_FALSE(messages.shown().empty());
        EXPECT_EQ(messages.shown().back().text, "Another user is processing MultiClient Auto Deposit");
        EXPECT_EQ(messages.shown().back().caption, "In Use");
    }
    // The program as the menu starts it ends at once with the message.
    const std::string program = std::string(std::getenv("QOR_PROGRAM_DIR")) + "/fundsweep.qor";
    const std::string command = "QORLINENO=P '" + program + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_NE(out.find("Another user is processing MultiClient Auto Deposit"), std::string::npos) << out;
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    messages.clear();
    CMultiStoreDepositDlg window('P');
    EXPECT_FALSE(window.ended());
    EXPECT_TRUE(messages.texts().empty());
    close(ready[0]);
    close(ready[1]);
}

TEST_F(FundsweepWindow, ProcessListByModeNewestFirst) {
    prepare('P', {1}, {});
    addHeader("011226", "", 7);
    addHeader("011326", "A", 3);
    addHeader("011926", "P", 1);
    {
        CMultiStoreDepositDlg window('P');
        ASSERT_FALSE(window.ended());
        CDepositProcessListDlg list(window.run(), &window);
        EXPECT_EQ(list.windowTitle(), "Multiple Store - Payroll Processing");
        ASSERT_EQ(list.list()->GetRowCount(), 2);
        EXPECT_EQ(list.list()->GetItemText(0, 3), "Stores Signed Off");
        EXPECT_EQ(list.list()->GetItemText(1, 3), "Complete");
        EXPECT_TRUE(list.newButton()->isEnabled());
    }
    addHeader("012026", "P", 0);
    {
        CMultiStoreDepositDlg window('P');
        CDepositProcessListDlg list(window.run(), &window);
        EXPECT_FALSE(list.newButton()->isEnabled());
        list.list()->SetRowState(0, RPT_SELECT);
        list.OnLoad();
        EXPECT_EQ(window.run().startDate, "012026");
        EXPECT_EQ(window.run().status, 0);
    }
    CMultiStoreDepositDlg window('A');
    CDepositProcessListDlg list(window.run(), &window);
    EXPECT_EQ(list.windowTitle(), "Multiple Store - AP Processing");
    ASSERT_EQ(list.list()->GetRowCount(), 1);
    EXPECT_EQ(list.list()->GetItemText(0, 3), "Store Withdrawal Submitted, waiting for Bank Return");
    EXPECT_TRUE(list.newButton()->isEnabled());
    EXPECT_EQ(window.run().settings.writer.creditTransactionCode, 700);
    for (auto [line, mode] : std::vector<std::pair<const char*, char>>{{"A", 'A'}, {"a", 'P'}, {"", 'P'}, {"P", 'P'}})
        EXPECT_EQ(CDepositRun::ModeOf(line), mode) << line;
}

TEST_F(FundsweepWindow, TabsFollowTheStatus) {
    prepare('A', {1}, {});
    CMultiStoreDepositDlg window('A');
    ASSERT_FALSE(window.ended());
    using Titles = std::vector<std::string>;
    const Titles all = {"1 - Store Processing", "2 - Store Withdrawal", "3 - Store Return", "4 - Vendor Payment",
                        "5 - Vendor Return"};
    const size_t counts[] = {0, 1, 2, 2, 3, 4, 4, 5, 5};
    for (int status = -1; status <= 7; ++status) {
        window.run().status = status;
        window.RefreshPages(true);
        const Titles expected(all.begin(), all.begin() + static_cast<long>(counts[status + 1]));
        EXPECT_EQ(window.TabTitles(), expected) << status;
        EXPECT_EQ(window.tabs()->isVisibleTo(&window), status >= 0);
        if (status >= 0)
            EXPECT_EQ(window.tabs()->currentIndex(), window.tabs()->count() - 1);
    }
    // Close with a bank connection and a file not yet uploaded asks first.
    window.run().settings.bankConnection = true;
    window.run().status = 2;
    messages.answer(1);
    window.OnClose();
    EXPECT_EQ(messages.shown().back().text, "Warning: Bank file not submitted\n\nAre you sure you want to close ?");
    EXPECT_EQ(messages.shown().back().defaultButton, 1);
    EXPECT_EQ(window.run().status, 2);
    messages.answer(0);
    window.OnClose();
    EXPECT_EQ(window.run().status, -1);
    EXPECT_TRUE(window.listTimer()->isActive());
}

TEST_F(FundsweepWindow, SignOffFromTheStorePageAndThePoll) {
    prepare('P', {1, 2, 3}, {{1, 120.50}, {2, 80.00}, {3, 19.50}, {4, 5.00}});
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    window.show();
    onModal<CDepositProcessListDlg>([](CDepositProcessListDlg* d) { d->OnNew(); });
    ASSERT_TRUE(window.ShowProcessList());
    EXPECT_EQ(window.run().status, 0);
    CStoreProcessingPage* page = window.storePage();
    CReportCtrl* list = page->list();
    ASSERT_EQ(list->GetRowCount(), 4);
    EXPECT_EQ(list->GetItemText(0, 5), "Complete");
    EXPECT_EQ(list->GetItemText(3, 1), "04");
    EXPECT_EQ(list->GetItemText(3, 5), "Not Included in Settings");
    EXPECT_EQ(list->GetCellBackColor(3, 2), 0xFFFFu);
    EXPECT_TRUE(page->signOffButton()->isEnabled());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    EXPECT_TRUE(page->pollTimer()->isActive());

    // A store's program writes the store file meanwhile.
    QTest::qWait(1100);
    pid_t writer = fork();
    if (writer == 0) {
        INTISAM(30, 12, 4);
        CDepositRun other('P');
        bool ok = other.Open() && StoreFixture::addEntry(other, 5, {1.00});
        other.Close();
        CLISAM();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->refreshButton()->isEnabled(); }, 4000));
    EXPECT_FALSE(page->signOffButton()->isEnabled());
    page->OnRefresh();
    EXPECT_EQ(list->GetRowCount(), 5);

    messages.answer(0); // go on without stores 04 and 05
    messages.answer(0);
    page->OnSignOff();
    EXPECT_EQ(window.run().status, 1);
    QTest::qWait(50); // the queued 0x8064
    EXPECT_EQ(window.TabTitles().back(), "2 - Store Withdrawal");
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 4), "120.50");
}

TEST_F(FundsweepWindow, StoreReturnOverrides) {
    prepare('P', {1, 2}, {{1, 100.00}, {2, 50.00}});
    {
        INTISAM(30, 12, 4);
        CDepositRun run('P');
        ASSERT_TRUE(run.Open());
        run.settings.depositSettings_load();
        run.startDate = date_today();
        ASSERT_TRUE(signOff_commit(run));
        // The bank approved store 01 and rejected store 02.
        CDepositProcessStoreFile& store = run.store();
        for (auto [key, s] : std::vector<std::pair<const char*, int>>{{"0000101 ", 2}, {"0000102 ", 3}}) {
            ASSERT_NE(store.FindKey(store.KeyNumber(CDepositProcessStoreFile::kHeadIdKey), key), 0);
            store.ReadRecord();
            store.SetFieldInt(DPS_STATUS, s);
            ASSERT_TRUE(store.WriteRecord(false));
        }
        run.head.processHeader_findOrCreate(run.startDate.c_str(), 'P', false);
        run.head.SetFieldInt(DPH_WITHDRAWAL_APPROVED, 1);
        run.head.SetFieldInt(DPH_WITHDRAWAL_REJECTED, 1);
        ASSERT_TRUE(run.head.processHeader_setStatus(3));
        run.Close();
        CLISAM();
    }
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    window.run().headerId = "00001";
    window.run().startDate = date_today();
    window.run().status = 3;
    window.RefreshPages(true);
    CStoreReturnPage* page = window.returnPage();
    EXPECT_TRUE(page->text()->text().endsWith("before proceeding to Pay Employees"));
    page->OnRowActivated(0);
    EXPECT_EQ(messages.texts().back(), "Unable to change status now");
    EXPECT_EQ(messages.shown().back().caption, "Too Late");

    window.run().status = 4;
    window.RefreshPages(true);
    EXPECT_EQ(page->text()->text(), "Return file has been processed \nContinue to payments");
    ASSERT_EQ(page->list()->GetRowCount(), 2);
    EXPECT_EQ(page->list()->GetItemText(0, 5), "Approved");
    EXPECT_EQ(page->list()->GetItemText(1, 5), "Rejected");

    auto counts = [&] {
        CDepositProcessHeaderFile& head = window.run().head;
        head.processHeader_findOrCreate(date_today(), 'P', false);
        return std::to_string(head.GetFieldInt(DPH_WITHDRAWAL_APPROVED)) + "/" +
               std::to_string(head.GetFieldInt(DPH_WITHDRAWAL_REJECTED));
    };
    // The same status again changes no count; an empty reason is refused first.
    onModal<CStoreOverrideDlg>([this](CStoreOverrideDlg* d) {
        d->OnSave();
        EXPECT_EQ(messages.texts().back(), "Override Reason cannot be empty");
        d->reasonInput()->setPlainText("Checked with the bank");
        d->OnSave();
    });
    page->OnRowActivated(0);
    EXPECT_EQ(counts(), "1/1");
    onModal<CStoreOverrideDlg>([](CStoreOverrideDlg* d) {
        d->statusBox()->setCurrentIndex(1);
        EXPECT_EQ(d->userInput()->text(), "clerk");
        d->reasonInput()->setPlainText("Account closed");
        d->OnSave();
    });
    page->OnRowActivated(0);
    EXPECT_EQ(counts(), "0/2");
    EXPECT_EQ(page->list()->GetItemText(0, 5), "Rejected by clerk");
}

} // namespace

namespace {

std::string allBytes(const fs::path& folder) {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

class FundsweepSettings : public FundsweepWindow {
protected:
    void SetUp() override {
        FundsweepWindow::SetUp();
        fixture->pay.write("pysetup.inf", "HEADOFFICEADP " + std::string("0110100") + std::string(113, '0') + "1" +
                                              std::string(379, '0') + "\n");
        prepare('P', {1}, {});
        saved = session_settings();
    }
    void TearDown() override {
        session_setSettings(saved);
        FundsweepWindow::TearDown();
    }
    void internalUser(bool on) {
        SessionSettings s = saved;
        s.internalAccountPrefix = on ? "clerk" : "";
        session_setSettings(s);
        g_session.user = "clerk";
    }
    SessionSettings saved;
};

TEST_F(FundsweepSettings, MembersAndConnectionSavedOnlyWhenChanged) {
    internalUser(true);
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    CDepositRun& run = window.run();
    {
        CDepositSettingsDlg d(run, &window);
        ASSERT_EQ(d.stores()->topLevelItemCount(), 3);
        EXPECT_EQ(d.stores()->topLevelItem(0)->text(1), "01 - North Store");
        EXPECT_EQ(d.stores()->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(d.stores()->topLevelItem(2)->text(1), "120 - Far Store");
        EXPECT_EQ(d.SubmissionValue("Client Name"), "HEAD OFFICE LTD");
        EXPECT_EQ(d.SubmissionValue("Submission Mode"), "Production");
        EXPECT_TRUE(d.testModeButton()->isVisibleTo(&d));
        EXPECT_FALSE(d.input("ConHost")->isEnabled()); // manual
        d.stores()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        d.OnSave();
    }
    EXPECT_EQ(run.settings.Get("StoreList").size(), 500u);
    EXPECT_EQ(run.settings.Get("StoreList")[120], '1');
    EXPECT_EQ(run.settings.Get("ConHost", "<none>"), "<none>");
    EXPECT_EQ(run.settings.Get("ConPathUL", "<none>"), "<none>");
    {
        CDepositSettingsDlg d(run, &window);
        d.typeBox()->setCurrentIndex(1);
        EXPECT_TRUE(d.input("ConHost")->isEnabled());
        d.input("ConHost")->setText("bank.example");
        d.input("ConPass")->setText("Plain-Secret-77");
        d.OnSave();
    }
    EXPECT_EQ(run.settings.Get("ConType"), "S");
    EXPECT_EQ(run.settings.Get("ConHost"), "bank.example");
    EXPECT_EQ(run.settings.Get("ConUser", "<none>"), "<none>");
    const std::string stored = run.settings.Get("ConPass");
    EXPECT_EQ(stored.rfind("enc1:", 0), 0u);
    std::string back;
    ASSERT_TRUE(secret_reveal(stored, back));
    EXPECT_EQ(back, "Plain-Secret-77");
    {
        CDepositSettingsDlg d(run, &window);
        EXPECT_EQ(d.input("ConPass")->text().toStdString(), CDepositSettingsDlg::kPasswordPlaceholder);
        d.OnSave();
    }
    EXPECT_EQ(run.settings.Get("ConPass"), stored);
    // A plain value of older settings is protected at the next Save.
    run.settingsFile.PutText("ConPass", "Older-Plain-55");
    {
        CDepositSettingsDlg d(run, &window);
        d.OnSave();
    }
    ASSERT_TRUE(secret_reveal(run.settings.Get("ConPass"), back));
    EXPECT_EQ(run.settings.Get("ConPass").rfind("enc1:", 0), 0u);
    EXPECT_EQ(back, "Older-Plain-55");
    window.run().Close();
    CLISAM();
    EXPECT_EQ(allBytes(fixture->pay.path()).find("Plain-Secret-77"), std::string::npos);

    messages.clear();
    internalUser(false);
    INTISAM(30, 12, 4);
    CDepositRun other('P');
    ASSERT_TRUE(other.Open());
    other.settings.depositSettings_load();
    CDepositSettingsDlg d(other);
    EXPECT_FALSE(d.testModeButton()->isVisibleTo(&d));
    EXPECT_FALSE(d.input("ConHost")->isEnabled());
    EXPECT_FALSE(d.typeBox()->isEnabled());
    EXPECT_TRUE(d.testButton()->isEnabled());
    d.OnTestMode();
    EXPECT_FALSE(other.testMode);
    EXPECT_TRUE(messages.texts().empty());
    other.Close();
}

TEST_F(FundsweepSettings, TestAgainstTheBankServer) {
    const auto ftps = testFtps();
    if (!ftps)
        GTEST_SKIP() << "no FTPS server of the ftps fixture";
    internalUser(true);
    CMultiStoreDepositDlg window('P');
    ASSERT_FALSE(window.ended());
    window.run().settingsFile.PutText("ConCAFile", ftps->caFile.c_str());
    CDepositSettingsDlg d(window.run(), &window);
    d.typeBox()->setCurrentIndex(1);
    d.input("ConHost")->setText("127.0.0.1");
    d.input("ConPort")->setText(QString::number(ftps->port));
    d.input("ConUser")->setText(QString::fromStdString(ftps->user));
    d.input("ConPass")->setText(QString::fromStdString(ftps->password));
    EXPECT_TRUE(d.OnTest());
    EXPECT_EQ(d.lastTestText(), "Connection succeeded");
    d.input("ConPass")->setText("wrong");
    EXPECT_FALSE(d.OnTest());
    EXPECT_EQ(messages.texts().back(), "Could not connect to Bank\nError:67 (LOGIN_DENIED)");
    EXPECT_TRUE(d.testButton()->isEnabled());
    d.OnTestMode();
    EXPECT_TRUE(window.run().testMode);
    EXPECT_EQ(messages.texts().back(), "QOR Test mode: Enabled");
}

} // namespace
