// The launcher's windows on the offscreen platform: the client list, opening a client, the main
// menu starting recording modules, the new-company wizard, deleting a client and the checks of
// the menu's opening.

#include "archivedlgs.h"
#include "clientarchive.h"
#include "clientselectdlg.h"
#include "combobox.h"
#include "dataupgrade.h"
#include "datapath.h"
#include "datapathregistry.h"
#include "input.h"
#include "isam.h"
#include "menumessage.h"
#include "modulelauncher.h"
#include "newcompanywizard.h"
#include "payname.h"
#include "paymenudlg.h"
#include "payrollfixture.h"
#include "process.h"
#include "qorservices.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "session.h"
#include "sessionwindow.h"
#include "sessionenvironment.h"
#include "styledbutton.h"
#include "taskstatusbar.h"
#include "taxtablecheck.h"
#include "taxtablechoicedlg.h"
#include "tempfolder.h"

#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The question box as the tests answer it: the scripted answers in order, empty (Cancel) after.
std::deque<std::string> g_answers;
// Holds each prompt in the order it was asked, so a test can check both its wording and how often
// the question came up. SetUp empties it for every test, and tests that count prompts per case
// clear it again themselves.
std::vector<std::string> g_prompts;
// Stands in for the question box through qor_setServices in SetUp. The answer is a static string
// because the caller gets a bare pointer: a local would be gone on return. The pointer is good
// until the next call, which overwrites the text.
const char* fakeQuestionBox(const char* prompt, const char*, int, int, int, int) {
    static std::string answer;
    g_prompts.push_back(prompt);
    // Without this, a call with no scripted answer left would hand back the previous answer
    // instead of the empty string that stands for Cancel.
    answer.clear();
    if (!g_answers.empty()) {
        answer = g_answers.front();
        g_answers.pop_front();
    }
    return answer.c_str();
}

// Splits each line at its first '=', so "A=b=c" gives "b=c" under "A". A line without '=' is
// skipped, and a repeated name keeps its last value. Tests read the result with operator[], where
// a missing name comes out as an empty string.
std::map<std::string, std::string> readEnvironment(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// Runs fn on the first modal window of type T that comes up, while the caller's own modal loop
// runs; gives up after a minute. The caller keeps the watch for as long as fn's captures live: a
// window that never comes up must not leave fn to run in a later test.
template <class T> [[nodiscard]] std::unique_ptr<QTimer> whenModal(std::function<void(T*)> fn) {
    auto timer = std::make_unique<QTimer>();
    // The limit is tested only while no T is the active modal window, so a window that is found
    // late still gets fn.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The lambda holds the raw timer pointer, not the unique_ptr: the connection belongs to the
    // timer and dies with it, so the pointer cannot outlive its target. fn is held by value, but
    // what fn itself captured by reference must stay alive as long as the returned timer.
    QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), fn, deadline] {
        if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopping comes before fn because fn may run an event loop of its own, such as a
            // wait; a timer still running would then call fn a second time on the same window.
            timer->stop();
            fn(window);
        } else if (std::chrono::steady_clock::now() > deadline) {
            timer->stop();
        }
    });
    timer->start(20);
    return timer;
}

// Gives each test a temporary folder with its own settings, data, programs and recorder output.
// Environment variables, the working folder, the services and the list of modules belong to the
// whole process, so whatever SetUp or a test changes there has to be undone in TearDown, or it
// leaks into the next test.
class Launchpad : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        for (const char* folder : {"config", "data", "bin/payroll", "rec", "work"})
            fs::create_directories(tmp.path() / folder);
        // The runtime folder gets mode 0700 because the XDG convention asks for one that only its
        // owner can enter.
        fs::create_directories(tmp.path() / "run");
        ::chmod(tmp.file("run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", tmp.file("run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", tmp.file("config").c_str(), 1);
        setenv("RECORDER_FOLDER", tmp.file("rec").c_str(), 1);
        // Applies only to QSettings objects made afterwards, so it has to come before the settings
        // are written below and before any window is built.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp.file("config")));
        {
            // The inner scope ends this object, and so writes the values out, before the code
            // under test opens the same settings.
            QSettings settings("TessalyData", "Payroll");
            settings.clear();
            settings.setValue("DataPath", QString::fromStdString(tmp.file("data")));
        }
        fs::current_path(tmp.path() / "work");
        // Every module is the recorder; "massupdate.qor" lives only under payroll/, and
        // "formdesign.qor" nowhere.
        const fs::path recorder = fs::path(std::getenv("QOR_PROGRAM_DIR")).parent_path() / "tests" / "launchpad_recorder";
        for (const ModuleButtonDef& def : kModuleButtons) {
            const std::string name = def.program;
            if (name == "formdesign.qor")
                continue;
            const fs::path target = name == "massupdate.qor" ? tmp.path() / "bin/payroll" / name : tmp.path() / "bin" / name;
            // Two buttons can name the same program, as Calculate Payroll and Advances do, so the
            // same target can be placed more than once.
            placeProgram(recorder, target);
        }
        proc_setProgramFolder(tmp.file("bin"));
        // As the program does at its start: the status bar and the window steps of the session.
        session_installWindowDressing();
        QorServices services;
        services.questionBox = fakeQuestionBox;
        // The services that were in force are kept so that TearDown can put them back.
        previous = qor_setServices(services);
        g_answers.clear();
        g_prompts.clear();
        CRunningModules::Hooks hooks;
        // The hook captures the fixture, while the module list outlives it. TearDown therefore
        // replaces the hooks with empty ones; otherwise a later start would write into a destroyed
        // object.
        hooks.showBriefly = [this](const std::string& text) { brief.push_back(text); };
        modules_list().setHooks(hooks);
    }
    void TearDown() override {
        // Comes first because stopping a module means writing a file into the temporary folder,
        // and because the list must be empty for the next test.
        stopAll();
        qor_setServices(previous);
        modules_list().setHooks({});
        proc_setProgramFolder("");
        // The hand-over variables would otherwise reach the next test, where, for instance,
        // QORLINENO is expected to be unset when the menu opens.
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORFOCUSMENU", "QORMENUHWND", "QORLINENO",
                                 "QORSCR_TOP", "QORSCR_LEFT", "RECORDER_FOLDER"})
            unsetenv(name);
        CLISAM();
        db_forgetSetUp();
        g_session = SessionEnvironment{};
        QSettings("TessalyData", "Payroll").clear();
        fs::current_path(old);
    }

    // Creates a client in the data folder. The province codes seen in these tests are 1 for BC, 2
    // for AB, 3 for SASK, 4 for MAN and 5, the default, for ONT.
    void client(const std::string& number, int province = 5, const std::string& password = "") {
        PayrollFixtureOptions options;
        options.province = province;
        payrollFixture_createClient(tmp.path() / "data", number, options);
        if (!password.empty()) {
            CompanyHeader header{};
            const std::string file = tmp.file("data/payname." + number);
            // The header is read first so that writing it back changes nothing but the password.
            payname_readHeader(file.c_str(), &header, number.c_str());
            std::snprintf(header.password, sizeof header.password, "%s", password.c_str());
            // A failed ASSERT in a helper leaves only the helper, not the test that called it; the
            // test goes on with the failure recorded.
            ASSERT_EQ(payname_writeHeader(file.c_str(), &header), 1);
        }
    }
    // The environment the module of the pid wrote.
    std::map<std::string, std::string> recorded(pid_t pid) {
        // The recorder names its file after its process, so pid 1234 is read from rec/1234.env.
        // That keeps several running modules apart.
        return readEnvironment(tmp.readOnceWritten("rec/" + std::to_string(pid) + ".env", "end"));
    }
    // Only asks the module to end, by creating a file named after its pid, and returns at once.
    // Callers that need the module gone must wait, as stopAll and endModule do.
    void stop(pid_t pid) { tmp.write("rec/" + std::to_string(pid) + ".stop", ""); }
    void stopAll() {
        // The list is left alone while it is being walked; the entries are removed in the loop
        // below, after each process has been given up to a minute to end.
        for (const RunningModule& m : modules_list().entries()) {
            stop(m.pid);
            int status = 0;
            proc_waitWithin(m.pid, 60000, &status);
        }
        // Removes the entries directly rather than through the menu's messages, so this also works
        // when no menu exists any more.
        while (!modules_list().entries().empty())
            modules_list().ended(modules_list().entries().front().pid);
    }
    // Ends the module and waits until its end has reached the menu.
    void endModule(CPayMenuDlg& menu, pid_t pid) {
        // The list shrinks only when the menu handles the message about the end, so the wait has
        // to keep calling receiveMessages; watching the process alone would not be enough. It
        // stops after 600 rounds.
        const std::size_t before = modules_list().entries().size();
        stop(pid);
        for (int i = 0; i < 600 && modules_list().entries().size() == before; ++i)
            menu.receiveMessages(100);
        // The pid must belong to a listed module: with an empty list, before - 1 would wrap round
        // to a huge number.
        ASSERT_EQ(modules_list().entries().size(), before - 1);
    }
    // The state Open leaves for the menu.
    void openState(const std::string& number) {
        // Lets a test build CPayMenuDlg directly, without going through the client list. The data
        // path is loaded first because the lines below take the folder from launcher_dataFolder().
        registry_loadDataPath();
        setenv("QORPAYCL", number.c_str(), 1);
        setenv("QORPAYPATH", launcher_dataFolder().c_str(), 1);
        setenv("QORPAYALONE", "YES", 1);
        MKN_SETUP(launcher_dataFolder().c_str(), number.c_str());
    }

    // Declared first and so destroyed last, after the other members.
    TempFolder tmp;
    fs::path old;
    ScriptedMessages messages;
    QorServices previous;
    // Collects the short notices from the showBriefly hook; the message boxes go to messages
    // instead.
    std::vector<std::string> brief;
};

// Six files are present but four rows are expected: "A1" is not a number and "00" is not a usable
// client. The order is by value, which puts "7" between "03" and "12"; sorted as text it would
// come after "40".
TEST_F(Launchpad, TheListShowsNumberedClientsInOrderWithShadedRows) {
    for (const char* n : {"12", "40", "03"})
        client(n);
    tmp.write("data/payname.A1", "Not a client\n");
    tmp.write("data/payname.00", "Not a client\n");
    tmp.write("data/payname.7", "Short Number Ltd\n");
    CClientSelectDlg window;
    CReportCtrl* list = window.list();
    ASSERT_EQ(list->GetRowCount(), 4);
    const char* expected[] = {"03", "7", "12", "40"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list->GetItemText(row, 0), expected[row]);
        // Compares two truths, so it checks both directions: rows 0 and 2 must have the shade, and
        // rows 1 and 3 must not.
        EXPECT_EQ(list->GetCellBackColor(row, 0) == rgbColor(246, 249, 255), row % 2 == 0) << row;
    }
    EXPECT_EQ(list->GetItemText(0, 2), "ONT - 2026");
    EXPECT_EQ(list->GetItemText(1, 1), "Short Number Ltd");
    EXPECT_EQ(window.paneText(1).toStdString(), "Data Path: " + tmp.file("data") + "/");
    // rfind with position 0 can match only at the start, so this asks whether the pane begins with
    // the version and accepts anything after it.
    EXPECT_EQ(window.paneText(2).toStdString().rfind("V2.34.1", 0), 0u);
}

TEST_F(Launchpad, OpenAsksForTheClientAndItsPassword) {
    client("01", 5, "SeCret");
    CClientSelectDlg window;
    window.show();
    // The window comes up with a client already selected, as other tests open one without choosing
    // a row, so the selection has to be removed to reach the message.
    window.list()->clearSelection();
    window.OnOpenClient();
    ASSERT_EQ(messages.texts(), std::vector<std::string>{"Please select a client to load"});
    EXPECT_EQ(messages.shown()[0].caption, "Load");

    // One run of opening the client: the answers typed, whether the menu should come up, and how
    // many times the password should be asked for.
    struct Case {
        std::vector<std::string> answers;
        bool opens;
        int prompts;
    };
    // The stored password is "SeCret" and the case of letters does not matter. A wrong answer
    // brings a second question: {"wrong"} leaves nothing for it, so it gets the empty Cancel and
    // the count is 2. With no answers the first question is cancelled and the count is 1.
    const Case cases[] = {{{"secret"}, true, 1},
                          {{"SECRET"}, true, 1},
                          {{"wrong", "SeCret"}, true, 2},
                          {{"wrong"}, false, 2},
                          {{}, false, 1}};
    for (const Case& c : cases) {
        g_answers.assign(c.answers.begin(), c.answers.end());
        g_prompts.clear();
        bool opened = false;
        // The checks run inside OnOpenClient, while the menu's modal loop holds it, which is the
        // moment the list is hidden and the hand-over is set. In the refused cases the watch finds
        // nothing and is dropped at the end of the pass.
        const auto menuWatch = whenModal<CPayMenuDlg>([&](CPayMenuDlg* menu) {
            opened = true;
            EXPECT_FALSE(window.isVisible());
            EXPECT_STREQ(std::getenv("QORPAYCL"), "01");
            EXPECT_EQ(std::getenv("QORLINENO"), nullptr);
            EXPECT_EQ(std::string(std::getenv("QORPAYPATH")), tmp.file("data") + "/");
            EXPECT_STREQ(std::getenv("QORPAYALONE"), "YES");
            EXPECT_STREQ(std::getenv("QORFOCUSMENU"), "NO");
            EXPECT_EQ(std::string(std::getenv("QORMENUHWND")), std::to_string(menu->menuId()));
            // Closes the menu; until then OnOpenClient does not return.
            menu->reject();
        });
        window.list()->QTableView::selectRow(0);
        window.OnOpenClient();
        // Five rounds of the watch's 20 ms timer, so a menu still up after OnOpenClient has
        // returned would be noticed as well.
        QTest::qWait(100);
        EXPECT_EQ(opened, c.opens) << c.answers.size();
        EXPECT_EQ(static_cast<int>(g_prompts.size()), c.prompts);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(g_prompts.front(), "Please enter password");
    }
}

// Clicks each button in turn and compares what the started process found in its environment with
// the menu's state. Each module is ended before the next click, which is why the list holds
// exactly one entry on every pass.
TEST_F(Launchpad, EveryButtonStartsItsModuleWithTheHandOver) {
    client("01");
    openState("01");
    CPayMenuDlg menu;
    menu.show();
    // A position away from the corner, with different offsets, so that swapped or missing
    // coordinates would show.
    menu.move(40, 30);
    QTest::qWait(50);
    ASSERT_EQ(menu.moduleButtons().size(), kModuleButtons.size());
    for (std::size_t i = 0; i < kModuleButtons.size(); ++i) {
        const ModuleButtonDef& def = kModuleButtons[i];
        if (std::string(def.program) == "formdesign.qor")
            continue;
        // A button on a tab that is not in front counts as not visible, so the tab is changed
        // before the check.
        menu.tabs()->setCurrentIndex(def.tab);
        CStyledButton* button = menu.moduleButtons()[i];
        ASSERT_TRUE(button->isVisible()) << def.title;
        button->click();
        ASSERT_EQ(modules_list().entries().size(), 1u) << def.title;
        const pid_t pid = modules_list().entries().front().pid;
        auto env = recorded(pid);
        // For a button without a mode the recorder must report "<unset>". This also shows that the
        // mode of the module started before it has not been left behind in the environment.
        EXPECT_EQ(env["QORLINENO"], *def.mode ? def.mode : "<unset>") << def.title;
        EXPECT_EQ(env["QORPAYCL"], "01");
        EXPECT_EQ(env["QORPAYPATH"], tmp.file("data") + "/");
        EXPECT_EQ(env["QORPAYALONE"], "YES");
        EXPECT_EQ(env["QORFOCUSMENU"], "YES");
        EXPECT_EQ(env["QORSCR_TOP"], std::to_string(menu.frameGeometry().top()));
        EXPECT_EQ(env["QORSCR_LEFT"], std::to_string(menu.frameGeometry().left()));
        EXPECT_EQ(env["QORMENUHWND"], std::to_string(menu.menuId()));
        const std::string folder = std::string(def.program) == "massupdate.qor" ? "bin/payroll/" : "bin/";
        EXPECT_EQ(env["exe"], tmp.file(folder + def.program)) << def.title;
        endModule(menu, pid);
    }
    // A module in neither place.
    menu.tabs()->setCurrentIndex(5);
    messages.clear();
    // Index 14 is the formdesign.qor button on tab 5. Both numbers are tied to the order of
    // kModuleButtons and must follow if buttons are added or moved before it.
    menu.moduleButtons()[14]->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Could not start formdesign.qor (looked for " +
                                                         tmp.file("bin/formdesign.qor") + "): it does not exist"});
    EXPECT_TRUE(modules_list().entries().empty());
    EXPECT_TRUE(brief.empty());
}

// The running modules are told apart by program, not by button: buttons 3 and 4 share one program,
// so the second press only gives a notice and takes no place.
TEST_F(Launchpad, RunningModulesAreNotStartedTwiceAndHoldAtMostEightPlaces) {
    client("01");
    openState("01");
    CPayMenuDlg menu;
    menu.show();
    menu.OnModuleButton(3); // Calculate Payroll
    menu.OnModuleButton(4); // Advances: the same program
    ASSERT_EQ(modules_list().entries().size(), 1u);
    EXPECT_EQ(brief, std::vector<std::string>{"Advances already running, attempting to switch"});
    const pid_t calculate = modules_list().entries().front().pid;

    // Seven further programs beside the one from button 3 make eight; button 4 is left out because
    // it would add nothing.
    for (int i : {0, 1, 2, 5, 6, 7, 8})
        menu.OnModuleButton(i);
    ASSERT_EQ(modules_list().entries().size(), 8u);
    EXPECT_TRUE(messages.shown().empty());
    menu.OnModuleButton(9);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Too many windows open, please close and try again"});
    EXPECT_EQ(modules_list().entries().size(), 8u);

    // A forged end for a process the menu did not start changes nothing.
    menu.onMessage(MenuMessage{WM_MODULEENDED, 1, 0, 0, 0});
    // The parent of the test is a real, living process that is not in the list, so the message has
    // to be turned away by looking the pid up.
    menumsg_post(menu.menuId(), WM_MODULEENDED, getppid(), 0);
    menu.receiveMessages(500);
    EXPECT_EQ(modules_list().entries().size(), 8u);

    // Closing is refused while one runs, naming the first one still running.
    messages.clear();
    // Calculate Payroll was started first and so stands at the front of the list, which makes it
    // the one named.
    menu.reject();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The Calculate Payroll program is still running\nplease close "
                                                         "before continuing"});
    EXPECT_TRUE(menu.isVisible());

    // A module that crashed frees its place without ever reporting.
    ::kill(calculate, SIGKILL);
    // Waits up to 30 seconds (600 times 50 ms) for the process to be gone. Pressing the button
    // earlier could still find all eight places taken.
    for (int i = 0; i < 600 && !proc_hasEnded(calculate); ++i)
        QTest::qWait(50);
    messages.clear();
    menu.OnModuleButton(9);
    EXPECT_TRUE(messages.shown().empty());
    // Still eight: the dead module's entry was dropped when the next start was tried, leaving
    // seven, and the new one was added at the back.
    EXPECT_EQ(modules_list().entries().size(), 8u);
    EXPECT_EQ(modules_list().entries().back().title, "T4 Slips");

    // Empties the list without the menu's help, after which the same reject() that was refused
    // above closes the window.
    stopAll();
    messages.clear();
    menu.reject();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(Launchpad, AnUnsupportedDataVersionClosesTheMenu) {
    client("01");
    ASSERT_TRUE(upgrade_writeStamp(tmp.file("data/payname.01").c_str(), 150));
    CClientSelectDlg window;
    window.show();
    bool menuShown = false;
    const auto menuWatch = whenModal<CPayMenuDlg>([&](CPayMenuDlg*) { menuShown = true; });
    window.OnOpenClient();
    // Other messages may come before it, so only the last one is compared with the expected text.
    EXPECT_TRUE(messages.texts().size() >= 1);
    EXPECT_EQ(messages.texts().back(),
              "Data files are from an unsupported version - Contact Tessaly Data for assistance");
    EXPECT_TRUE(window.isVisible());
}

// Opens the client twice, answering the year-end question once with Yes and once with No. Two
// watches are alive at the same time, one for the tax table dialog and one for the menu, and both
// act while OnOpenClient is still running.
TEST_F(Launchpad, OlderTaxTablesAskOnOpeningAndTheYearEndStarts) {
    client("01");
    openState("01");
    // An empty text means the switch succeeded. Ontario's 2025 tables are the older ones that make
    // the opening ask.
    ASSERT_EQ(taxcheck_switchTo(5, 2025), "");
    for (const int answer : {AnswerYes, AnswerNo}) {
        // The first pass leaves the client on Alberta's 2026 tables, so they have to be set back
        // or the second pass would have nothing to ask about.
        if (answer == AnswerNo) {
            ASSERT_EQ(taxcheck_switchTo(5, 2025), "");
        }
        CClientSelectDlg window;
        window.show();
        messages.clear();
        messages.answer(answer);
        std::string title, notYet;
        const auto tablesWatch = whenModal<CTaxTableChoiceDlg>([&](CTaxTableChoiceDlg* dialog) {
            title = dialog->windowTitle().toStdString();
            notYet = dialog->notYet->text().toStdString();
            // Picks the switch with province code 2 and year 2026, which is what the "AB" at the
            // start of payprov.01 and in the status bar further down comes from.
            dialog->switchTo->setChecked(true);
            dialog->province->SetValueInt(2);
            dialog->year->SetValueInt(2026);
            dialog->OnOK();
        });
        std::string pane;
        int started = 0;
        // The timer lets this callback return so that the opening can carry on. menu is captured
        // by value there because the parameter is gone by then, while the other captures live
        // until OnOpenClient returns. With menu as the timer's context, the call is dropped if the
        // menu is destroyed first.
        const auto menuWatch = whenModal<CPayMenuDlg>([&](CPayMenuDlg* menu) {
            // Once the opening's checks are done the status bar names the tables.
            QTimer::singleShot(300, menu, [&, menu] {
                pane = statusbar_get() ? statusbar_get()->paneText(2).toStdString() : "";
                started = static_cast<int>(modules_list().entries().size());
                if (started == 1) {
                    auto env = recorded(modules_list().entries().front().pid);
                    EXPECT_EQ(env["QORLINENO"], "sy");
                    EXPECT_EQ(modules_list().entries().front().program, "periodseal.qor");
                }
                // The menu refuses to close while a module runs, so the year-end program has to be
                // ended first; otherwise OnOpenClient would never return.
                stopAll();
                menu->reject();
            });
        });
        window.OnOpenClient();
        EXPECT_EQ(title, "2026 Tax Tables are Available");
        EXPECT_EQ(notYet, "Not yet, continue with Ontario July 2025 Tax Tables");
        EXPECT_EQ(tmp.read("data/payprov.01").substr(0, 7), "AB\n126\n");
        ASSERT_GE(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "Year End Required");
        if (answer == AnswerNo) {
            EXPECT_EQ(messages.shown().back().caption, "Year-End Bypassed");
        }
        // Yes starts the year-end program by itself, with no button pressed; No starts nothing and
        // adds the "Year-End Bypassed" message.
        EXPECT_EQ(started, answer == AnswerYes ? 1 : 0);
        EXPECT_EQ(pane, "Loaded January 2026 (AB) Tax Tables");
    }
}

// The counterpart of the test above: a BC client whose tables are already those of January 2026
// opens with neither dialog nor message.
TEST_F(Launchpad, CurrentTablesOpenWithoutTheDialog) {
    client("01", 1);
    CClientSelectDlg window;
    window.show();
    bool dialog = false;
    const auto tablesWatch = whenModal<CTaxTableChoiceDlg>([&](CTaxTableChoiceDlg* d) {
        dialog = true;
        // Reached only if the dialog does come up; closing it lets the test fail on the flag
        // instead of hanging in the modal loop.
        d->reject();
    });
    std::string pane;
    const auto menuWatch = whenModal<CPayMenuDlg>([&](CPayMenuDlg* menu) {
        QTimer::singleShot(300, menu, [&, menu] {
            pane = statusbar_get() ? statusbar_get()->paneText(2).toStdString() : "";
            menu->reject();
        });
    });
    window.OnOpenClient();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(pane, "Loaded January 2026 (BC) Tax Tables");
    EXPECT_TRUE(messages.shown().empty());
}

// In a folder without clients there is no number to choose: the wizard has no client number page,
// goes from the company straight to the password, and creates client 01.
TEST_F(Launchpad, TheWizardCreatesTheFirstClient) {
    CNewCompanyWizard wizard(tmp.file("data") + "/");
    EXPECT_EQ(wizard.companyId, nullptr);
    wizard.show();
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.company);
    wizard.next(); // nothing typed: stays
    EXPECT_EQ(wizard.currentPage(), wizard.company);
    wizard.company->name->SetValue("Prairie Feed Co");
    wizard.company->city->SetValue("Brandon");
    wizard.company->provinceCombo->SetValueInt(4);
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.passwordPage);
    wizard.passwordPage->password->SetValue("Grain");
    // The two entries must agree to the letter, so "Grain" and "grain" are refused here, although
    // the stored password is later accepted in any case, as the check with "GRAIN" shows.
    wizard.passwordPage->confirm->SetValue("grain");
    EXPECT_FALSE(wizard.passwordPage->validatePage());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Passwords do not match"});
    EXPECT_EQ(messages.shown()[0].caption, "Password");
    wizard.passwordPage->confirm->SetValue("Grain");
    ASSERT_TRUE(wizard.passwordPage->validatePage());
    ASSERT_TRUE(wizard.createClient());
    // Loads the file's lines, which payname_line then returns by number from 1; the checks below
    // depend on this call.
    ASSERT_EQ(payname_readLines(tmp.file("data/payname.01").c_str()), 1);
    EXPECT_STREQ(payname_line(1), "Prairie Feed Co");
    // Province code 4 appears as "MB" in the address line but as "MAN" in the payprov file.
    EXPECT_STREQ(payname_line(4), "Brandon, MB");
    EXPECT_TRUE(payname_checkPassword("GRAIN", payname_line(9)));
    EXPECT_EQ(tmp.read("data/payprov.01").substr(0, 4), "MAN\n");
}

// With 01, 02 and 04 taken the page proposes 03, the lowest free number, not the one after the
// highest.
TEST_F(Launchpad, TheWizardPresetsAndChecksTheClientNumber) {
    for (const char* n : {"01", "02", "04"})
        client(n);
    CNewCompanyWizard wizard(tmp.file("data") + "/");
    ASSERT_NE(wizard.companyId, nullptr);
    wizard.show();
    wizard.next();
    wizard.company->name->SetValue("Second Co");
    wizard.company->city->SetValue("Regina");
    wizard.company->provinceCombo->SetValueInt(3);
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.companyId);
    EXPECT_EQ(wizard.companyId->clientNumber->GetValueStr(), "03");
    struct Case {
        const char* typed;
        const char* message;
    };
    // "0" lies outside the range, and "4" clashes with client 04, so numbers are compared by value
    // and not as typed.
    const Case cases[] = {{"0", "Please enter an ID between 1 and 99"}, {"4", "Client ID is already in use"}};
    for (const Case& c : cases) {
        messages.clear();
        wizard.companyId->clientNumber->SetValue(c.typed);
        wizard.next();
        EXPECT_EQ(wizard.currentPage(), wizard.companyId) << c.typed;
        EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(messages.shown()[0].caption, "Client ID");
    }
    wizard.companyId->clientNumber->SetValue("5");
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.passwordPage);
    // Nothing was typed into either password field: an empty password is allowed.
    ASSERT_TRUE(wizard.passwordPage->validatePage());
    ASSERT_TRUE(wizard.createClient());
    // The typed "5" is padded to two digits for the file name.
    EXPECT_TRUE(fs::exists(tmp.file("data/payname.05")));
    EXPECT_EQ(tmp.read("data/payprov.05").substr(0, 5), "SASK\n");
}

// Deleting takes two steps, the typed word and then a message box, and either one can stop it. The
// word must match exactly: small letters or a trailing blank leave the client in place.
TEST_F(Launchpad, DeleteNeedsExactlyConfirm) {
    client("05");
    fs::create_directories(tmp.path() / "data/PAYSTUBS.05");
    fs::create_directories(tmp.path() / "data/PAYT4s.05");
    CClientSelectDlg window;
    for (const char* typed : {"confirm", "CONFIRM "}) {
        g_answers = {typed};
        window.client_delete();
        EXPECT_TRUE(fs::exists(tmp.file("data/payname.05"))) << typed;
    }
    messages.clear();
    // The word is right this time, so the deletion gets as far as the message box, where Cancel
    // still has to keep every file.
    messages.answer(AnswerCancel);
    g_answers = {"CONFIRM"};
    window.client_delete();
    EXPECT_TRUE(fs::exists(tmp.file("data/payname.05")));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Confirm Delete");
    EXPECT_EQ(messages.shown()[0].text.rfind("About to Delete\n\n05 - ", 0), 0u);

    g_prompts.clear();
    g_answers = {"CONFIRM"};
    window.client_delete();
    ASSERT_EQ(g_prompts.size(), 1u);
    EXPECT_EQ(g_prompts[0].rfind("Type CONFIRM to Delete ", 0), 0u);
    EXPECT_FALSE(fs::exists(tmp.file("data/payname.05")));
    EXPECT_FALSE(fs::exists(tmp.file("data/paymast.05")));
    // The stub and T4 folders stay although their names end in the client's number; only the
    // client's data files are removed.
    EXPECT_TRUE(fs::is_directory(tmp.path() / "data/PAYSTUBS.05"));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "data/PAYT4s.05"));
    EXPECT_EQ(window.list()->GetRowCount(), 0);
}

TEST_F(Launchpad, ChangePathSwitchesFoldersAndOffersTheOldOne) {
    client("01");
    fs::create_directories(tmp.path() / "other");
    CClientSelectDlg window;
    ASSERT_EQ(window.list()->GetRowCount(), 1);
    window.switchToFolder(tmp.file("other"));
    EXPECT_EQ(window.list()->GetRowCount(), 0);
    EXPECT_EQ(window.paneText(1).toStdString(), "Data Path: " + tmp.file("other") + "/");
    // The setting keeps the folder as it was passed, without the closing slash that the status bar
    // shows.
    EXPECT_EQ(QSettings("TessalyData", "Payroll").value("DataPath").toString().toStdString(), tmp.file("other"));
    // Returns with the menu still open, so the test can look into it without a watch.
    window.OnChangePath();
    ASSERT_NE(window.changePathMenu(), nullptr);
    QMenu* recent = nullptr;
    for (QAction* action : window.changePathMenu()->actions())
        if (action->menu())
            recent = action->menu();
    ASSERT_NE(recent, nullptr);
    // Only the folder that was left is offered; the current one is not in the list.
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text().toStdString(), tmp.file("data"));
    window.changePathMenu()->close();
    // Works on the entry's action directly, so the menu does not need to be open, and leads back
    // to the folder with the one client.
    recent->actions()[0]->trigger();
    EXPECT_EQ(window.list()->GetRowCount(), 1);
}

TEST_F(Launchpad, DuplicateAndRestoreThroughTheirDialogs) {
    client("01");
    registry_loadDataPath();
    MKN_SETUP(launcher_dataFolder().c_str(), "01");
    CClientSelectDlg window;
    // The options dialog runs its own modal loop inside archivedlg_duplicate, so it has to be
    // accepted from a watch set up beforehand.
    const auto optionsWatch =
        whenModal<CArchiveOptionsDlg>([](CArchiveOptionsDlg* options) { options->accept(); });
    g_answers = {"06"};
    EXPECT_TRUE(archivedlg_duplicate(&window, "01"));
    EXPECT_TRUE(fs::exists(tmp.file("data/payname.06")));
    EXPECT_EQ(messages.texts().back(), "Selected client duplicated into client 06");

    // Makes the archive that the restore dialog is given below; archive_tempPath("01") names the
    // file.
    ASSERT_EQ(archive_create("01", false), 1);
    CBackupRestoreDlg restore(&window);
    // This menu's look: its caption and a coded destination (the main program's is a list).
    EXPECT_EQ(restore.selectButton->text().toStdString(), "1. Select Archive File");
    EXPECT_NE(qobject_cast<CQOR_ComboBox*>(restore.destination), nullptr);
    EXPECT_EQ(restore.destinationCode(), "00");
    EXPECT_FALSE(restore.restoreButton->isEnabled());
    // Hands the path over directly instead of through a file dialog; only after this may the
    // restore button be enabled.
    restore.chooseArchive(archive_tempPath("01"));
    ASSERT_TRUE(restore.restoreButton->isEnabled());
    EXPECT_EQ(restore.detail->text().toStdString().rfind("File:   " + archive_tempPath("01"), 0), 0u);
    // The destination is still the preset "00", so the number of the new client comes from the
    // question box.
    g_answers = {"07"};
    // The dialog was never run with exec(), so its outcome is read from result() afterwards.
    restore.OnRestore();
    EXPECT_EQ(restore.result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(tmp.file("data/paymast.07")));
    EXPECT_EQ(messages.texts().back(), "Archive restored into client 07");
}

} // namespace
