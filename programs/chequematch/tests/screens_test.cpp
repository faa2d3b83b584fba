// A picture of the cheque reconcile window with a list, for a person to look at (under the
// xvfb fixture only).
#include "chequematchdlg.h"

#include "datapath.h"
#include "isam.h"
#include "payrollfixture.h"
#include "payrunlines.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ChequematchScreens, ChequeList) {
    // Without the fixture's display the test is skipped rather than failed.
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp, pay;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "resource");
    for (const char* name : {"find.bmp", "calendar.bmp"}) {
        std::error_code ec;
        // The error code overload keeps a failed copy from throwing, so a missing picture doesn't
        // end the test here.
        fs::copy_file(fs::path(QOR_PROGRAM_RESOURCES) / name, tmp.path() / "resource" / name, ec);
    }
    payrollFixture_createClient(pay.path(), "01");
    // The count in the header has to match the six records the loop appends.
    std::string file = "6\n";
    file.resize(kChequeListRecordSize, '\0');
    const char statuses[] = {'0', '1', '2', '3', '0', '1'};
    for (int n = 1; n <= 6; ++n) {
        ChequeListRecord r;
        r.chequeNumber = std::to_string(1000 + n);
        // Employees cycle through 00002, 00003 and 00001 by n % 3, except that cheque 1005 uses
        // 00009.
        r.employee = n == 5 ? "00009" : "0000" + std::to_string(1 + n % 3);
        // The amounts are negative cents: n = 1 gives -123534, which is 1235.34, and n = 6 gives
        // -740814.
        r.amount = -(123456.0 * n + 78);
        r.date = "01" + std::to_string(10 + n) + "C6";
        r.status = statuses[n - 1];
        std::string image(kChequeListRecordSize, '\0');
        chequelist_pack(r, reinterpret_cast<unsigned char*>(image.data()));
        file += image;
    }
    pay.write("paychl.01", file);
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", pay.dir().c_str(), 1);
    {
        CChequeMatchDlg window;
        ASSERT_FALSE(window.ended());
        window.resize(800, 560);
        // The window is shown without exec, so the test keeps control and can wait for it to be
        // exposed before taking the picture.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "chequematch-list").empty());
        window.OnClose();
    }
    // The window has left its scope by now, so its destructor has run before the shared file setup
    // and session are reset.
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    fs::current_path(old);
}
