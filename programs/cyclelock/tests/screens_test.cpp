// The period close program's windows as the X server shows them, saved for a person to look at.

#include "closeoutfixture.h"
#include "closeoutstate.h"
#include "glupdatedlg.h"
#include "isam.h"
#include "periodclosedlg.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "tempfolder.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The dialogs read process-wide state, so the test takes over g_session and g_closeout for its run
// and hands both back at its end.
TEST(CyclelockScreens, MonthEndAndGlUpdate) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    // Copied before closeoutFixture_applyToSession changes g_session, so the last lines can put
    // the caller's session back.
    const SessionEnvironment saved = g_session;
    const CloseoutInstallation in = closeoutFixture_createInstallation(tmp.path());
    {
        std::ofstream f(in.folder[5] / "pyclose.01");
        f << "0\nx\n0\n02\n";
    }
    {
        std::ofstream f(in.folder[5] / "payglfl.01");
        f << "3\n0\n";
    }
    closeoutFixture_applyToSession(in, g_session);
    session_installWindowDressing();
    INTISAM(60, 120, 4);
    {
        // This scope destroys the dialog before the globals it ran under are reset.
        CPeriodCloseDlg dialog(1);
        dialog.Load();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Exposure only says the window is on screen; the extra wait keeps the event loop running
        // so that pending painting is done before the picture is taken.
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&dialog, "cyclelock-month-end").empty());
        {
            // Filled before the update dialog is built and started; the payroll entry names the
            // same folder[5] that received the two files above.
            g_closeout.folder[MODULE_GL] = in.folder[1].string();
            g_closeout.client[MODULE_GL] = "01";
            g_closeout.folder[MODULE_PAY] = in.folder[5].string();
            g_closeout.client[MODULE_PAY] = "01";
            CGLUpdateDlg update(&dialog);
            ASSERT_TRUE(update.Start());
            update.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&update));
            QTest::qWait(300);
            EXPECT_FALSE(testScreenshot(&update, "cyclelock-gl-update").empty());
        }
        dialog.reject();
    }
    g_session = saved;
    g_closeout = CloseoutState{};
}
