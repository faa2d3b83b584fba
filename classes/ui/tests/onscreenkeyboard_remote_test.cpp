/*
 * Checks that in a remote session opening and closing the on-screen keyboard writes requests to a
 * queue file and starts no program here. The session is a global, so the test saves it, points it
 * at a temporary folder and puts it back at the end.
 */
#include "onscreenkeyboard.h"

#include "sessionenvironment.h"
#include "tempfolder.h"

#include <QSettings>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

TEST(OnScreenKeyboard, RemoteSessionAsksTheUsersPc) {
    TempFolder tmp;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(tmp.file("settings")));
    // Were the keyboard started here, it would leave its record.
    QSettings("TessalyData", "Payroll").setValue(kOnScreenKeyboardSetting, QOR_TEST_CHILD);
    setenv("QORTEST_RECORD", tmp.file("record").c_str(), 1);
    const SessionEnvironment saved = g_session;
    g_session.remoteQueue = tmp.path().string();
    g_session.userId = 7;
    g_session.remoteIsMac = 0;
    QWidget window;
    window.setGeometry(100, 50, 600, 300);
    osk_open(&window, 1);
    osk_close();
    // The queue file's name ends in the user id, 7. Both requests are appended to the same file in
    // call order.
    EXPECT_EQ(tmp.read("qorq.7"), "START\n<ACTION>OpenOSK</ACTION>\n<DATA></DATA>\n<ARG1></ARG1>\nEND\n"
                                  "START\n<ACTION>CloseOSK</ACTION>\n<DATA></DATA>\n<ARG1></ARG1>\nEND\n");
    // A keyboard started by mistake needs a moment to write its record; without the wait its
    // absence would prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("record")));
    EXPECT_FALSE(QSettings("TessalyData", "Payroll").contains("Osk/WindowWidth"));
    g_session = saved;
    unsetenv("QORTEST_RECORD");
}
