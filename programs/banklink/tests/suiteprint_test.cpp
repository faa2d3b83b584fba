// A deposit report printed inside the suite: through the application server to a raw queue of
// our own CUPS scheduler, byte for byte.

#include "appserverfixture.h"
#include "autodepositdlg.h"
#include "banklinkfixture.h"
#include "depositreportsdlg.h"
#include "printercombo.h"
#include "reportctrl.h"
#include "scriptedfiledialogs.h"
#include "scriptedmessages.h"
#include "testcups.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace banklinktest;

namespace {

// Submits the batch through the window, prints a report from the reports dialog and compares the
// saved print file with what came out of the queue. The server must be running before the windows
// open, because its port goes into the client's control file. TearDown takes the password out of
// the environment before the base class finishes.
class BankLinkSuitePrint : public AppServerTest {
protected:
    void TearDown() override {
        unsetenv("QORPASS");
        AppServerTest::TearDown();
    }
};

TEST_F(BankLinkSuitePrint, PrintReachesTheRawQueueByteForByte) {
    TestCups cups({"laser"});
    if (!cups.running())
        GTEST_SKIP() << "no CUPS scheduler of our own: " << cups.reason();
    BankLinkClient client;
    // The server prints the print files of the data folder, for this login.
    const std::string account =
        "account." + test_loginName() + "=" + appserver_hashPassword("clerk-pass", iterations) + "\n";
    ASSERT_TRUE(start("printfolder=" + client.pay.string() + "\n" + account, {"CUPS_SERVER=" + cups.socket()}))
        << log();
    {
        std::ofstream control(client.tmp.file("qor.ctl"), std::ios::app);
        // The port is known only once the server has started, so it is appended afterwards.
        control << "serverport=" << port << "\n";
    }
    // One printer in slot 1 of the payroll's printer control file.
    client.tmp.write("pay/qorctl.01", "v1\nlaser\n\n\n\n\n\n\n\n\nDeposit Laser\n");
    client.environment(Road::Suite);
    // Must be the password hashed into the account line above, or the login fails.
    setenv("QORPASS", "clerk-pass", 1);
    ScriptedMessages messages;
    ScriptedFileDialogs files;
    files.answer((client.exportFolder / "mine.adep").string());
    auto main = std::make_unique<CAutoDepositDlg>();
    ASSERT_FALSE(main->ended()) << ::testing::PrintToString(messages.texts());
    main->SetSubmissionAsker([](int, std::string& date, int& number) {
        date = "0115C6";
        number = 1;
        return true;
    });
    main->generateButton()->click();
    // An empty list shows the submission went through, which gives the history report something to
    // print.
    ASSERT_EQ(main->list()->GetRowCount(), 0);

    std::string printed;
    {
        CDepositReportsDlg reports(main.get());
        EXPECT_TRUE(reports.printerCombo()->isVisibleTo(&reports));
        reports.printerCombo()->SelectSlot(1);
        ASSERT_EQ(reports.printerCombo()->selectedDestination(), "laser");
        reports.reportCombo()->setCurrentIndex(2);
        // Drops earlier messages, so the check below concerns printing alone.
        messages.clear();
        reports.printButton()->click();
        ASSERT_FALSE(reports.printFile().empty());
        printed = readFile(reports.printFile());
        EXPECT_TRUE(messages.texts().empty()) << messages.texts()[0];
        reports.reject();
    }
    // Proves that index 2 is the history report and that the comparison below is not between empty
    // texts.
    ASSERT_NE(printed.find("PAYROLL AUTO DEPOSIT - HISTORY"), std::string::npos);
    EXPECT_EQ(cups.waitForOutput("laser", printed.size()), printed);
    EXPECT_NE(log().find("on laser"), std::string::npos) << log();
}

} // namespace
