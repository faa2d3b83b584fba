/*
 * Runs session start, window placement and the exit message under controlled environment
 * variables. The first two are checked on windows in this process. The exit message is sent when a
 * process ends, so that test starts a child program and listens for it here. Environment, working
 * directory and session state are shared by the whole process, and the fixture resets them after
 * each test.
 */
#include "sessionwindow.h"

#include "menumessage.h"
#include "process.h"
#include "session.h"
#include "sessionenvironment.h"
#include "taskstatusbar.h"

#include "tempfolder.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SessionWindow : public ::testing::Test {
protected:
    void SetUp() override {
        old = fs::current_path();
        // Files named relative to the working directory, such as the icon under resource, are then
        // taken from the test's own folder.
        fs::current_path(tmp.path());
    }
    void TearDown() override {
        fs::current_path(old);
        for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORSCR_TOP", "QORSCR_LEFT"})
            unsetenv(name);
        // The window steps and g_session outlive a test; left alone, they would carry one test's
        // session into the next.
        session_setWindowSteps(nullptr);
        g_session = SessionEnvironment{};
    }
    fs::path old;
    TempFolder tmp;
};

// Looks the user up by effective user id, not through an environment variable that a test or shell
// could change. An id without a password entry gives an empty name.
std::string loginName() {
    passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

} // namespace

TEST_F(SessionWindow, PayrollWindowIsDressed) {
    fs::create_directories(tmp.path() / "resource");
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(icon.save(QString::fromStdString(tmp.file("resource/qorIcon.ico")), "ICO"));
    // The suffix is the client number also set in QORPAYCL. Only the first line, without its
    // carriage return, appears in the title as the company name.
    tmp.write("payname.01", "Acme Ltd.\r\n123 Main St\n");
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", tmp.dir().c_str(), 1);
    setenv("QORSCR_LEFT", "10", 1);
    setenv("QORSCR_TOP", "10", 1);

    // The dressing is installed before session_start, and the window gets its size before it too:
    // centring needs the 400 x 300, and the bar takes the bottom 25 rows, from 275.
    session_installWindowDressing();
    QDialog window;
    window.resize(400, 300);
    session_start("PAY", &window, StartIcon | StartStatusBar);
    window.setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Calculate")));
    window.show();

    EXPECT_EQ(window.windowTitle(), "01 - Calculate (Acme Ltd.)");
    QList<QSize> sizes = window.windowIcon().availableSizes();
    // The file holds one 32 x 32 picture, yet the window icon must offer 24 x 24 as well.
    EXPECT_TRUE(sizes.contains(QSize(24, 24)) && sizes.contains(QSize(32, 32))) << sizes.size();
    EXPECT_EQ(QGuiApplication::desktopFileName(), "QOR.Payroll");
    // The menu's position of 10, 10 is not copied to the window, which is centred in the work
    // area. In an 800 x 600 area at the origin it would stand at (200, 150).
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.pos(),
              QPoint(work.x() + (work.width() - 400) / 2, work.y() + (work.height() - 300) / 2));

    CTaskStatusBar* bar = statusbar_get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(g_session.statusBarPresent, 1);
    EXPECT_EQ(bar->geometry(), QRect(0, 275, 400, 25));
    EXPECT_EQ(bar->paneText(3), "wagedesk ");
    EXPECT_EQ(bar->paneText(4), QString::fromStdString("User: " + loginName()));
    // Right edges, not widths: the panes are 50, 0, 120, 80 and 150 wide, so the second takes no
    // room and the last ends at the window's edge.
    EXPECT_EQ(bar->partEdges(), (std::array<int, 5>{50, 50, 170, 250, 400})) << "payroll-alone layout";
}

TEST_F(SessionWindow, PlacementOnTheMenusMonitor) {
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    setenv("QORSCR_LEFT", std::to_string(work.x() + 5).c_str(), 1);
    // Text that is no number must not stop the placement.
    setenv("QORSCR_TOP", "junk", 1);
    struct Case {
        const char* name;
        // For h, 0 centres, 1 is left and 2 is right; for v, 0 centres, 1 is top and 2 is bottom.
        // The other codes used here, 7 and 9, keep the position. A width or height of 0 keeps the
        // size, and a width of -1 takes the whole work area.
        int h, v, width, height;
        QRect expected;
    };
    const Case cases[] = {
        {"centred",
         0,
         0,
         0,
         0,
         {work.x() + (work.width() - 300) / 2, work.y() + (work.height() - 200) / 2, 300, 200}},
        {"left and bottom", 1, 2, 0, 0, {work.x(), work.y() + work.height() - 200, 300, 200}},
        {"right and top", 2, 1, 0, 0, {work.x() + work.width() - 300, work.y(), 300, 200}},
        {"whole width, position kept", 0, 9, -1, 0, {work.x(), 33, work.width(), 200}},
        {"given size, position kept", 7, 7, 120, 80, {44, 33, 120, 80}},
    };
    for (const auto& c : cases) {
        // A fresh window per case, so that kept values are the 44, 33, 300, 200 set here and not
        // the previous result.
        QWidget window;
        window.setGeometry(44, 33, 300, 200);
        session_placeWindow(&window, c.h, c.v, c.width, c.height);
        EXPECT_EQ(window.geometry(), c.expected) << c.name;
    }
}

TEST_F(SessionWindow, ExitHookTellsTheMenu) {
    TempFolder runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The child is given the same number in QORMENUHWND and the same runtime folder, so its
    // message reaches this listener.
    MenuMessageListener menu(31337);
    ASSERT_TRUE(menu.isListening());
    tmp.write("qorinfo.ctl", "winbasepath=" + tmp.path().string() + "\npay=" + tmp.path().string() + "\n");
    const std::string base[] = {"PATH=/usr/bin:/bin",
                                "XDG_RUNTIME_DIR=" + runtime.path().string(),
                                "QT_QPA_PLATFORM=offscreen",
                                "QORTEST_CHILD=session",
                                "QORTEST_MODULE=PAY",
                                "QORTEST_FLAGS=25",
                                "QORTEST_CTL=" + tmp.file("qorinfo.ctl"),
                                "QORMENUHWND=31337"};
    struct Case {
        const char* name;
        std::vector<std::string> env;
        bool told;
    };
    // Payroll alone needs exactly "YES" in QORFOCUSMENU; lower case does not count. On the suite
    // road the menu is told unless the variable says NO. A start with neither set of variables
    // stays silent even with YES.
    const Case cases[] = {
        {"payroll alone",
         {"QORPAYALONE=YES", "QORFOCUSMENU=YES", "QORPAYCL=01", "QORPAYPATH=" + tmp.dir()},
         true},
        {"payroll alone, not YES", {"QORPAYALONE=YES", "QORFOCUSMENU=yes", "QORPAYCL=01"}, false},
        {"suite road",
         {"QORUSER=" + loginName(), "QORCTLFILE=" + tmp.file("qorinfo.ctl"), "QORUNIXPATH=/u"},
         true},
        {"suite road, menu said NO",
         {"QORUSER=" + loginName(), "QORCTLFILE=" + tmp.file("qorinfo.ctl"), "QORUNIXPATH=/u",
          "QORFOCUSMENU=NO"},
         false},
        {"developer start", {"QORFOCUSMENU=YES"}, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env(std::begin(base), std::end(base));
        env.insert(env.end(), c.env.begin(), c.env.end());
        SpawnOptions options;
        // Passed by pointer, so env has to stay alive until the spawn has read it.
        options.environment = &env;
        SpawnResult child = proc_spawn(QOR_TEST_CHILD, {}, options);
        ASSERT_GT(child.pid, 0) << c.name;
        int status = 0;
        // Waiting for the child's end first means a message sent on exit is already on its way.
        // The silent cases can then do with a short wait of 100 instead of 1000.
        waitpid(child.pid, &status, 0);
        // A child that crashed would also stay silent, so a clean exit is required before silence
        // counts as a result.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << " ended with " << status;
        std::vector<MenuMessage> got;
        menu.receive([&](const MenuMessage& m) { got.push_back(m); }, c.told ? 1000 : 100);
        ASSERT_EQ(got.size(), c.told ? 1u : 0u) << c.name;
        if (c.told) {
            EXPECT_EQ(got[0].message, WM_MODULEENDED) << c.name;
            // The process id shows that the message comes from this child and not from an earlier
            // case.
            EXPECT_EQ(got[0].wParam, child.pid) << c.name;
            EXPECT_EQ(got[0].lParam, 0) << c.name;
        }
    }
    // TearDown does not clear this variable, and the folder it names belongs to this test alone.
    unsetenv("XDG_RUNTIME_DIR");
}
