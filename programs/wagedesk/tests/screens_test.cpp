// The main program's own dialogs as the X server shows them, saved for a person to look at.

#include "clientarchive.h"
#include "datapath.h"
#include "deskstate.h"
#include "isam.h"
#include "payrollfixture.h"
#include "restorearchivedlg.h"
#include "screenshot.h"
#include "scriptedmessages.h"
#include "sessionwindow.h"
#include "tempfolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

TEST(WagedeskScreens, RestoreFromBackupArchive) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    std::filesystem::create_directories(tmp.path() / "data");
    payrollFixture_createClient(tmp.path() / "data", "03");
    session_installWindowDressing();
    // The desk state is shared by the whole process, so the folder is kept here and put back at
    // the end for tests that run later.
    const std::string savedFolder = desk_state().dataFolder;
    // The separator is added because file names are joined straight onto dataFolder.
    desk_state().dataFolder = tmp.file("data") + "/";
    MKN_SETUP(desk_state().dataFolder.c_str(), "03");
    ASSERT_EQ(archive_create("03", false), 1);
    {
        CRestoreArchiveDlg restore;
        restore.chooseArchive(archive_tempPath("03"));
        restore.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&restore));
        // Being exposed doesn't mean everything is painted; the extra 300 ms of event handling
        // lets the dialog finish drawing before the picture is taken.
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&restore, "wagedesk-restore-archive").empty());
        restore.reject();
    }
    desk_state().dataFolder = savedFolder;
    CLISAM();
    db_forgetSetUp();
}
