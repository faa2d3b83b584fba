// The launcher's two windows as the X server shows them, saved for a person to look at.

#include "archivedlgs.h"
#include "clientarchive.h"
#include "clientselectdlg.h"
#include "datapath.h"
#include "datapathregistry.h"
#include "isam.h"
#include "paymenudlg.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionwindow.h"
#include "tempfolder.h"

#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Clients made up in a temporary folder feed real windows, so the pictures depend on no installed
// payroll data. A run without the xvfb display is skipped rather than failed.
TEST(LaunchpadScreens, ClientSelectAndMainMenu) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    fs::create_directories(tmp.path() / "data");
    fs::create_directories(tmp.path() / "config");
    // The settings path moves before the first QSettings object is made, so DataPath is written
    // below the temporary folder and the user's own settings stay untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(tmp.file("config")));
    QSettings("TessalyData", "Payroll").setValue("DataPath", QString::fromStdString(tmp.file("data")));
    payrollFixture_createClient(tmp.path() / "data", "01");
    PayrollFixtureOptions manitoba;
    manitoba.province = 4;
    payrollFixture_createClient(tmp.path() / "data", "02", manitoba);
    session_installWindowDressing();

    CClientSelectDlg window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Exposed only means that the window is on the screen; the extra wait runs the event loop so
    // that painting and short timers can finish before the picture.
    QTest::qWait(300);
    const std::string select = testScreenshot(&window, "launchpad-client-select");
    EXPECT_FALSE(select.empty());

    MKN_SETUP(launcher_dataFolder().c_str(), "01");
    // The client and path go into the environment before CPayMenuDlg is constructed, with 1 as the
    // last argument so that values inherited from the shell are replaced.
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", launcher_dataFolder().c_str(), 1);
    setenv("QORPAYALONE", "YES", 1);
    CPayMenuDlg menu;
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.tabs()->setCurrentIndex(2);
    QTest::qWait(500);
    const std::string shot = testScreenshot(&menu, "launchpad-main-menu");
    EXPECT_FALSE(shot.empty());
    menu.done(0);

    // The restore window both menus show, in this menu's look, with an archive chosen.
    ASSERT_EQ(archive_create("01", false), 1);
    CBackupRestoreDlg restore(&window);
    restore.chooseArchive(archive_tempPath("01"));
    restore.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restore));
    QTest::qWait(300);
    EXPECT_FALSE(testScreenshot(&restore, "launchpad-restore-archive").empty());
    restore.reject();
    // ISAM and the database set-up are process-wide, so they are shut down before the temporary
    // folder goes.
    CLISAM();
    db_forgetSetUp();
    QSettings("TessalyData", "Payroll").clear();
}
