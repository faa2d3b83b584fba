// The main program on the offscreen platform: its start-up on fixture clients (with recording
// stand-ins for the programs it starts), the module buttons, Time Sheet Reset, the client
// dialogs, the tax-table line, the update check against a loopback server and the support mail.

#include "clientpassworddlg.h"
#include "clientarchive.h"
#include "combobox.h"
#include "datapath.h"
#include "dataupgrade.h"
#include "deskhooks.h"
#include "deskpath.h"
#include "desklinks.h"
#include "deskstate.h"
#include "deskupdate.h"
#include "flatrecordfile.h"
#include "helpdlgs.h"
#include "httptestserver.h"
#include "isam.h"
#include "maindlg.h"
#include "modulelaunch.h"
#include "newtaxtabledlg.h"
#include "payname.h"
#include "payrollfixture.h"
#include "process.h"
#include "qorservices.h"
#include "restorearchivedlg.h"
#include "scriptedmessages.h"
#include "selectclientdlg.h"
#include "sessionenvironment.h"
#include "tempfolder.h"
#include "timesheetresetdlg.h"
#include "welcomedlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Replies for the fake question box, used up from the front. A test must queue them before the
// call that asks.
std::deque<std::string> g_answers;
// Stands in for the question box and ignores its arguments. The reply lives in a static string
// because the caller gets a bare pointer, which stays valid until the next call. With no reply
// queued it returns an empty text.
const char* fakeQuestionBox(const char*, const char*, int, int, int, int) {
    static std::string answer;
    answer.clear();
    if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.pop_front();
    }
    return answer.c_str();
}

// Runs fn on the first modal window of type T that comes up while the caller's modal loop runs.
template <class T>
void whenModal(std::function<void(T*)> fn) {
    // The timer has no parent and outlives this function, so the callback below has to delete it
    // on both of its ways out.
    auto* timer = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Captured by value: whenModal returns long before the first tick, and its locals are gone by
    // then.
    QObject::connect(timer, &QTimer::timeout, [timer, fn, deadline] {
        if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before fn runs, because fn may process events itself and a further tick
            // would then run it a second time on the same window.
            timer->stop();
            timer->deleteLater();
            fn(window);
        } else if (std::chrono::steady_clock::now() > deadline) {
            // After a minute without a matching window the polling ends and fn is never called.
            // This only ends the timer; it doesn't close a modal window of another type.
            timer->stop();
            timer->deleteLater();
        }
    });
    // Callers arm this before the call that opens the dialog, since that call blocks in its own
    // event loop. The ticks are delivered inside that loop.
    timer->start(20);
}

std::map<std::string, std::string> readEnvironment(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// Binary mode keeps the bytes as stored, which the unchanged-file checks rely on. A missing file
// gives an empty string, the same as an empty file.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kPrograms[] = {"hourgrid.qor",   "staffbook.qor",   "leaverform.qor", "wagerun.qor",    "chequematch.qor",
                           "payreverse.qor", "banklink.qor",    "ledgerprint.qor", "yearform.qor",  "toolbench.qor",
                           "clientwright.qor", "massupdate.qor", "formdesign.qor", "periodseal.qor", "dataconvert.qor"};

// Gives each test its own settings, data, program and working folders under one temporary folder,
// and replaces the dialogs, the browser and the upgrade messages with recorders. SetUp also resets
// the process-wide desk state, because an earlier test's window may have left a client in it.
// TearDown takes the hooks and environment variables away again.
class Wagedesk : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept before the working folder moves into the temporary folder, so TearDown can leave it
        // again.
        old = fs::current_path();
        for (const char* folder : {"config", "data", "bin", "rec", "work", "run", "template"})
            fs::create_directories(tmp.path() / folder);
        ::chmod(tmp.file("run").c_str(), 0700);
        // Qt expects the runtime directory to be accessible to its user alone, hence the mode 0700
        // set just above.
        setenv("XDG_RUNTIME_DIR", tmp.file("run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", tmp.file("config").c_str(), 1);
        setenv("STANDIN_FOLDER", tmp.file("rec").c_str(), 1);
        for (const char* name : {"STANDIN_CONVERT_EXIT", "STANDIN_EXIT_TMP", "STANDIN_CLIENT_FILES"})
            unsetenv(name);
        // Affects only QSettings objects made afterwards, so it must come before the first one, or
        // the test would work on the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp.file("config")));
        {
            // The inner block destroys the object at once, which writes its values out before any
            // program code reads them.
            QSettings settings("TessalyData", "Payroll");
            settings.clear();
            settings.setValue("DataPath", QString::fromStdString(tmp.file("data")));
        }
        fs::current_path(tmp.path() / "work");
        const fs::path standin = fs::path(std::getenv("QOR_PROGRAM_DIR")).parent_path() / "tests" / "wagedesk_standin";
        for (const char* name : kPrograms)
            placeProgram(standin, tmp.path() / "bin" / name);
        proc_setProgramFolder(tmp.file("bin"));
        QorServices services;
        services.questionBox = fakeQuestionBox;
        // The services in force before are kept, and TearDown puts exactly those back.
        previousServices = qor_setServices(services);
        g_answers.clear();
        DeskDialogHooks hooks;
        // Plays the folder dialog: it notes the title and hands out the next queued folder. An
        // empty queue acts as Cancel, which also ends a loop that keeps asking for another folder.
        hooks.chooseFolder = [this](const std::string& title) -> std::optional<std::string> {
            folderTitles.push_back(title);
            if (folders.empty())
                return std::nullopt;
            std::string next = folders.front();
            folders.pop_front();
            return next;
        };
        // Takes the place of the password dialog. It records the stored password it was asked
        // about, so a test can count the questions, and answers with nextPassword.
        hooks.passwordPassed = [this](const std::string& stored) {
            passwordAsked.push_back(stored);
            return nextPassword;
        };
        hooks.typedPassword = []() -> std::optional<std::string> { return std::nullopt; };
        desk_setDialogHooks(hooks);
        // Recorded instead of opened, so no browser or mail program starts. Returning true reports
        // success to the caller.
        desk_setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        UpgradeHooks upgrade;
        // Empty texts are dropped, so upgradeShown holds only messages with something to read.
        upgrade.showMessage = [this](const std::string& text) {
            if (!text.empty())
                upgradeShown.push_back(text);
        };
        // Pauses in the upgrade return at once, to keep the tests quick.
        upgrade.pause = [](int) {};
        upgrade_setHooks(upgrade);
        // The state object lives as long as the process, so each test has to start it from no
        // client and no folder.
        DeskState& state = desk_state();
        state.client.clear();
        state.dataFolder.clear();
        state.stateLetter = "0";
        state.updateAvailable = false;
    }
    void TearDown() override {
        qor_setServices(previousServices);
        desk_setDialogHooks({});
        desk_setUrlOpener({});
        upgrade_setHooks({});
        proc_setProgramFolder("");
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORFOCUSMENU", "QORLINENO", "STANDIN_FOLDER",
                                 "STANDIN_CONVERT_EXIT", "STANDIN_EXIT_TMP", "STANDIN_CLIENT_FILES"})
            unsetenv(name);
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        QSettings("TessalyData", "Payroll").clear();
        // Must happen before the fixture is destroyed, because the temporary folder is removed
        // with it and the process would be left in a deleted directory.
        fs::current_path(old);
    }

    // Creates a client from the payroll fixture, in the data folder unless another is given. A
    // password is added afterwards by reading the company header, changing that one field and
    // writing it back.
    void client(const std::string& number, const std::string& password = "", const fs::path& folder = {},
                int pending = 0) {
        PayrollFixtureOptions options;
        options.pendingPayments = pending;
        // The number of employees is raised to the number of pending payments when it is lower, so
        // 12 payments get at least 12 employees.
        options.employees = std::max(options.employees, pending);
        const fs::path where = folder.empty() ? tmp.path() / "data" : folder;
        payrollFixture_createClient(where, number, options);
        if (!password.empty()) {
            CompanyHeader header{};
            const std::string file = (where / ("payname." + number)).string();
            payname_readHeader(file.c_str(), &header, number.c_str());
            std::snprintf(header.password, sizeof header.password, "%s", password.c_str());
            ASSERT_EQ(payname_writeHeader(file.c_str(), &header), 1);
        }
    }
    std::string company(const std::string& number) { return tmp.file("data/payname." + number); }

    // The environments of the program's starts so far, oldest first; waits (a minute at most)
    // until count of them are there.
    std::vector<std::map<std::string, std::string>> starts(const std::string& program, std::size_t count = 0) {
        std::vector<std::map<std::string, std::string>> found;
        // 600 rounds of 100 ms make up the minute. With count 0 the first round already satisfies
        // the test below, so such a call is a snapshot and doesn't wait for a program that is
        // still starting.
        for (int i = 0; i < 600; ++i) {
            found.clear();
            std::vector<std::pair<fs::file_time_type, std::string>> files;
            for (const auto& entry : fs::directory_iterator(tmp.path() / "rec")) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(program + ".", 0) == 0 && entry.path().extension() == ".env")
                    files.push_back({entry.last_write_time(), entry.path().string()});
            }
            // Pairs sort by write time first and by path when the times are equal.
            std::sort(files.begin(), files.end());
            for (const auto& f : files)
                found.push_back(readEnvironment(f.second));
            // Surplus starts are returned as well, so a size check in the caller notices a program
            // that was started too often.
            if (found.size() >= count)
                break;
            QTest::qWait(100);
        }
        return found;
    }

    // Declared first and therefore destroyed last, after the other members.
    TempFolder tmp;
    fs::path old;
    ScriptedMessages messages;
    QorServices previousServices;
    std::deque<std::string> folders;
    std::vector<std::string> folderTitles;
    bool nextPassword = true;
    std::vector<std::string> passwordAsked;
    std::vector<QUrl> opened;
    std::vector<std::string> upgradeShown;
};

// Tests compare beginnings because the rest of a message may hold details they don't care about.
// An empty list gives false.
bool anyStartsWith(const std::vector<std::string>& texts, const std::string& start) {
    for (const std::string& t : texts)
        if (t.rfind(start, 0) == 0)
            return true;
    return false;
}

// Client 07 is created before 03, yet 03 must open: the lowest number counts, not the order of
// creation.
TEST_F(Wagedesk, StartUpOpensTheFirstClientOfTheFolder) {
    client("07");
    client("03");
    CPayrollMainDlg window;
    // A result of -1 means the window stays and the program runs on; zero or more is the code it
    // ends with.
    ASSERT_EQ(window.startUp(false), -1);
    EXPECT_EQ(desk_state().client, "03");
    EXPECT_EQ(db_client(), "03");
    EXPECT_EQ(window.windowTitle().toStdString(), "QOR - Payroll - Client 03 - " + std::string(g_companyHeader.companyName));
    // "Client : %13.13s": the number stands right in its field.
    EXPECT_EQ(window.clientLabel->text().simplified().toStdString(), "Client : 03");
    // "Client : " takes 9 characters and the padded field 13, which makes 22. The simplified()
    // text above has lost that padding, so the width is checked separately.
    EXPECT_EQ(window.clientLabel->text().size(), 22);
    EXPECT_EQ(window.taxTableLine->text().toStdString(), "Tables: January 2026 (ONT)");
    EXPECT_EQ(window.statusPane[2]->text().toStdString(), "V2.34 \u00a9");
    EXPECT_EQ(window.dateLabel->text().left(7).toStdString(), "Date : ");
    EXPECT_TRUE(messages.texts().empty());
    EXPECT_TRUE(starts("toolbench.qor").empty());
}

// Goes through the ways out of the welcome dialog in order, on the same data folder: leaving, a
// creator that makes nothing, and a creator that makes a client. The order matters, since the last
// step fills the folder.
TEST_F(Wagedesk, AnEmptyFolderShowsTheWelcomeDialog) {
    {
        // Exit ends the program at once.
        CPayrollMainDlg window;
        whenModal<CWelcomeDlg>([](CWelcomeDlg* w) { w->exitButton->click(); });
        EXPECT_EQ(window.startUp(false), 0);
    }
    {
        // Create New waits for the client creator; a creator that made nothing leaves no client.
        CPayrollMainDlg window;
        whenModal<CWelcomeDlg>([](CWelcomeDlg* w) { w->createNew->click(); });
        EXPECT_EQ(window.startUp(false), 1);
        const auto wright = starts("clientwright.qor", 1);
        ASSERT_EQ(wright.size(), 1u);
        EXPECT_EQ(wright[0].at("QORLINENO"), "X");
        // In an empty folder the creator is handed the first number, 01.
        EXPECT_EQ(wright[0].at("QORPAYCL"), "01");
        EXPECT_EQ(wright[0].at("QORPAYPATH"), tmp.file("data") + "/");
        EXPECT_EQ(messages.texts().back(), "Could not open payname - call QOR");
    }
    {
        // A creator that made client 01: it opens, and the settings program follows.
        client("01", "", tmp.path() / "template");
        setenv("STANDIN_CLIENT_FILES", tmp.file("template").c_str(), 1);
        // The step before ended with an error message, which would spoil the check for no messages
        // below.
        messages.clear();
        CPayrollMainDlg window;
        whenModal<CWelcomeDlg>([](CWelcomeDlg* w) { w->createNew->click(); });
        EXPECT_EQ(window.startUp(false), -1);
        EXPECT_EQ(desk_state().client, "01");
        EXPECT_TRUE(messages.texts().empty());
        const auto bench = starts("toolbench.qor", 1);
        ASSERT_EQ(bench.size(), 1u);
        EXPECT_EQ(bench[0].at("QORLINENO"), "0");
    }
}

TEST_F(Wagedesk, UseExistingTakesAFolderWithClients) {
    fs::create_directories(tmp.path() / "empty");
    fs::create_directories(tmp.path() / "other");
    client("05", "", tmp.path() / "other");
    // Two replies for one click: the first folder holds no clients and brings the message, then
    // the question comes again and the second is taken.
    folders = {tmp.file("empty"), tmp.file("other")};
    CPayrollMainDlg window;
    whenModal<CWelcomeDlg>([](CWelcomeDlg* w) { w->useExisting->click(); });
    EXPECT_EQ(window.startUp(false), -1);
    EXPECT_EQ(messages.texts().front(), "No wagedesk files - Choose another folder");
    EXPECT_EQ(messages.shown().front().caption, "No data files");
    EXPECT_EQ(folderTitles.front(), "Choose folder where files are stored");
    EXPECT_EQ(desk_state().client, "05");
    EXPECT_EQ(desk_state().dataFolder, tmp.file("other") + "/");
    // The stored path is the folder as chosen, without a separator at the end, while the desk
    // state above carries one.
    EXPECT_EQ(QSettings("TessalyData", "Payroll").value("DataPath").toString().toStdString(), tmp.file("other"));
}

TEST_F(Wagedesk, TheStampDecidesWhatStartUpDoes) {
    struct Case {
        const char* name;
        int stamp;             // -1: a file shorter than the stamp
        const char* convertExit; // the stand-in converter's code; nullptr: no converter
        bool exitTmp;
        int expectCode;
        int expectStamp;
        bool converter;
        bool ytd;
        bool reminder;
        const char* message;
    };
    // Three rows to read as examples: 215 is brought to 232 without the converter. 100 goes to the
    // converter, and when that leaves exit.tmp the window still opens with the stamp at 100. 300
    // goes there too, but the converter's code 3 makes the start end with 1.
    const Case cases[] = {
        {"current", 232, "0", false, -1, 232, false, false, false, nullptr},
        {"short file", -1, "0", false, -1, 232, true, true, true, nullptr},
        {"too old", 150, "0", false, 1, 150, false, false, false, "File version too old, contact QOR"},
        {"unsupported", 275, "0", false, 1, 275, false, false, false, "Unsupported file version, contact QOR"},
        {"ytd step", 215, "0", false, -1, 232, false, true, true, nullptr},
        {"newer", 233, "0", false, -1, 233, false, false, false, nullptr},
        {"converter left exit.tmp", 100, "0", true, -1, 100, true, true, false, nullptr},
        {"converter missing", 100, nullptr, false, 1, 100, false, false, false, "Could not start dataconvert.qor"},
        {"converter failing", 300, "3", false, 1, 300, true, false, false, nullptr},
    };
    client("01");
    // Taken once from the fresh client and written back at the start of each round, so no case
    // sees the stamp an earlier one left.
    const std::string original = fileBytes(company("01"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(company("01"), std::ios::binary | std::ios::trunc) << original;
        // A stamp of -1 in the table isn't written; the file is cut to 700 bytes instead, so that
        // it ends before the stamp.
        if (c.stamp < 0)
            fs::resize_file(company("01"), 700);
        else
            ASSERT_TRUE(upgrade_writeStamp(company("01").c_str(), c.stamp));
        // Read after the stamp or the cut was applied, because this is the state the start-up
        // finds.
        const std::string before = fileBytes(company("01"));
        // Clears the records of earlier rounds; otherwise starts() would count their programs in
        // this case too.
        fs::remove_all(tmp.path() / "rec");
        fs::create_directories(tmp.path() / "rec");
        if (c.convertExit) {
            placeProgram(tmp.path() / "bin/toolbench.qor", tmp.path() / "bin/dataconvert.qor");
            setenv("STANDIN_CONVERT_EXIT", c.convertExit, 1);
        } else {
            fs::remove(tmp.path() / "bin/dataconvert.qor");
        }
        if (c.exitTmp)
            setenv("STANDIN_EXIT_TMP", "1", 1);
        else
            unsetenv("STANDIN_EXIT_TMP");
        messages.clear();
        upgradeShown.clear();
        desk_state().stateLetter = "0";
        int code = 0;
        {
            // The window is destroyed at the end of this block, before the files are compared.
            CPayrollMainDlg window;
            code = window.startUp(false);
        }
        EXPECT_EQ(code, c.expectCode);
        EXPECT_EQ(upgrade_readStamp(company("01").c_str()), c.expectStamp);
        // When the stamp is meant to stay, the whole file must be unchanged byte for byte, not
        // only the stamp.
        if (c.expectStamp == c.stamp || (c.stamp < 0 && c.expectStamp == 0)) {
            EXPECT_EQ(fileBytes(company("01")), before);
        }
        // Waits only where a converter is expected. In the other cases it looks once and must find
        // nothing.
        const auto converted = starts("dataconvert.qor", c.converter ? 1 : 0);
        EXPECT_EQ(converted.size(), c.converter ? 1u : 0u);
        if (!converted.empty()) {
            // The converter gets the client but no mode, unlike the settings program below, which
            // is started with "0".
            EXPECT_EQ(converted[0].at("QORLINENO"), "<unset>");
            EXPECT_EQ(converted[0].at("QORPAYCL"), "01");
        }
        EXPECT_EQ(anyStartsWith(upgradeShown, "Updating Employees..."), c.ytd);
        EXPECT_EQ(anyStartsWith(messages.texts(), "Year-End Reminder:\n\n"), c.reminder);
        if (c.message) {
            EXPECT_TRUE(anyStartsWith(messages.texts(), c.message)) << messages.texts().size();
        }
        // The converter's "exit.tmp" is taken away and the settings program starts at the end.
        EXPECT_FALSE(fs::exists(tmp.path() / "work/exit.tmp"));
        // Of all the cases, only the one with exit.tmp leads to the settings program.
        const auto bench = starts("toolbench.qor", c.exitTmp ? 1 : 0);
        EXPECT_EQ(bench.size(), c.exitTmp ? 1u : 0u);
        if (!bench.empty()) {
            EXPECT_EQ(bench[0].at("QORLINENO"), "0");
        }
    }
}

TEST_F(Wagedesk, APasswordIsAskedBeforeTheStampIsTouched) {
    client("03", "Secret");
    // 215 is a stamp the start-up would raise to 232, so any change made before the password was
    // accepted would show in the file.
    ASSERT_TRUE(upgrade_writeStamp(company("03").c_str(), 215));
    const std::string before = fileBytes(company("03"));
    // Cancelled: the program ends with 0 and the file is as it was.
    whenModal<CSelectClientDlg>([this](CSelectClientDlg* select) {
        // The letter is "P" while the start-up waits in this dialog, and back to "0" once the
        // client is open.
        EXPECT_EQ(desk_state().stateLetter, "P");
        select->list->setCurrentItem(select->list->topLevelItem(0));
        nextPassword = false;
        select->okButton->click();
        // A refused password leaves the dialog open, so it has to be cancelled here or startUp
        // would never return.
        select->cancelButton->click();
    });
    {
        CPayrollMainDlg window;
        EXPECT_EQ(window.startUp(false), 0);
    }
    // Cancelling must not ask for the password a second time.
    EXPECT_EQ(passwordAsked.size(), 1u);
    EXPECT_EQ(fileBytes(company("03")), before);

    // Given: the client opens, its stamp is brought up once.
    whenModal<CSelectClientDlg>([this](CSelectClientDlg* select) {
        select->list->setCurrentItem(select->list->topLevelItem(0));
        nextPassword = true;
        select->okButton->click();
    });
    CPayrollMainDlg window;
    EXPECT_EQ(window.startUp(false), -1);
    EXPECT_EQ(upgrade_readStamp(company("03").c_str()), 232);
    EXPECT_EQ(desk_state().stateLetter, "0");
    // This is the beginning of the title switch_to_client builds, since the client was opened
    // through the selection dialog.
    EXPECT_EQ(window.windowTitle().toStdString().rfind("Tessaly Data Corporation - Payroll - Client 03 - ", 0), 0u);
}

// Clicks through the module table and compares the starts with it, program by program. The table
// gives both the expected modes and the ids to click, so a new module is covered without a change
// here, provided it has a button or an entry in one of the two popup menus.
TEST_F(Wagedesk, EveryButtonStartsItsProgramAndMode) {
    client("01");
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    // The groups are opened first, because a module button inside a closed group would fail the
    // visibility check below.
    for (int group : {1000, 1003, 1005, 1001, 1002, 1004})
        window.button(group)->click();
    // Without bank settings "Bank Submission" stays disabled and starts nothing.
    EXPECT_FALSE(window.button(1057)->isEnabled());
    // Called directly, since click() does nothing on a disabled button. The handler itself must
    // refuse as well.
    window.OnButton(1057);
    // A multiset, because a program may be listed more than once with the same mode and each of
    // those starts has to be counted.
    std::map<std::string, std::multiset<std::string>> expected;
    for (const DeskModule& m : kDeskModules) {
        if (m.id == 1057)
            continue;
        expected[m.program].insert(m.mode);
        if (QPushButton* b = window.button(m.id)) {
            EXPECT_TRUE(b->isVisible()) << m.caption;
            b->click();
        } else {
            bool triggered = false;
            // Modules without a button of their own must be found in one of these two menus, by
            // the id kept in the action's data.
            for (int opener : {1034, 1022})
                for (QAction* action : window.popupMenu(opener)->actions())
                    if (action->data().toInt() == m.id) {
                        action->trigger();
                        triggered = true;
                    }
            EXPECT_TRUE(triggered) << m.caption;
        }
    }
    for (const auto& [program, modes] : expected) {
        // Waits until as many starts are recorded as the table lists. Their order may differ from
        // the clicks, as the programs run side by side, so the modes are compared as a set.
        const auto found = starts(program, modes.size());
        std::multiset<std::string> got;
        for (const auto& env : found) {
            got.insert(env.at("QORLINENO"));
            EXPECT_EQ(env.at("QORPAYCL"), "01");
            EXPECT_EQ(env.at("QORPAYPATH"), tmp.file("data") + "/");
            EXPECT_EQ(env.at("QORPAYALONE"), "YES");
            EXPECT_EQ(env.at("QORFOCUSMENU"), "YES");
            EXPECT_EQ(env.at("QORMENUHWND"), "<unset>");
            // The started programs inherit the window's working folder and don't move to the data
            // or program folder.
            EXPECT_EQ(env.at("cwd"), tmp.file("work"));
        }
        EXPECT_EQ(got, modes) << program;
    }
    // The direct call with 1057 above must have started nothing.
    EXPECT_TRUE(starts("banklink.qor").empty());
    // The group closed and opened again sees the bank settings.
    tmp.write("data/paydepinfo.01", "1\n");
    // The first click closes the group and the second opens it again. The bank settings file was
    // written while it was open, so the button's state changes only with the reopening.
    window.button(1001)->click();
    EXPECT_FALSE(window.groupBox(1010)->isVisible());
    window.button(1001)->click();
    EXPECT_TRUE(window.button(1057)->isEnabled());
    window.button(1057)->click();
    EXPECT_EQ(starts("banklink.qor", 1).size(), 1u);
    // A program that is not there says so.
    fs::remove(tmp.path() / "bin/hourgrid.qor");
    // The program file is gone, so the click must bring a message naming the path that was tried.
    window.button(1014)->click();
    EXPECT_EQ(messages.texts().back(),
              "Could not start hourgrid.qor (looked for " + tmp.file("bin/hourgrid.qor") + "): it does not exist");
}

TEST_F(Wagedesk, TimeSheetResetEmptiesThePayTransactions) {
    client("01", "", {}, 12);
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    const std::string paytp = tmp.file("data/paytp.01");
    // Clears the messages, arms the answer to the dialog and then opens it, so each call leaves
    // only its own messages to check.
    auto reset = [&] {
        messages.clear();
        whenModal<CTimeSheetResetDlg>([](CTimeSheetResetDlg* d) { d->OnOK(); });
        window.OnTimeSheetReset();
    };
    reset();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Reset 12 entries, OK to continue"});
    EXPECT_EQ(messages.shown()[0].caption, "Reset");
    // What remains is the count line alone, now zero, without any records.
    EXPECT_EQ(fileBytes(paytp), "0\n");

    // A missing file counts as 0 entries and is created again as an empty one, rather than being
    // reported as an error.
    fs::remove(paytp);
    reset();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Reset 0 entries, OK to continue"});
    EXPECT_EQ(fileBytes(paytp), "0\n");

    // Held by the time sheets or the pay run: nothing changes.
    tmp.write("data/paytp.01", "3\n");
    const std::string held = fileBytes(paytp);
    // Stays open to the end of the test, so the reset below meets a file that is in use.
    CFlatRecordFile holder;
    ASSERT_EQ(holder.open(paytp, 1260, "0\n"), CFlatRecordFile::Opened);
    reset();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Another user is in Pay Employees or Timesheets"});
    EXPECT_EQ(fileBytes(paytp), held);
}

TEST_F(Wagedesk, SelectAClientChecksTheSelectionAndThePassword) {
    client("01");
    client("05", "Secret");
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    // The check returns -1, "go on", so this test sees only the selection and the password.
    CSelectClientDlg select([] { return -1; }, &window);
    ASSERT_EQ(select.list->topLevelItemCount(), 2);
    EXPECT_EQ(select.list->topLevelItem(1)->text(0).toStdString(), "05");
    // Makes sure no row is selected, so that OnOK takes its message path.
    select.list->clearSelection();
    select.OnOK();
    EXPECT_EQ(messages.texts().back(), "Please make a selection");
    EXPECT_EQ(messages.shown().back().caption, "No client Selected");

    // The real Password dialog: letter case does not count, a wrong one keeps it open.
    desk_setDialogHooks({});
    // The empty hooks set above take the fixture's password answer away, so the real dialog comes
    // up. The stored password is "Secret", and both spellings must open it.
    for (const char* typed : {"SECRET", "secret"}) {
        bool wrongKeptOpen = false;
        whenModal<CClientPasswordDlg>([&](CClientPasswordDlg* dialog) {
            dialog->edit->setText("wrong");
            dialog->OnOK();
            // Noted inside the callback, while the dialog is still running, and checked after it
            // has closed.
            wrongKeptOpen = dialog->isVisible();
            dialog->edit->setText(typed);
            dialog->OnOK();
        });
        // Goes back to client 01 in each round; otherwise the second round would find 05 current
        // already and prove nothing.
        desk_setClient(tmp.file("data"), "01");
        EXPECT_EQ(select.switch_to_client("05"), 1) << typed;
        EXPECT_TRUE(wrongKeptOpen);
        EXPECT_EQ(desk_state().client, "05");
    }
    whenModal<CClientPasswordDlg>([](CClientPasswordDlg* dialog) { dialog->reject(); });
    desk_setClient(tmp.file("data"), "01");
    // Cancelling the password gives 0, and the current client stays 01 because the switch comes
    // after the question.
    EXPECT_EQ(select.switch_to_client("05"), 0);
    EXPECT_EQ(desk_state().client, "01");

    // The current client is never deleted.
    select.list->setCurrentItem(select.list->topLevelItem(0));
    // Row 0 is client 01, which is current again, so the deletion must stop before any question.
    select.OnDelete();
    EXPECT_EQ(messages.texts().back(), "Currently working in this client, Deletion of current client not allowed");
    EXPECT_EQ(messages.shown().back().caption, "Current Client");
    EXPECT_TRUE(fs::exists(company("01")));
}

TEST_F(Wagedesk, DeleteRemovesAnotherClientBehindItsQuestions) {
    client("01");
    client("05");
    // A folder with the client's number in its name, placed to show that the deletion leaves it
    // alone.
    fs::create_directories(tmp.path() / "data/PAYSTUBS.05");
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    CSelectClientDlg select([] { return -1; }, &window);
    select.list->setCurrentItem(select.list->topLevelItem(1));
    // A No to the first question ends the deletion, so one answer is enough here.
    messages.answer(AnswerNo);
    select.OnDelete();
    EXPECT_EQ(messages.shown().back().defaultButton, AnswerNo);
    EXPECT_TRUE(fs::exists(company("05")));
    // Drops the messages of the declined attempt, so the count of three below covers the second
    // one alone: the warning, the confirmation and the completion.
    messages.clear();
    // The answers are used in the order they are queued: Yes for the warning, then OK for the
    // confirmation.
    messages.answer(AnswerYes);
    messages.answer(AnswerOk);
    select.OnDelete();
    ASSERT_EQ(messages.texts().size(), 3u);
    EXPECT_EQ(messages.texts()[2], "Deletion complete - <OK> to continue");
    EXPECT_FALSE(fs::exists(company("05")));
    EXPECT_FALSE(fs::exists(tmp.path() / "data/paymast.05"));
    EXPECT_TRUE(fs::exists(tmp.path() / "data/PAYSTUBS.05"));
    EXPECT_EQ(select.list->topLevelItemCount(), 1);
}

TEST_F(Wagedesk, ChangePathTakesAFolderWithClients) {
    client("01");
    fs::create_directories(tmp.path() / "x/pay");
    client("04", "", tmp.path() / "x/pay");
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    // The root folder holds no clients, so it brings the message and a second question, which the
    // other folder answers.
    folders = {"/", tmp.file("x/pay")};
    window.OnChangePath();
    EXPECT_EQ(folderTitles.front(), "Choose folder where files are stored\nCurrently : " + tmp.file("data") + "/");
    EXPECT_EQ(messages.texts().front(), "No wagedesk files - Choose another folder");
    EXPECT_EQ(desk_state().dataFolder, tmp.file("x/pay") + "/");
    EXPECT_EQ(g_session.payPath, tmp.file("x/pay") + "/");
    EXPECT_EQ(desk_state().client, "04");
    EXPECT_EQ(window.windowTitle().toStdString().rfind("Tessaly Data Corporation - Payroll - Client 04 - ", 0), 0u);
    // Here the stored path ends in the separator, unlike after "Use Existing" in the welcome
    // dialog.
    EXPECT_EQ(QSettings("TessalyData", "Payroll").value("DataPath").toString().toStdString(), tmp.file("x/pay") + "/");

    // The root keeps its one separator; cancelling changes nothing.
    folders = {"/"};
    messages.clear();
    window.OnChangePath();
    // After the root was turned down the empty queue cancels. The session path then shows the
    // folder tried last, while the desk state keeps the one in use.
    EXPECT_EQ(g_session.payPath, "/");
    EXPECT_EQ(desk_state().dataFolder, tmp.file("x/pay") + "/");
}

TEST_F(Wagedesk, BackupRestoreAndDuplicateUseTheArchives) {
    client("03");
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    const std::string saved = tmp.file("saved.qorarchive");
    // Setting hooks replaces the whole set, so the fixture's folder and password hooks are gone
    // for the rest of this test.
    DeskDialogHooks hooks;
    hooks.chooseSaveFile = [&](const std::string& proposed) {
        EXPECT_EQ(proposed, "payroll-03.qorarchive");
        return saved;
    };
    hooks.typedPassword = []() -> std::optional<std::string> { return std::nullopt; };
    desk_setDialogHooks(hooks);
    // Opens the group that holds the backup menu before its action is looked up by id.
    window.button(1005)->click();
    for (QAction* action : window.popupMenu(1050)->actions())
        if (action->data().toInt() == 32785)
            action->trigger();
    ASSERT_TRUE(fs::exists(saved));
    // A ZIP file begins with the letters "PK", so this shows that an archive was written and not
    // just an empty file.
    EXPECT_EQ(fileBytes(saved).substr(0, 2), "PK");
    EXPECT_EQ(fs::current_path(), tmp.path() / "work");

    CRestoreArchiveDlg restore(&window);
    // This program's look: its caption and a plain list of destinations (the menu's is coded).
    EXPECT_EQ(restore.selectButton->text().toStdString(), "1. Select Archive");
    // The cast gives null for a combo box that isn't of the coded kind, which is what proves the
    // plain list.
    EXPECT_EQ(qobject_cast<CQOR_ComboBox*>(restore.destination), nullptr);
    EXPECT_EQ(restore.destination->count(), 2);
    EXPECT_EQ(restore.destination->itemText(1).toStdString().rfind("03 - ", 0), 0u);
    restore.destination->setCurrentIndex(1);
    EXPECT_EQ(restore.destinationCode(), "03");
    restore.destination->setCurrentIndex(0);
    // The first entry stands for no existing client and has the code "00". Its number is asked for
    // during the restore, hence the queued answer "06" below.
    EXPECT_EQ(restore.destinationCode(), "00");
    restore.chooseArchive(saved);
    EXPECT_TRUE(restore.restoreButton->isEnabled());
    EXPECT_EQ(restore.detail->text().toStdString().rfind("File:   " + saved + "\nClient: 03 - ", 0), 0u);
    g_answers = {"06"};
    restore.OnRestore();
    EXPECT_EQ(messages.texts().back(), "Archive restored into client 06");
    EXPECT_TRUE(fs::exists(company("06")));
    // Compares the employee file byte for byte with the source client's, so the restore is checked
    // by content and not just by its message.
    EXPECT_EQ(fileBytes(tmp.file("data/paymast.06")), fileBytes(tmp.file("data/paymast.03")));

    // Client 03 is the active one and must be refused as a target, while 08 is free and accepted.
    g_answers = {"03"};
    window.OnDuplicateClient();
    EXPECT_EQ(messages.texts().back(), "Cannot duplicate to active client");
    g_answers = {"08"};
    window.OnDuplicateClient();
    EXPECT_EQ(messages.texts().back(), "Active client duplicated into client 08");
    EXPECT_TRUE(fs::exists(company("08")));
    EXPECT_EQ(desk_state().client, "03");
}

TEST_F(Wagedesk, TheTaxTableLineAndTheNewTablesQuestion) {
    client("01");
    // An old choice: July 2013 tables of Ontario.
    {
        std::ifstream in(tmp.file("data/payprov.01"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        lines[1] = "713";
        std::ofstream out(tmp.file("data/payprov.01"), std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\n";
    }
    bool stayedOnEscape = false;
    whenModal<CNewTaxTableDlg>([&](CNewTaxTableDlg* dialog) {
        EXPECT_TRUE(dialog->switchTo->isChecked());
        EXPECT_EQ(dialog->continueWith->text().toStdString(), "Continue with Ontario July 2013 Tax Tables");
        // The two years on offer are the ones taxline_switchTo accepts, the newer one first.
        EXPECT_EQ(dialog->year->itemData(0).toInt(), 2026);
        EXPECT_EQ(dialog->year->itemData(1).toInt(), 2025);
        // Escape would normally close a dialog; this one must stay until a choice is made with OK.
        QTest::keyClick(dialog, Qt::Key_Escape);
        stayedOnEscape = dialog->isVisible();
        dialog->continueWith->setChecked(true);
        dialog->OnOK();
    });
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    EXPECT_TRUE(stayedOnEscape);
    // Continuing with the old tables leaves the choice alone, so the line still shows July 2013.
    EXPECT_EQ(window.taxTableLine->text().toStdString(), "Tables: July 2013 (ONT)");

    whenModal<CNewTaxTableDlg>([](CNewTaxTableDlg* dialog) {
        // Looked up by the province number in the item's data, not by its position in the list.
        // Number 2 is written to the file as "AB" below.
        dialog->province->setCurrentIndex(dialog->province->findData(2));
        dialog->year->setCurrentIndex(0);
        dialog->OnOK();
    });
    window.refresh_tax_table_line();
    std::ifstream in(tmp.file("data/payprov.01"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "AB");
    EXPECT_EQ(window.taxTableLine->text().toStdString(), "Tables: January 2026 (AB)");
    // Current now: no question comes up.
    bool asked = false;
    // Should the question come up after all, the callback answers it, so the test fails on the
    // flag instead of hanging in the dialog.
    whenModal<CNewTaxTableDlg>([&](CNewTaxTableDlg* dialog) {
        asked = true;
        dialog->continueWith->setChecked(true);
        dialog->OnOK();
    });
    window.refresh_tax_table_line();
    QTest::qWait(200);
    EXPECT_FALSE(asked);
}

TEST_F(Wagedesk, CheckForUpdatesAsksTheServer) {
    client("01");
    CPayrollMainDlg window;
    ASSERT_EQ(window.startUp(false), -1);
    struct Case {
        int status;
        const char* body;
        const char* province;
        bool flag;
        const char* message;
    };
    // The program is version 2.34. A newer version counts only if the client's province is in the
    // affected list or the list says ALL: 2.40 for ONT,MAN concerns a MAN client but not a SASK
    // one.
    const Case cases[] = {
        {200, "version=2.34\naffected=ALL\n", "ONT", false, "Program is up to date"},
        {200, "version=2.40\naffected=ALL\n", "ONT", true, "Update available"},
        {200, "version=2.40\naffected=ONT,MAN\n", "MAN", true, "Update available"},
        {200, "version=2.40\naffected=ONT,MAN\n", "SASK", false, "Program is up to date"},
        {404, "missing", "ONT", false, "error"},
    };
    QSettings("TessalyData", "Payroll").setValue("WebSite", "https://maker.example");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + c.province);
        {
            std::ifstream in(tmp.file("data/payprov.01"));
            std::vector<std::string> lines;
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            lines[0] = c.province;
            std::ofstream out(tmp.file("data/payprov.01"), std::ios::trunc);
            for (const std::string& line : lines)
                out << line << "\n";
        }
        // A new server for each case, so the request count below starts at zero and must end at
        // one.
        HttpTestServer server(c.status, c.body);
        QSettings("TessalyData", "Payroll").setValue("UpdateServer", QString::fromStdString(server.url()));
        messages.clear();
        window.OnCheckForUpdates();
        ASSERT_FALSE(messages.texts().empty());
        EXPECT_EQ(messages.texts().back().rfind(c.message, 0), 0u);
        EXPECT_EQ(desk_state().updateAvailable.load(), c.flag);
        if (c.status == 200) {
            EXPECT_EQ(messages.shown().back().caption, "Update");
        }
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0], "GET /payrollVersion.chk HTTP/1.1");
    }
    // The start-up check on its worker thread sets the flag and the status line.
    HttpTestServer server(200, "version=2.40\naffected=ALL\n");
    QSettings("TessalyData", "Payroll").setValue("UpdateServer", QString::fromStdString(server.url()));
    desk_state().updateAvailable = false;
    // Runs the check in the background, without the message boxes that OnCheckForUpdates shows.
    window.startUpdateCheck();
    window.waitForUpdateCheck();
    // Gives the event loop time to pass the worker's result on to the status line after the thread
    // has finished.
    QTest::qWait(50);
    EXPECT_TRUE(desk_state().updateAvailable.load());
    EXPECT_EQ(window.statusPane[1]->text().toStdString(), "Payroll version out of date, Click here to Update");
    window.OnStatusClick(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString().toStdString(), "https://maker.example");
}

TEST_F(Wagedesk, TheMakersAddressesAreSettings) {
    CPayrollMainDlg window;
    auto enabled = [&](int id) {
        // Refreshed on each query, so a setting changed between two checks is taken into account.
        window.updateLinkItems();
        for (QAction* action : window.popupMenu(1055)->actions())
            if (action->data().toInt() == id)
                return action->isEnabled();
        // A missing action is reported as a failure of its own; the plain false would satisfy the
        // checks that expect a disabled entry.
        ADD_FAILURE() << id;
        return false;
    };
    for (int id : {32790, 32791, 32789, 32788})
        EXPECT_FALSE(enabled(id)) << id;
    // These two entries don't depend on any address, so they are enabled while nothing is set.
    EXPECT_TRUE(enabled(32779));
    EXPECT_TRUE(enabled(32783));
    QSettings settings("TessalyData", "Payroll");
    settings.setValue("WebSite", "https://maker.example");
    settings.setValue("PdfReaderPage", "https://reader.example/get");
    settings.sync();
    EXPECT_TRUE(enabled(32791));
    EXPECT_TRUE(enabled(32789));
    EXPECT_TRUE(enabled(32788));
    // Still off, since neither of the two settings just made is the one it needs.
    EXPECT_FALSE(enabled(32790));
    window.OnButton(32791);
    window.OnButton(32788);
    ASSERT_EQ(opened.size(), 2u);
    // The support page is made from the web site's address, while the reader page is opened
    // exactly as stored.
    EXPECT_EQ(opened[0].toString().toStdString(), "https://maker.example/purchaseSupport.php");
    EXPECT_EQ(opened[1].toString().toStdString(), "https://reader.example/get");
}

TEST_F(Wagedesk, TheSupportQuestionTravelsWholeInItsMailLink) {
    QSettings("TessalyData", "Payroll").setValue("SupportMail", "help@maker.example");
    CSupportDlg support;
    // A line break, '&', '=' and '%' all have a meaning inside a link, so each would cut or change
    // the question if it weren't encoded.
    const QString question = "First line\nA & B = 100% sure?";
    support.question->setPlainText(question);
    support.OnEmail();
    ASSERT_EQ(opened.size(), 1u);
    const QUrl& url = opened[0];
    EXPECT_EQ(url.scheme().toStdString(), "mailto");
    EXPECT_EQ(url.path().toStdString(), "help@maker.example");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded).toStdString(), "Payroll Support (Version 2.34)");
    EXPECT_EQ(query.queryItemValue("Body", QUrl::FullyDecoded), "Support Question:\r\r" + question);
    // A raw line break must not appear in the encoded link, although the decoded body above still
    // contains it.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded).indexOf('\n'), -1);

    // Without a support address the mail button is off.
    QSettings("TessalyData", "Payroll").remove("SupportMail");
    // A second dialog is made after the address is removed, as the first was set up while it
    // existed.
    CSupportDlg without;
    EXPECT_FALSE(without.emailButton->isEnabled());
}

} // namespace
