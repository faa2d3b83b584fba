// The time sheets' window as the X server shows it, saved for a person to look at.

#include "combobox.h"
#include "hourgridfixture.h"
#include "input.h"
#include "screenshot.h"
#include "sessionwindow.h"
#include "timesheetsdlg.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace hourgridtest;

TEST(HourgridScreens, MainWindowWithAnOpenEmployee) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    HourgridClient client;
    session_installWindowDressing();
    CTimeSheetsDlg window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.OnStartTimer();
    ASSERT_TRUE(window.OpenEmployee("00003"));
    window.hoursInput()->SetValue("40");
    window.OnAdd();
    window.OnEndSwitch();
    ASSERT_TRUE(window.OpenEmployee("00001"));
    window.hoursInput()->SetValue("37.5");
    window.OnAdd();
    window.payCodeCombo()->SetValueInt(2);
    window.OnPayCodeChange(true);
    window.hoursInput()->SetValue("4");
    window.OnAdd();
    QTest::qWait(3500); // the start's balloon closes by itself
    const std::string shot = testScreenshot(&window, "hourgrid-main");
    EXPECT_FALSE(shot.empty());
    window.CloseProgram();
}
