// The "Auto Deposit Menu" window with its list as the X server shows it, saved for a person to
// look at.

#include "autodepositdlg.h"
#include "banklinkfixture.h"
#include "scriptedmessages.h"
#include "screenshot.h"
#include "sessionwindow.h"

#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

using namespace banklinktest;

TEST(BankLinkScreens, AutoDepositMenuWithItsEntries) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    BankLinkClient client;
    ScriptedMessages messages;
    client.environment(Road::Suite);
    session_installWindowDressing();
    CAutoDepositDlg dialog;
    ASSERT_FALSE(dialog.ended()) << ::testing::PrintToString(messages.texts());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(300);
    EXPECT_FALSE(testScreenshot(&dialog, "banklink-auto-deposit").empty());
    dialog.closeButton()->click();
}
