#include "onscreenkeyboard.h"

#include "tempfolder.h"

#include <QSettings>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(OnScreenKeyboard, OpensBelowTheWindowAtLeast800Wide) {
    TempFolder tmp;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(tmp.file("settings")));
    QSettings("TessalyData", "Payroll").setValue(kOnScreenKeyboardSetting, QOR_TEST_CHILD);
    setenv("QORTEST_RECORD", tmp.file("record").c_str(), 1);
    // The child would run for five seconds by itself, so closing in under two shows that osk_close
    // does not wait for it to finish.
    setenv("QORTEST_CHILD", "wait:5000", 1);
    QWidget window;
    window.setGeometry(100, 50, 600, 300);
    osk_open(&window, 1);
    QSettings settings("TessalyData", "Payroll");
    settings.beginGroup("Osk");
    // The window is only 600 wide, so the width is raised to 800. The keyboard's top is the
    // window's top plus its height: 50 + 300 = 350.
    EXPECT_EQ(settings.value("WindowWidth").toInt(), 800);
    EXPECT_EQ(settings.value("WindowLeft").toInt(), 100);
    EXPECT_EQ(settings.value("WindowTop").toInt(), 350);
    EXPECT_EQ(settings.value("WindowHeight").toInt(), 350);
    EXPECT_EQ(settings.value("UseTextPrediction").toInt(), 0);
    std::string rec = tmp.readOnceWritten("record", "QORPASS");
    EXPECT_EQ(rec.substr(0, rec.find("QORPIPENAME")),
              "arg:-x\narg:100\narg:-y\narg:350\narg:-s\narg:800x350\n");
    auto started = std::chrono::steady_clock::now();
    osk_close();
    osk_close(); // nothing left to close
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    unsetenv("QORTEST_RECORD");
    unsetenv("QORTEST_CHILD");
}
