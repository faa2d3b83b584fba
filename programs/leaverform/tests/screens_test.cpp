// A picture of the Record of Employment window with an employee loaded, for a person to look at
// (under the xvfb fixture only).
#include "leaverformfixture.h"

#include "roedlg.h"
#include "screenshot.h"

#include <QTabWidget>
#include <QTest>

namespace {

class LeaverformScreens : public LeaverformClient {};

TEST_F(LeaverformScreens, EmployeeLoaded) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    addWeeks("00001", "1225C5", 60, 7);
    environment(Road::PayAlone);
    {
        CRoeDlg window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(window.OnEmployeeEnter("1"));
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "leaverform-detail").empty());
        window.tabs()->setCurrentIndex(1);
        QTest::qWait(300);
        EXPECT_FALSE(testScreenshot(&window, "leaverform-periods").empty());
        window.OnCancel();
    }
}

} // namespace
