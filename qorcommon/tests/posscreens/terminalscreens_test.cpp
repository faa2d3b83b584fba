// Pictures of the Payment Terminal window and the cash screen, for a person to look at (under
// the xvfb fixture only).
#include "cashscreendlg.h"
#include "paymentterminal.h"
#include "paymentterminaldlg.h"

#include "faketerminal.h"
#include "posfixture.h"
#include "prefs.h"
#include "scriptedmessages.h"
#include "screenshot.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PosScreens, PaymentTerminalAndCashScreen) {
    if (testXvfbDisplay().empty())
        GTEST_SKIP() << "no X server of the xvfb fixture";
    PosFixture fixture;
    ScriptedMessages messages;
    fixture.writeMethods(PosFixture::shopMethods());
    // This terminal accepts the script but never answers, so no reply can change the window before
    // its picture is taken.
    FakeTerminal terminal({{FakeTerminal::silent()}});
    fixture.writeTerminals({{"Front Counter", "127.0.0.1", terminal.port()}, {"Back Office", "127.0.0.1", 1}});
    prefs_setValue("PAYTERMINAL", "001");
    {
        // Zeroing the record leaves every field not set below empty. The window gets a pointer to
        // it, so the record is declared first and outlives the window.
        PaymentTerminalRequest r{};
        r.amount = 42.50;
        r.amountChangeable = 1;
        std::strcpy(r.invoice, "INV100");
        std::strcpy(r.customer, "12");
        CPaymentTerminalDlg window(&r);
        // Shown without a modal loop, so the test itself carries on and needs no queued step.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "payterm-window").empty());
        window.reject();
    }
    {
        // Loads the methods that the fixture wrote, ahead of the invmop_table call that hands them
        // to the cash screen.
        payterm_loadMethods();
        CashScreenRecord r{};
        r.tenders = 7;
        // Tenders count from 1, so the first name is only a filler and the loop copies 1 to 7.
        const char* names[] = {"", "Cash", "On Account", "Cheque", "Debit Card", "Visa", "MasterCard", "Gift Voucher"};
        for (int p = 1; p <= 7; ++p)
            std::strcpy(r.name[p], names[p]);
        // The figures agree with each other: 37.61 and 4.89 of tax make the 42.50 that is owing.
        r.subTotal = 37.61;
        r.hst = 4.89;
        r.showHst = 1;
        r.invoiceTotal = 42.50;
        r.amountDue = 42.50;
        r.flags = CASHSCREEN_PREVIOUSACCEPT;
        CCashScreenDlg window(&r, invmop_table());
        window.OnTender(3); // the cheque takes what is owing
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(400);
        EXPECT_FALSE(testScreenshot(&window, "cashscreen-window").empty());
    }
}

} // namespace
