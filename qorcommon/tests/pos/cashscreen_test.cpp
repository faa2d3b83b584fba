/*
 * Checks the payment screen of the point of sale: tender letters, amounts, change, the checks
 * before acceptance, and card payments with their voids. A CashScreenRecord brings the sale in,
 * and the dialog and its model write the results back into the same record. Some tests use
 * CCashScreenModel alone, while others work through CCashScreenDlg. Question boxes and terminal
 * windows block the call that opens them, so a timer-driven ModalDriver has to be in place
 * beforehand to answer from inside their event loops.
 */
#include "cashscreendlg.h"

#include "datetext.h"
#include "faketerminal.h"
#include "input.h"
#include "lookupedit.h"
#include "paymentterminal.h"
#include "paymentterminaldlg.h"
#include "posfiles.h"
#include "posfixture.h"
#include "prefs.h"
#include "questionboxdlg.h"
#include "reportctrl.h"
#include "scriptedmessages.h"
#include "styledbutton.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace {

using FT = FakeTerminal;

// Answers the question boxes and presses Request in the Payment Terminal windows that open
// modally while a call runs; a box with no answer left is cancelled.
class ModalDriver {
public:
    // The driver has to exist before the click that opens a box, because that click doesn't return
    // until the box closes. The timer goes on firing in the box's own event loop.
    ModalDriver() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start();
    }
    // Answers are used in the order they were queued, one for each box that is met.
    void answer(const std::string& text) { answers_.push_back(text); }
    std::vector<std::string> captions; // of the question boxes
    std::vector<std::string> defaults;
    int terminalWindows = 0;

private:
    // Handles the modal window on top, one per tick. A question box is recorded whenever it is
    // met, so one that comes back after a refused amount adds a second caption and default.
    void step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<CQuestionBoxDlg*>(modal)) {
            captions.push_back(box->windowTitle().toStdString());
            defaults.push_back(box->input(0)->GetValue());
            // Cancelling ends the box's event loop. Left open, an unexpected box would hold up the
            // test for good, whereas now it shows in captions.
            if (answers_.empty()) {
                box->reject();
                return;
            }
            box->input(0)->SetValue(answers_.front());
            answers_.pop_front();
            box->okButton()->click();
        } else if (auto* terminal = qobject_cast<CPaymentTerminalDlg*>(modal)) {
            // The window may still be open on later ticks. The property, which reads as false
            // until it is set, limits Request to one press per window and makes terminalWindows a
            // count of windows, not of ticks.
            if (!terminal->property("driven").toBool()) {
                terminal->setProperty("driven", true);
                ++terminalWindows;
                terminal->OnRequest();
            }
        }
    }
    QTimer timer_;
    std::deque<std::string> answers_;
};

// Holds the position from the last callback. Tenders count from 1, so 0 stands for no call yet.
int g_callbackPosition = 0;
void recordPosition(int position) {
    g_callbackPosition = position;
}

class CashScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The payment methods are written before they are loaded, so that invmop_table() has the
        // shop's entries when a test builds a model or dialog.
        fixture.writeMethods(PosFixture::shopMethods());
        payterm_loadMethods();
        // The timings are static, so they are set before a dialog is built. The value 3600000
        // keeps those timers from firing during a test; a test that needs one calls fireTimer
        // itself.
        CCashScreenDlg::timings() = CashScreenTimings{3600000, 3600000};
        CPaymentTerminalDlg::timings() = PayTermWindowTimings{10, 10, 3600000, 3600000, 6};
    }

    // The shop's seven tenders, as the selling product hands them over.
    static CashScreenRecord sale(double due, int flags) {
        // The braces zero the whole record, so amounts, deposits and callback start empty unless a
        // test sets them.
        CashScreenRecord r{};
        r.tenders = 7;
        // Positions count from 1, so the first entry is a filler that the loop below doesn't copy.
        const char* names[] = {"", "Cash", "On Account", "Cheque", "Debit Card", "Visa", "MasterCard", "Gift Voucher"};
        for (int p = 1; p <= 7; ++p)
            std::strcpy(r.name[p], names[p]);
        r.amountDue = due;
        r.subTotal = due;
        r.invoiceTotal = due;
        r.flags = flags;
        r.source = 'S';
        std::strcpy(r.invoice, "INV200");
        std::strcpy(r.customer, "12");
        return r;
    }

    static std::string cell(CReportCtrl* list, int row, int column) { return list->GetCellValue(row, column); }

    PosFixture fixture;
    ScriptedMessages messages;
};

// The last digit of the cents decides: 1 and 2 go down to 0, 3 to 7 go to 5, and 8 and 9 go up to
// the next ten cents. So 9.97 gives 9.95 and 0.99 gives 1.00. The comparison allows 1e-9 because
// most such amounts have no exact binary form.
TEST(CashScreenRounding, ToTheNickelByTheLastDigit) {
    struct Case {
        double change;
        double rounded;
    };
    const Case cases[] = {{1.21, 1.20}, {1.22, 1.20}, {1.23, 1.25}, {1.24, 1.25}, {1.25, 1.25},
                          {1.26, 1.25}, {1.27, 1.25}, {1.28, 1.30}, {1.29, 1.30}, {9.97, 9.95},
                          {0.99, 1.00}, {0.00, 0.00}};
    for (const Case& c : cases)
        EXPECT_NEAR(cashscreen_roundToNickel(c.change), c.rounded, 1e-9) << c.change;
}

TEST_F(CashScreenTest, TenderLetters) {
    CashScreenRecord r = sale(10, CASHSCREEN_OKCANCEL);
    r.tenders = 12;
    const char* more[] = {"", "", "", "", "", "", "", "", "Cash Card", "AMEX Gold", "cheque book", "Finance Plan",
                          "Check"};
    for (int p = 8; p <= 12; ++p)
        std::strcpy(r.name[p], more[p]);
    CCashScreenModel model(&r, invmop_table());
    struct Case {
        int position;
        char letter;
        bool terminal;
    };
    // The letter alone doesn't make a terminal tender: Debit Card at 4 and Cash Card at 8 both get
    // D, but only the first is paid by terminal. Gift Voucher at 7 gets no letter, given as 0.
    // Case doesn't matter: "cheque book" at 10 gets Q, as Cheque at 3 and Check at 12 do.
    const Case cases[] = {{1, 'C', false}, {2, '2', false}, {3, 'Q', false}, {4, 'D', true},
                          {5, 'V', true},  {6, 'M', true},  {7, 0, false},   {8, 'D', false},
                          {9, 'A', false}, {10, 'Q', false}, {11, 'F', false}, {12, 'Q', false}};
    for (const Case& c : cases) {
        EXPECT_EQ(model.TenderLetter(c.position), c.letter) << c.position;
        EXPECT_EQ(model.PaidByTerminal(c.position), c.terminal) << c.position;
    }
    EXPECT_EQ(model.cashTender(), 1);
    // Q stands at 3, 10 and 12, and the first of them is the cheque tender.
    EXPECT_EQ(model.chequeTender(), 3);
}

TEST_F(CashScreenTest, CashWithRoundedChange) {
    CashScreenRecord r = sale(10.03, CASHSCREEN_OKCANCEL);
    // The dialog is given the record's address, so the totals can be read from r while it is still
    // open.
    CCashScreenDlg dialog(&r, invmop_table());
    EXPECT_EQ(dialog.windowTitle(), "Payment Options");
    EXPECT_EQ(dialog.closingButton(5012)->text(), "&OK");
    EXPECT_EQ(dialog.closingButton(5013)->text(), "Ca&ncel");
    EXPECT_EQ(dialog.statusText(), "* Select one or more Payment Methods *");
    EXPECT_TRUE(dialog.tenderButton(7)->isHidden()) << "a tender without a letter is in the More... menu";
    EXPECT_EQ(dialog.moreMenu()->actions().size(), 1);
    EXPECT_TRUE(dialog.tenderButton(5)->isHidden()) << "one button stands for every card tender";
    EXPECT_EQ(dialog.tenderButton(4)->text(), " Debit / Credit Card");
    EXPECT_TRUE(dialog.terminalMode());

    ModalDriver driver;
    driver.answer("20.00");
    dialog.OnTender(1);
    ASSERT_EQ(driver.captions.size(), 1u);
    EXPECT_EQ(driver.captions[0], "Cash");
    // The box offers the amount still owing, so paying exactly takes just an OK.
    EXPECT_EQ(driver.defaults[0], "10.03");
    EXPECT_STREQ(dialog.amountEdit(1)->GetValue(), "20.00");
    EXPECT_NEAR(r.totalTendered, 20.00, 1e-9);
    // The exact change is 20.00 - 10.03 = 9.97. It is kept as it is, and the rounded 9.95 goes
    // into changeToReturn beside it.
    EXPECT_NEAR(r.change, 9.97, 1e-9);
    EXPECT_NEAR(r.changeToReturn, 9.95, 1e-9);
    EXPECT_EQ(cell(dialog.totalsList(), 2, 1), "Change Rounded");
    EXPECT_EQ(cell(dialog.totalsList(), 2, 2), "9.95");
    EXPECT_EQ(cell(dialog.paymentsList(), 0, 1), "<b>Cash</b>");
    EXPECT_EQ(dialog.statusText(), "* Applied 20.00 to Cash  -  Select Cash again to Modify Amount *");

    dialog.OnClosingButton(5012);
    EXPECT_EQ(CCashScreenDlg::resultValue(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // It is the exact 9.97 that comes off the 20.00, not the rounded 9.95, so the cash kept equals
    // the 10.03 due.
    EXPECT_NEAR(r.amount[1], 10.03, 1e-9) << "the change is taken off the cash";
    EXPECT_EQ(messages.texts(), std::vector<std::string>{});
}

TEST_F(CashScreenTest, ChequeTakesWhatIsOwingAndRefusesMore) {
    CashScreenRecord r = sale(10.00, CASHSCREEN_PREVIOUSACCEPT);
    CCashScreenDlg dialog(&r, invmop_table());
    EXPECT_EQ(dialog.closingButton(5012)->text(), "&Previous");
    EXPECT_EQ(dialog.closingButton(5013)->text(), "&Accept");
    ModalDriver driver;
    dialog.OnTender(3);
    EXPECT_TRUE(driver.captions.empty()) << "the first choice of a cheque takes the amount owing";
    EXPECT_NEAR(dialog.model().amount(3), 10.00, 1e-9);
    // Choosing the cheque again asks for an amount, with the 10.00 already applied as the default.
    // The 12.00 is more than is owing and brings the question back; the 8.00 is taken and leaves
    // 10.00 - 8.00 = 2.00 owing.
    driver.answer("12.00");
    driver.answer("8.00");
    dialog.OnTender(3);
    ASSERT_EQ(driver.captions.size(), 2u);
    EXPECT_EQ(driver.captions[0], "Cheque");
    EXPECT_EQ(driver.defaults[0], "10.00");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Cannot pay more than amount owing");
    EXPECT_EQ(messages.shown()[0].caption, "Over payment");
    EXPECT_NEAR(dialog.model().amount(3), 8.00, 1e-9);
    EXPECT_EQ(cell(dialog.totalsList(), 1, 2), "2.00");

    messages.clear();
    // The button numbers change their meaning with the flag. Under CASHSCREEN_PREVIOUSACCEPT 5013
    // accepts and 5012 goes back, while under CASHSCREEN_OKCANCEL 5012 is the OK that accepts.
    dialog.OnClosingButton(5013);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Payment amount is insufficient");
    EXPECT_TRUE(dialog.result() == 0);
    dialog.OnClosingButton(5012);
    // Going back gives 2, where acceptance gives 1.
    EXPECT_EQ(CCashScreenDlg::resultValue(), 2);
}

TEST_F(CashScreenTest, AcceptanceChecks) {
    char past[16], future[16];
    date_setToday();
    // date_addDays changes the text it is given, so it works on a copy and leaves today's date
    // alone.
    std::strcpy(past, date_today());
    date_addDays(past, -31);
    std::strcpy(future, date_today());
    date_addDays(future, 1);
    const std::string today = date_today();
    // An answer is a button index: 0 for Yes, 1 for No. The date question asks whether to
    // re-enter, so Yes refuses acceptance and No keeps the date. The on-account question asks
    // whether to continue, so there Yes accepts.
    struct Case {
        const char* name;
        double due;
        std::vector<std::pair<int, double>> amounts;
        int changeType;
        std::string date;
        std::vector<int> answers;
        bool accepted;
        const char* text;
        const char* caption;
    };
    // In the on-account rows 5 on account and 10 in cash against 10 due leave 5 of change, which
    // brings the warning. A credit works with negative amounts: -15 due is met by -15, while -10
    // falls short. The change type matters when there is change, as with 20 paid on 10.
    const Case cases[] = {
        {"range", 10, {{1, 10000000.00}}, 1, today, {}, false, "Payment amount is outside permissible range", "Error"},
        {"change type", 10, {{1, 20}}, 0, today, {}, false, "Please select a Change Type", "Change"},
        {"insufficient", 10, {{1, 5}}, 1, today, {}, false, "Payment amount is insufficient", "Payment Insufficient"},
        {"credit met", -15, {{1, -15}}, 1, today, {}, true, nullptr, nullptr},
        {"credit short", -15, {{1, -10}}, 1, today, {}, false, "Payment amount is insufficient", "Credit Invoice"},
        {"on account with change, No", 10, {{2, 5}, {1, 10}}, 1, today, {1}, false,
         "Having an amount \"On Account\" and returning Change is not a valid scenario\n\nIgnore and Continue?",
         "Warning"},
        {"on account with change, Yes", 10, {{2, 5}, {1, 10}}, 1, today, {0}, true,
         "Having an amount \"On Account\" and returning Change is not a valid scenario\n\nIgnore and Continue?",
         "Warning"},
        {"no date", 10, {{1, 10}}, 1, "", {}, false, "Please enter a valid Invoice Date", "Date"},
        {"31 days back, re-enter", 10, {{1, 10}}, 1, past, {0}, false, "Invoice date is in the past, Re-enter date?",
         "Invoice Date"},
        {"31 days back, kept", 10, {{1, 10}}, 1, past, {1}, true, "Invoice date is in the past, Re-enter date?",
         "Invoice Date"},
        {"tomorrow", 10, {{1, 10}}, 1, future, {0}, false, "Invoice date is in the future, Re-enter date?",
         "Invoice Date"},
        {"today", 10, {{1, 10}}, 1, today, {}, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case keeps unused answers and messages already shown from
        // reaching the next one.
        ScriptedMessages scripted;
        for (int a : c.answers)
            scripted.answer(a);
        CashScreenRecord r = sale(c.due, CASHSCREEN_OKCANCEL);
        CCashScreenModel model(&r, invmop_table());
        for (const auto& [p, value] : c.amounts)
            model.setAmount(p, value);
        model.changeType = c.changeType;
        EXPECT_EQ(model.ValidateAccept(c.date), c.accepted);
        if (!c.text) {
            EXPECT_TRUE(scripted.shown().empty());
            continue;
        }
        ASSERT_EQ(scripted.shown().size(), 1u);
        EXPECT_EQ(scripted.shown()[0].text, c.text);
        EXPECT_EQ(scripted.shown()[0].caption, c.caption);
        // Reached by the two cases that are accepted after a question. The date kept by the clerk
        // has to be in the record, even one 31 days back.
        if (c.accepted && !c.date.empty()) {
            EXPECT_STREQ(r.invoiceDate, c.date.c_str());
        }
    }
}

TEST_F(CashScreenTest, TerminalTenderAddsACardLineThatOnlyAVoidTakesAway) {
    // The script holds two exchanges, the payment and its void. The void request repeats the 2500
    // and the AUTH9 of the first exchange and adds the card's last four digits, 1111, which ties
    // it to that payment.
    FakeTerminal terminal({{FT::expect("00" + kFS + "0012500" + kFS + "01012"),
                            FT::send("00" + kFS + "1042500" + kFS + "30001" + kFS + "400AUTH9" + kFS +
                                     "3024111111111111111\n")},
                           {FT::expect("05" + kFS + "0012500" + kFS + "005AUTH9" + kFS + "0121111"),
                            FT::send("00" + kFS + "1042500\n")}});
    fixture.writeTerminals({{"Front Counter", "127.0.0.1", terminal.port()}});
    prefs_setValue("PAYTERMINAL", "001");
    PayTerminalTimings link;
    link.firstByteMs = 5000;
    payTerminal_link().SetTimings(link);

    CashScreenRecord r = sale(25.00, CASHSCREEN_PREVIOUSACCEPT);
    CCashScreenDlg dialog(&r, invmop_table());
    ModalDriver driver;
    dialog.OnTender(4);
    EXPECT_EQ(driver.terminalWindows, 1);
    EXPECT_NEAR(dialog.model().amount(5), 25.00, 1e-9) << "the answer's card kind picks the Visa tender";
    ASSERT_EQ(dialog.paymentsList()->CountRows(RPT_ALL), 1);
    EXPECT_EQ(cell(dialog.paymentsList(), 0, 1), "<b>Visa</b>  <sub>************1111</sub>");
    EXPECT_EQ(dialog.statusText(), "* Applied 25.00 to Visa *");
    EXPECT_FALSE(dialog.closingButton(5012)->isEnabled()) << "no going back while a card payment stands";
    EXPECT_TRUE(dialog.closingButton(5013)->isEnabled());

    // Taking a card line away isn't just a change to the list: it opens a second terminal window,
    // and the line goes once the terminal has approved the void.
    dialog.RemoveLine(0);
    EXPECT_EQ(driver.terminalWindows, 2);
    // The second exchange has to be complete before its request is read. received() counts from 0,
    // so 1 is the void.
    ASSERT_TRUE(terminal.waitDone(2));
    EXPECT_EQ(terminal.received(1), "05" + kFS + "0012500" + kFS + "005AUTH9" + kFS + "0121111\n");
    EXPECT_NEAR(dialog.model().amount(5), 0, 1e-9);
    EXPECT_EQ(dialog.paymentsList()->CountRows(RPT_ALL), 0);
    EXPECT_TRUE(dialog.closingButton(5012)->isEnabled());
    const auto log = fixture.readLog();
    ASSERT_EQ(log.size(), 2u);
    // The payment stays in the log, and the void is added as an entry of its own with the amount
    // negated.
    EXPECT_EQ(log[1].at(IPL_TRANSACTION_TYPE), "V");
    EXPECT_EQ(log[1].at(IPL_AMOUNT), "-25.00");
    // The last four digits may be stored, but a longer run of the card number may not turn up in
    // the files the fixture reads back.
    EXPECT_EQ(fixture.everyFileBytes().find("41111111"), std::string::npos);
}

TEST_F(CashScreenTest, Flags) {
    {
        SCOPED_TRACE("0x2: no summary");
        CashScreenRecord r = sale(10, CASHSCREEN_OKCANCEL | CASHSCREEN_NOSUMMARY);
        CCashScreenDlg dialog(&r, invmop_table());
        // Without the summary the window is 220 wide, against 520 with it in the next block.
        EXPECT_EQ(dialog.width(), 220);
        EXPECT_TRUE(dialog.findChild<QGroupBox*>("5010")->isHidden());
        EXPECT_EQ(dialog.totalsList()->CountRows(RPT_ALL), 0);
    }
    {
        SCOPED_TRACE("0x40: deposit scenario");
        CashScreenRecord r = sale(10, CASHSCREEN_OKCANCEL | CASHSCREEN_DEPOSIT);
        CCashScreenDlg dialog(&r, invmop_table());
        EXPECT_EQ(dialog.width(), 520);
        // The dialog puts the whole 10 on account as it is built, before anything is clicked, and
        // the cash button is off.
        EXPECT_NEAR(dialog.model().amount(2), 10, 1e-9);
        EXPECT_FALSE(dialog.tenderButton(1)->isEnabled());
        EXPECT_TRUE(dialog.tenderButton(2)->isEnabled());
        dialog.OnTender(2);
        EXPECT_TRUE(messages.shown().empty()) << "with no deposits a click does nothing";
        dialog.RemoveLine(0);
        EXPECT_NEAR(dialog.model().amount(2), 10, 1e-9) << "the on-account line stays";
        // The dialog works on this same record, so a value set after it was built still counts at
        // the next click. With deposits present, the choice is refused with a message.
        r.deposits = 5;
        dialog.OnTender(1);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "Your deposit scenario doesn't allow for this!");
        messages.clear();
    }
    {
        SCOPED_TRACE("0x100: the callback before the question; 0x4 accepts by itself");
        // Cleared first, so that the 1 checked below can come only from this block's callback.
        g_callbackPosition = 0;
        CashScreenRecord r = sale(10, CASHSCREEN_OKCANCEL | CASHSCREEN_CALLBACK);
        r.callback = recordPosition;
        CCashScreenDlg dialog(&r, invmop_table());
        ModalDriver driver;
        driver.answer("10.00");
        dialog.OnTender(1);
        EXPECT_EQ(g_callbackPosition, 1);
        // The timer is fired by hand because SetUp has put its own firing out of reach. The
        // outcome is the same as a click on OK.
        dialog.fireTimer(CCashScreenDlg::TimerAccept);
        EXPECT_EQ(CCashScreenDlg::resultValue(), 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        SCOPED_TRACE("0x1: on account disabled");
        CashScreenRecord r = sale(10, CASHSCREEN_PREVIOUSACCEPT | CASHSCREEN_NOONACCOUNT);
        // The record arrives with 4 already on account. The disabled tender has to lose it, or it
        // would count towards the payment with no button to change it.
        r.amount[2] = 4;
        CCashScreenDlg dialog(&r, invmop_table());
        EXPECT_FALSE(dialog.tenderButton(2)->isEnabled());
        EXPECT_NEAR(dialog.model().amount(2), 0, 1e-9);
    }
}

TEST_F(CashScreenTest, NeitherButtonFlagIsAProgrammingError) {
    // Preset to the value for acceptance, so the 2 below can't be a leftover from an earlier test.
    CCashScreenDlg::resultValue() = 1;
    CashScreenRecord r = sale(10, 0);
    EXPECT_EQ(_cashscreen_show(&r), 2);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Programming Error\n\nSpecify CASHSCREEN_PREVIOUSACCEPT or CASHSCREEN_OKCANCEL");
}

TEST_F(CashScreenTest, TheExportShowsTheWindowModally) {
    CashScreenRecord r = sale(7.50, CASHSCREEN_OKCANCEL);
    // Queued before the call, because _cashscreen_show doesn't return until the window closes. The
    // timer then fires in the window's own event loop, where the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CCashScreenDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The first choice of a cheque takes the full 7.50 without a question, so no ModalDriver
        // is needed here.
        dialog->OnTender(3);
        dialog->OnClosingButton(5012);
    });
    EXPECT_EQ(_cashscreen_show(&r), 1);
    EXPECT_NEAR(r.amount[3], 7.50, 1e-9);
    EXPECT_NEAR(r.totalTendered, 7.50, 1e-9);
}

} // namespace
