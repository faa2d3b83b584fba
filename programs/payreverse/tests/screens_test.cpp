// A picture of the reversal window with an employee's payments, for a person to look at
// (under the xvfb fixture only).
#include "reversepaymentsdlg.h"
#include "reversalfixture.h"

#include "datapath.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionenvironment.h"
#include "workfields.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(PayreverseScreens, PaymentList) {
    // Checked before anything is changed, so a skipped test leaves the current folder and the
    // environment alone.
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp, pay;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "resource");
    for (const char* name : {"find.bmp", "calendar.bmp"}) {
        std::error_code ec;
        // The error code keeps a failed copy from throwing; the test goes on without that picture.
        fs::copy_file(fs::path(QOR_PROGRAM_RESOURCES) / name, tmp.path() / "resource" / name, ec);
    }
    ReversalFixture::create(pay, false, 3);
    ASSERT_TRUE(ReversalFixture::post(pay, false, nullptr).updated);
    // The second posting brings its own list in place of the pending payments: one advance of 250
    // to 00001, so the picture shows more than one kind of payment.
    ASSERT_TRUE(ReversalFixture::post(pay, false, nullptr, [&] {
        std::vector<WorkRecord> p(1);
        work_clear(&p[0]);
        // The number has to be set before the employee is loaded, since the load has nothing else
        // to go by in a cleared record.
        work_setEmployeeNumber(&p[0], "00001");
        payrun_loadEmployee(&p[0]);
        work_setDates(&p[0], kPayDate, kPayDate);
        p[0].advancePayment = 1;
        p[0].results.netPay = p[0].results.advanceRepayment = 250;
        return p;
    }).updated);
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", pay.dir().c_str(), 1);
    {
        // The inner block destroys the window before the data files are closed and the current
        // folder changes back.
        CReversePaymentsDlg window;
        ASSERT_FALSE(window.ended());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EQ(window.OnEmployeeEnter("1"), 0);
        // Gives the window 400 ms to draw the rows before the picture is taken.
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "payreverse-payments").empty());
        // Once to leave the employee and once to close the window.
        window.OnClose();
        window.OnClose();
    }
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    fs::current_path(old);
}
