// Pictures of the viewer in its two modes, for a person to look at (under the xvfb fixture only).
#include "viewerdlg.h"

#include "datapath.h"
#include "isam.h"
#include "payrollfixture.h"
#include "pdfwriter.h"
#include "screenshot.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(PagepeekScreens, TextAndPdf) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp, pay;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    fs::current_path(tmp.path());
    payrollFixture_createClient(pay.path());
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", pay.dir().c_str(), 1);
    // Module 5 is payroll: viewer_moduleCode gives "PAY" for it.
    setenv("QORLINENO", "5", 1);
    std::string report = "SAMPLE PAYROLL CO.                 PAYROLL REGISTER              PAGE 1\n"
                         "------------------------------------------------------------------------\n"
                         "EMP   NAME                      GROSS        TAX        CPP         NET\n"
                         "------------------------------------------------------------------------\n";
    // Forty rows under four heading lines make 44, well short of the hundred at which the preview
    // breaks a page, so the picture shows one full page.
    for (int i = 1; i <= 40; ++i) {
        char line[128];
        // A row comes to 76 characters with its newline, for instance 5 for the number and 16 for
        // the padded name, so it fits the 128-byte buffer.
        std::snprintf(line, sizeof line, "%5d Employee %-16d %9.2f %10.2f %10.2f %11.2f\n", i, i, 1000.0 + i,
                      100.0 + i, 50.0, 850.0 + i);
        report += line;
    }
    tmp.write("register.txt", report + "\f");
    // The viewer takes its file from QORCE while it is constructed, so the variable is set before
    // each of the two viewers.
    setenv("QORCE", tmp.file("register.txt").c_str(), 1);
    {
        CViewerDlg viewer;
        // There is no show() here: the constructor shows the window itself unless the options hide
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&viewer, "pagepeek-text").empty());
        // Narrowed by the user: the page and zoom controls stay in the window.
        viewer.resize(420, 600);
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&viewer, "pagepeek-text-narrow").empty());
        viewer.OnExit();
    }
    const std::string pdf = tmp.file("stub.pdf");
    {
        // The PDF has to be closed and complete on disk before the second viewer opens it.
        CPdfWriter writer;
        ASSERT_EQ(writer.Open(pdf.c_str()), 0);
        writer.NewPage();
        writer.SetRGBColor(0, 0, 0);
        writer.FillRectangle(100, 100, 200, 150);
        writer.SetFont("Helvetica", 14);
        writer.TextOut(100, 300, "STATEMENT OF EARNINGS");
        ASSERT_EQ(writer.Close(), 0);
    }
    setenv("QORCE", pdf.c_str(), 1);
    {
        CViewerDlg viewer;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        QElapsedTimer waited;
        waited.start();
        // The PDF gets ready only while events are processed, so the loop turns the event loop in
        // 50 ms steps and gives up after 20 seconds.
        while (!viewer.pdfViewer().IsRunning() && waited.elapsed() < 20000)
            QTest::qWait(50);
        // A running viewer may not have painted its page yet, so the picture waits a little
        // longer.
        QTest::qWait(800);
        EXPECT_FALSE(testScreenshot(&viewer, "pagepeek-pdf").empty());
        viewer.OnExit();
    }
    // Both viewers are gone by now, so the shared state can be reset and the variables removed for
    // the next test.
    CLISAM();
    db_forgetSetUp();
    g_session = SessionEnvironment{};
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH", "QORLINENO", "QORCE"})
        unsetenv(name);
    fs::current_path(old);
}
