// A picture of the documents window with listed stubs, for a person to look at (under the xvfb
// fixture only).
#include "filecabinetdlg.h"

#include "combobox.h"
#include "datapath.h"
#include "isam.h"
#include "payrollfixture.h"
#include "screenshot.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Builds a small client, shows the real window on the virtual display and saves its picture. The
// checks cover just that the window appears and a picture is written; how it looks is left to the
// viewer.
TEST(FilecabinetScreens, DocumentList) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    TempFolder tmp, pay;
    ScriptedMessages messages;
    const fs::path old = fs::current_path();
    // The button pictures are saved under relative names, so the directory changes first.
    fs::current_path(tmp.path());
    fs::create_directories(tmp.path() / "resource");
    QImage picture(13, 13, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const char* name : {"resource/find.bmp", "resource/calendar.bmp"})
        picture.save(name, "BMP");
    payrollFixture_createClient(pay.path());
    for (const char* f : {"PAYSTUBS.01/00001/20260115-1230.pdf", "PAYSTUBS.01/00002/20260115-1231.pdf",
                          "PAYSTUBS.01/00001/20260129-1240.pdf", "PAYSTUBS.01/00003/20260129-1241.pdf"}) {
        fs::create_directories((pay.path() / f).parent_path());
        pay.write(f, "%PDF-1.4\n");
    }
    setenv("QORPAYALONE", "YES", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", pay.dir().c_str(), 1);
    {
        // The inner block destroys the window before the data files are closed below.
        CPayrollDocumentsDlg w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.periodCombo()->SetValue("A");
        w.OnApply();
        // Lets the event loop run so that the filled list is painted before the picture is taken.
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&w, "filecabinet-documents").empty());
    }
    CLISAM();
    db_forgetSetUp();
    // Session, environment and directory are shared by the process and go back to their state
    // before the test.
    g_session = SessionEnvironment{};
    for (const char* name : {"QORPAYALONE", "QORPAYCL", "QORPAYPATH"})
        unsetenv(name);
    fs::current_path(old);
}
