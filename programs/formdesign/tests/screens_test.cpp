// "Custom Report Setup" with chosen fields and a calculation, as the X server shows it, saved for
// a person to look at.

#include "customreportdlg.h"
#include "setupdialogs.h"

#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "tempfolder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Fills the setup dialog on a real display and takes two pictures, one of the type chooser and one
// of the finished setup. It checks only that each picture was stored, not what it shows.
TEST(FormdesignScreens, SetupWithFieldsAndACalculation) {
    // Comes before the folder and environment are changed, so a skipped run has nothing to put
    // back.
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    const fs::path pay = tmp.path() / "pay";
    fs::create_directories(pay);
    payrollFixture_createClient(pay, "01");
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (pay.string() + "/").c_str(), 1);
    session_installWindowDressing();
    {
        // The inner block ends the dialog before the variables, the session and the working folder
        // are reset below.
        CCustomReportDlg dialog;
        dialog.runType = [](CSelectReportTypeDlg& chooser) {
            chooser.show();
            // An exposed window may not be fully painted yet, hence the short extra wait before
            // the picture.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&chooser));
            QTest::qWait(200);
            EXPECT_FALSE(testScreenshot(&chooser, "formdesign-report-type").empty());
            return true;
        };
        dialog.runCalculation = [](CEnterCalculationDlg& calc) {
            calc.calculation()->setText(QStringLiteral("(48-49)/K2"));
            calc.title()->setText(QStringLiteral("HALF"));
            calc.OnOK();
            return true;
        };
        ASSERT_TRUE(dialog.Start());
        dialog.resize(720, 560);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (int field : {1, 2, 48, 49, 54})
            if (dialog.SelectField(field))
                dialog.OnAddFields();
        dialog.OnAddCalculation();
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&dialog, "formdesign-setup").empty());
    }
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    // Clears the global session for tests that run later in the same process.
    g_session = SessionEnvironment{};
    fs::current_path(old);
}
