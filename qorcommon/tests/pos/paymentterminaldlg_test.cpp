/*
 * Runs the payment window against a scripted terminal on the local machine and checks the request
 * record, the payment log, the messages and the bytes sent. A press of Request starts a worker
 * that talks to the terminal, and its report reaches the window through the event loop, so the
 * tests pump events while they wait. The window's own timers are set so long that they do not
 * interfere; the tests fire them by hand, except in the last one, where short real timers close
 * the window. Terminal list and preference must be written before a window is built.
 */
#include "paymentterminaldlg.h"

#include "combobox.h"
#include "datetext.h"
#include "faketerminal.h"
#include "input.h"
#include "posfiles.h"
#include "posfixture.h"
#include "prefs.h"
#include "scriptedmessages.h"
#include "systemlog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using FT = FakeTerminal;

// Lets queued signals through until the condition holds; generous, as the machine may be busy.
template <typename Condition> bool waitFor(Condition condition, int seconds = 60) {
    // The steady clock is used so that a change of the system time can neither shorten nor prolong
    // the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds without any
    // event being handled.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        // The worker's report is queued for this thread. Without handling events here the window
        // would stay busy until the time limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The braces set the whole record to zero first, so result, isVoid, terminalId and the transaction
// slots start out empty. A test for a refund passes a negative amount; one for a void sets isVoid
// and the original's data afterwards.
PaymentTerminalRequest makeRequest(double amount) {
    PaymentTerminalRequest r{};
    r.amount = amount;
    r.source = 'S';
    r.amountChangeable = 1;
    std::strcpy(r.invoice, "INV100");
    std::strcpy(r.customer, "12");
    return r;
}

// Returns the file's bytes unchanged, or an empty string when it cannot be opened, in which case a
// search in the result simply fails.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The link to the terminal and the window's timings are shared by the whole process, so both are
// set anew before a test. Fixture files and scripted messages belong to the single test.
class PaymentTerminalDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.writeMethods(PosFixture::shopMethods());
        // 3,600,000 ms is an hour, so none of these timers goes off by itself during a test;
        // fireTimer takes their place and makes the steps independent of the machine's speed.
        CPaymentTerminalDlg::timings() = PayTermWindowTimings{3600000, 3600000, 3600000, 3600000, 6};
        PayTerminalTimings link;
        link.firstByteMs = 3000;
        payTerminal_link().SetTimings(link);
    }
    // Puts the link's default times back, also after the test that raises them to ten minutes.
    void TearDown() override { payTerminal_link().SetTimings(PayTerminalTimings{}); }

    // Front Counter ("001") is the fake terminal, Back Office ("002") a port where nothing listens.
    void shop(const FakeTerminal& terminal, const char* preference = "001") {
        // The terminals get their numbers by position, so the order of this list decides which one
        // 001 and 002 mean.
        fixture.writeTerminals({{"Front Counter", "127.0.0.1", terminal.port()},
                                {"Back Office", "127.0.0.1", FakeTerminal::closedPort()}});
        // Null leaves the preference unset, which makes the window start with its prompt instead
        // of a terminal.
        if (preference)
            prefs_setValue("PAYTERMINAL", preference);
    }

    // Presses Request and waits for the worker's report.
    void request(CPaymentTerminalDlg& dialog) {
        // Returns while the worker is still running, so the wait below is needed before the record
        // or the log is read. Do not use this helper where the exchange is meant to hang.
        dialog.OnRequest();
        ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
        // Once the window is no longer busy the thread must have been joined already; destroying a
        // joinable std::thread would end the program.
        EXPECT_FALSE(dialog.workerJoinable());
    }

    static QString buttonText(CPaymentTerminalDlg& dialog) {
        // The controls are found by their numbers as object names. This button also shows the
        // state: Requesting..., Request Again and the countdown.
        return dialog.findChild<QPushButton*>("5085")->text();
    }

    PosFixture fixture;
    ScriptedMessages messages;
};

TEST_F(PaymentTerminalDlgTest, ApprovalFillsTheRecordAndTheLogThenCountsDown) {
    // The answer is a status followed by fields, each a three-digit tag with its value right
    // behind it. 1041234 is tag 104 with 1234 cents, hence 12.34; 400AUTH77 gives AUTH77, and
    // 102261227 gives the date 261227 found in the log below.
    const std::string answer = "00" + kFS + "1041234" + kFS + "30001" + kFS + "400AUTH77" + kFS + "3024111111111111111" +
                               kFS + "102261227" + kFS + "1031230" + kFS + "30603" + kFS + "113000042" + kFS +
                               "112REF9\n";
    // The amount goes out in cents without a point, so 12.34 becomes 1234 behind tag 001. The
    // answer is sent after these bytes have arrived.
    FakeTerminal terminal({{FT::expect("00" + kFS + "0011234" + kFS + "01012"), FT::send(answer)}});
    shop(terminal);
    PaymentTerminalRequest r = makeRequest(12.34);
    // The window writes its results into the caller's record, which therefore has to outlive it.
    CPaymentTerminalDlg dialog(&r);
    EXPECT_EQ(dialog.windowTitle(), "Request Payment for Invoice INV100");
    EXPECT_STREQ(dialog.findChild<CQOR_ComboBox*>("5081")->GetSelectedText(), "Front Counter");
    EXPECT_FALSE(dialog.findChild<QPushButton*>("5086")->isHidden()) << "Visa is a method paid by the terminal";
    EXPECT_TRUE(dialog.findChild<QPushButton*>("5089")->isHidden()) << "no method names Amex";
    request(dialog);

    EXPECT_EQ(r.result, 1);
    // Amounts are doubles derived from cents, so they are compared with a tolerance instead of for
    // equality.
    EXPECT_NEAR(r.approvedAmount, 12.34, 1e-9);
    EXPECT_EQ(r.approvedMopPosition, 5);
    EXPECT_EQ(r.transactions, 1);
    EXPECT_EQ(r.mopPosition[0], 5);
    EXPECT_NEAR(r.transactionAmount[0], 12.34, 1e-9);
    EXPECT_STREQ(r.authorization[0], "AUTH77");
    // The card number is masked before it reaches the record: 12 stars and the last four digits of
    // 4111111111111111.
    EXPECT_STREQ(r.card[0], "************1111");
    EXPECT_STREQ(r.lastAuthorization, "AUTH77");
    EXPECT_STREQ(r.terminalId, "001");
    EXPECT_TRUE(dialog.findChild<QLabel*>("5090")->isHidden());
    EXPECT_EQ(std::string(prefs_getValue("PAYTERMINAL")), "001");

    const auto log = fixture.readLog();
    // One record per transaction: it is written at the start and filled in at the end, so an
    // approved payment leaves one line and not two.
    ASSERT_EQ(log.size(), 1u) << "the end record rewrites the start record";
    const auto& l = log[0];
    EXPECT_EQ(l.at(IPL_TERMINAL_ID), "001");
    EXPECT_NE(l.at(IPL_CUSTOMER).find("12"), std::string::npos);
    EXPECT_EQ(l.at(IPL_INVOICE), "INV100");
    EXPECT_EQ(l.at(IPL_AMOUNT), "12.34");
    EXPECT_EQ(l.at(IPL_PAYMENT_METHOD), "5");
    EXPECT_EQ(l.at(IPL_APPROVED), "1");
    EXPECT_EQ(l.at(IPL_TRANSACTION_TYPE), "P");
    EXPECT_EQ(l.at(IPL_TRANSACTION_SOURCE), "S");
    EXPECT_EQ(l.at(IPL_USER_LOGIN), "clerk");
    EXPECT_EQ(l.at(IPL_SYSTEM_DATE), date_todayYYMMDD());
    EXPECT_EQ(l.at(IPL_TERMINAL_MESSAGE), "Approved");
    EXPECT_EQ(l.at(IPL_TERMINAL_AUTH), "AUTH77");
    EXPECT_EQ(l.at(IPL_TERMINAL_CARD), "************1111");
    EXPECT_EQ(l.at(IPL_TERMINAL_DATE), "261227");
    EXPECT_EQ(l.at(IPL_TERMINAL_TIME), "1230");
    EXPECT_EQ(l.at(IPL_TERMINAL_ENTRY_MODE), "03");
    EXPECT_EQ(l.at(IPL_TERMINAL_SEQUENCE), "000042");
    EXPECT_EQ(l.at(IPL_TERMINAL_REFERENCE), "REF9");
    // The raw answer is logged with its separators shown as bars, and the card number inside it
    // must be masked there as well.
    EXPECT_NE(l.at(IPL_TERMINAL_RESPONSE).find("|302************1111|"), std::string::npos);
    EXPECT_EQ(l.at(IPL_PROGRESS), "6");
    EXPECT_EQ(l.at(IPL_HB_COUNT), "0");
    EXPECT_EQ(l.at(IPL_START_TIME).size(), 8u);
    EXPECT_EQ(l.at(IPL_END_TIME).size(), 8u);

    // Esc does nothing after an approval; the close-down counts 3, 2, 1, 0 and closes with OK.
    dialog.show();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    for (const char* text : {"Approved... (3)", "Approved... (2)", "Approved... (1)", "Approved... (0)"}) {
        // The text is set from the count before it drops, so the first tick shows 3, the fourth
        // shows 0, and a fifth is needed to close the window.
        dialog.fireTimer(CPaymentTerminalDlg::TimerApproved);
        EXPECT_EQ(buttonText(dialog), text);
    }
    dialog.fireTimer(CPaymentTerminalDlg::TimerApproved);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.shown().empty());

    // No file holds more of the card than its last four digits.
    EXPECT_EQ(fixture.everyFileBytes().find("41111111"), std::string::npos);
}

TEST_F(PaymentTerminalDlgTest, RefundAndVoid) {
    struct Case {
        const char* name;
        double amount;
        int isVoid;
        std::string request;
        std::string answer;
        const char* caption;
        const char* button;
        double approved;
        int position;
        const char* type;
        const char* countdown;
    };
    // The sign lives in the record, not in what is sent: the refund of -25.00 goes out as 2500
    // under 03 and comes back as -25.00. The void goes out under 05 with the authorization and the
    // last four card digits, and its approved amount stays positive.
    const Case cases[] = {
        {"refund", -25.00, 0, "03" + kFS + "0012500" + kFS + "01012", "00" + kFS + "1042500" + kFS + "30002\n",
         "Request Refund for Invoice INV100", "Request refund", -25.00, 6, "R", "Refund Complete... (3)"},
        {"void", 25.00, 1, "05" + kFS + "0012500" + kFS + "005A1B2" + kFS + "0124321",
         "00" + kFS + "1042500" + kFS + "30000\n", "Request VOID for ************4321", "Void Transaction", 25.00, 4,
         "V", "Approved... (3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal({{FT::expect(c.request), FT::send(c.answer)}});
        // The preference points at the terminal that does not answer, so a case succeeds only if
        // the window really uses the other one.
        shop(terminal, "002");
        PaymentTerminalRequest r = makeRequest(c.amount);
        r.isVoid = c.isVoid;
        if (c.isVoid) {
            // A void goes to the terminal of the original payment. The record names it along with
            // the authorization and masked card, and that choice must win over the preference.
            std::strcpy(r.terminalId, "001");
            std::strcpy(r.authorization[0], "A1B2");
            std::strcpy(r.card[0], "************4321");
        }
        CPaymentTerminalDlg dialog(&r);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(buttonText(dialog).toStdString(), c.button);
        // In a void the amount and the terminal are fixed by the original payment, so neither can
        // be changed.
        if (c.isVoid) {
            EXPECT_FALSE(dialog.findChild<CQOR_Input*>("5082")->isEnabled());
            EXPECT_FALSE(dialog.findChild<CQOR_ComboBox*>("5081")->isEnabled());
            EXPECT_STREQ(dialog.findChild<CQOR_ComboBox*>("5081")->GetSelectedText(), "Front Counter");
        } else {
            // The terminal of the preference: the Back Office's would not answer.
            dialog.findChild<CQOR_ComboBox*>("5081")->setCurrentIndex(0);
        }
        request(dialog);
        EXPECT_EQ(r.result, 1);
        EXPECT_NEAR(r.approvedAmount, c.approved, 1e-9);
        EXPECT_NEAR(r.transactionAmount[0], c.approved, 1e-9);
        EXPECT_EQ(r.approvedMopPosition, c.position);
        // The script waits for the request without its end, while the whole of what arrived also
        // includes the closing line feed.
        EXPECT_EQ(terminal.received(0), c.request + "\n");
        const auto log = fixture.readLog();
        ASSERT_FALSE(log.empty());
        // Both cases write to the same log, so the last record is the one that belongs to this
        // case.
        EXPECT_EQ(log.back().at(IPL_TRANSACTION_TYPE), c.type);
        // In the log money going back is negative for the void too, although the record above
        // reports its approved amount as +25.00.
        EXPECT_EQ(log.back().at(IPL_AMOUNT), "-25.00");
        dialog.fireTimer(CPaymentTerminalDlg::TimerApproved);
        EXPECT_EQ(buttonText(dialog).toStdString(), c.countdown);
    }
}

TEST_F(PaymentTerminalDlgTest, EveryTransactionOfTheAnswerReachesTheRecordAndTheLog) {
    // Three transactions of 5.00, 3.00 and 2.00 in one answer. The authorization of one runs
    // straight into the start of the next, as in 400A1 followed by 001, without a separator
    // between them. The third begins with 10, the status of a decline.
    const std::string answer = "001" + kFS + "104500" + kFS + "30001" + kFS + "400A1" + "001" + kFS + "100" + kFS +
                               "104300" + kFS + "30002" + kFS + "400A2" + "101" + kFS + "100" + kFS + "104200" +
                               kFS + "30000" + kFS + "400A3\n";
    FakeTerminal terminal({{FT::expect("00" + kFS + "0011000" + kFS + "01012"), FT::send(answer)}});
    shop(terminal);
    PaymentTerminalRequest r = makeRequest(10.00);
    CPaymentTerminalDlg dialog(&r);
    request(dialog);
    // A partly approved request still counts as a success.
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.transactions, 3);
    EXPECT_EQ(r.mopPosition[0], 5);
    EXPECT_EQ(r.mopPosition[1], 6);
    // A declined transaction keeps its slot in the record but gets no method of payment, shown by
    // -1.
    EXPECT_EQ(r.mopPosition[2], -1);
    EXPECT_NEAR(r.transactionAmount[0], 5.00, 1e-9);
    EXPECT_NEAR(r.transactionAmount[1], 3.00, 1e-9);
    EXPECT_STREQ(r.authorization[1], "A2");
    // 5.00 and 3.00 are added up; the declined 2.00 does not count, so less than the requested
    // 10.00 is approved.
    EXPECT_NEAR(r.approvedAmount, 8.00, 1e-9);
    const auto log = fixture.readLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].at(IPL_APPROVED), "1");
    EXPECT_EQ(log[1].at(IPL_APPROVED), "1");
    EXPECT_EQ(log[2].at(IPL_APPROVED), "0");
    EXPECT_EQ(log[2].at(IPL_TERMINAL_MESSAGE), "Declined by host or card");
    EXPECT_EQ(log[1].at(IPL_INVOICE), "INV100") << "every record carries the request's fields";
    EXPECT_EQ(log[1].at(IPL_AMOUNT), "3.00");
}

TEST_F(PaymentTerminalDlgTest, NineTransactionsKeepEightInTheRecord) {
    // Builds nine approvals of 1.00. Each turn but the last also appends the opening of the next
    // transaction, so the answer does not end in a half-begun one.
    std::string answer = "001";
    for (int t = 0; t < 9; ++t)
        answer += kFS + "104100" + kFS + "30001" + kFS + "400AUTH" + std::to_string(t) + (t < 8 ? "001" + kFS + "100" : "");
    FakeTerminal terminal({{FT::expect("00" + kFS + "0011000" + kFS + "01012"), FT::send(answer + "\n")}});
    shop(terminal);
    PaymentTerminalRequest r = makeRequest(10.00);
    CPaymentTerminalDlg dialog(&r);
    request(dialog);
    // The record has eight slots; the ninth transaction must be left out rather than written
    // behind them.
    EXPECT_EQ(r.transactions, 8);
    EXPECT_STREQ(r.authorization[7], "AUTH7");
    EXPECT_STREQ(r.terminalId, "001") << "nothing written past the slots";
    EXPECT_EQ(fixture.readLog().size(), 8u);
    // The transaction that was dropped is named in the debug log, so it does not disappear without
    // a trace.
    EXPECT_NE(slurp(debuglog_fileName()).find("Payment terminal transaction 9 not logged"), std::string::npos);
}

TEST_F(PaymentTerminalDlgTest, AmountAndTerminalChecks) {
    FakeTerminal terminal({{FT::expect("00" + kFS + "0012500" + kFS + "01012"), FT::send("10\n")}});
    shop(terminal, nullptr);
    PaymentTerminalRequest r = makeRequest(25.00);
    CPaymentTerminalDlg dialog(&r);
    auto* combo = dialog.findChild<CQOR_ComboBox*>("5081");
    EXPECT_STREQ(combo->GetSelectedText(), "<Select Terminal...>");
    // With the prompt still selected the request is refused at once, so no worker starts and there
    // is nothing to wait for.
    dialog.OnRequest();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "Terminal cannot be empty");
    // Without a preference the prompt takes position 0 and the first terminal is at 1. With a
    // preference, as in the refund test, the terminals start at 0.
    combo->setCurrentIndex(1);
    auto* amount = dialog.findChild<CQOR_Input*>("5082");
    struct Case {
        const char* typed;
        const char* message;
    };
    // 25.01 tests the limit itself, one cent above the original 25.00; the exact amount is
    // accepted further down.
    const Case cases[] = {{"30.00", "Cannot request more than original amount"},
                          {"25.01", "Cannot request more than original amount"},
                          {"-5.00", "Cannot request a negative amount"}};
    for (const Case& c : cases) {
        messages.clear();
        amount->SetValue(c.typed);
        dialog.OnRequest();
        ASSERT_EQ(messages.shown().size(), 1u) << c.typed;
        EXPECT_EQ(messages.shown()[0].text, c.message);
        EXPECT_EQ(messages.shown()[0].caption, "Purchase");
        EXPECT_FALSE(dialog.busy());
    }
    // The refused attempts must not have reached the terminal, or the customer could have been
    // asked to pay a wrong amount.
    EXPECT_EQ(terminal.connections(), 0);
    messages.clear();
    amount->SetValue("25.00");
    request(dialog);
    EXPECT_EQ(terminal.connections(), 1);
    EXPECT_EQ(r.result, 0);
    // A decline leaves the window open and the button ready for another attempt.
    EXPECT_EQ(buttonText(dialog), "Request Again");
    EXPECT_EQ(dialog.findChild<QLabel*>("5090")->text(), "* Transaction Declined - Declined by host or card *");
    // Declined, the window closes with Esc.
    dialog.show();
    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PaymentTerminalDlgTest, DeclineAdviceIsAskedUntilYes) {
    struct Case {
        const char* name;
        std::string answer; // empty: the Back Office, where nothing listens
        const char* advice;
    };
    // An empty answer marks the case sent to the Back Office, where the connection fails. A bare
    // line feed is an answer without content and counts as lost communication, while 95 and 10 are
    // statuses with different advice.
    const Case cases[] = {
        {"offline", "", "The system cannot communicate with the payment terminal."},
        {"lost", "\n", "The system has lost communication with the payment terminal."},
        {"semi-integrated", "95\n", "The payment terminal is not in Semi-Integrated Mode."},
        {"plain decline", "10\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal({{FT::expect("00" + kFS + "0012500" + kFS + "01012"), FT::send(c.answer)}});
        shop(terminal, c.answer.empty() ? "002" : "001");
        PaymentTerminalRequest r = makeRequest(25.00);
        CPaymentTerminalDlg dialog(&r);
        request(dialog);
        // Drops whatever was shown during the request, so the counts below cover the messages of
        // the timer alone.
        messages.clear();
        // No, No and Yes: the question must come back until it is confirmed, which makes three
        // messages. A plain decline shows one message with an OK button, so the labels do not
        // matter there.
        messages.answer(1);
        messages.answer(1);
        messages.answer(0);
        // The questions are asked inside this one call, which returns after the last answer; the
        // answers therefore have to be queued beforehand.
        dialog.fireTimer(CPaymentTerminalDlg::TimerDeclined);
        if (!c.advice) {
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text, "* Transaction Declined - Declined by host or card *");
            EXPECT_EQ(messages.shown()[0].buttons, MsgOk);
            continue;
        }
        ASSERT_EQ(messages.shown().size(), 3u);
        for (const auto& shown : messages.shown()) {
            EXPECT_EQ(shown.caption, "Declined");
            EXPECT_EQ(shown.labels, (std::vector<std::string>{"Yes", "No"}));
            EXPECT_EQ(shown.defaultButton, 1);
            EXPECT_NE(shown.text.find(c.advice), std::string::npos);
            EXPECT_NE(shown.text.find("\n\nPlease click Yes to confirm you've read and dealt with this message"),
                      std::string::npos);
        }
        if (c.answer.empty()) {
            EXPECT_EQ(messages.shown()[0].text.rfind("* Transaction Declined - Terminal Offline or Busy *", 0), 0u);
            const auto log = fixture.readLog();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back().at(IPL_APPROVED), "0");
            EXPECT_EQ(log.back().at(IPL_TERMINAL_MESSAGE), "Terminal Offline or Busy");
            // Confirms that the request went to the closed port and not to the terminal that could
            // have answered.
            EXPECT_EQ(terminal.connections(), 0);
        }
    }
}

TEST_F(PaymentTerminalDlgTest, TimeOutShowsCancelAndCancelJoinsTheWorker) {
    // The terminal takes the request, sends two heartbeats and the beginning of an answer, then
    // falls silent. As the closing line feed is missing, the worker stays in the exchange.
    FakeTerminal terminal({{FT::expect("00" + kFS + "0012500" + kFS + "01012"), FT::heartbeats(2, 10),
                            FT::send("00" + kFS + "10"), FT::silent()}});
    shop(terminal);
    PayTerminalTimings slow;
    // Ten minutes for both waits, so the link does not give up by itself before the test has gone
    // through time-out and cancelling.
    slow.firstByteMs = 600000;
    slow.nextByteMs = 600000;
    payTerminal_link().SetTimings(slow);
    PaymentTerminalRequest r = makeRequest(25.00);
    CPaymentTerminalDlg dialog(&r);
    dialog.show();
    // Pressed directly, because the helper would wait for an end that does not come here.
    dialog.OnRequest();
    // The progress value is set by the worker and read here from another thread. Waiting for it
    // makes sure that part of the answer has arrived before the time-out is fired.
    ASSERT_TRUE(waitFor([] { return payTerminal_link().m_progress.load() == PayTermArriving; }));
    ASSERT_TRUE(waitFor([&] { return !dialog.isEnabled(); }));
    EXPECT_EQ(buttonText(dialog), "Requesting...");
    {
        // At this point the log holds a record with progress 0 and no end time, which is what
        // would remain if the program stopped in the middle of a payment.
        const auto log = fixture.readLog();
        ASSERT_EQ(log.size(), 1u) << "the start record is written before the exchange";
        EXPECT_EQ(log[0].at(IPL_PROGRESS), "0");
        EXPECT_EQ(log[0].at(IPL_END_TIME), "");
    }
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible()) << "Esc does nothing while the worker runs";

    // The time-out does not end the exchange. It enables the window again and offers Cancel, while
    // terminal and amount stay locked because the request is still under way.
    dialog.fireTimer(CPaymentTerminalDlg::TimerTimeout);
    auto* cancel = dialog.findChild<QPushButton*>("5097");
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_FALSE(cancel->isHidden());
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_FALSE(dialog.findChild<CQOR_ComboBox*>("5081")->isEnabled());
    EXPECT_FALSE(dialog.findChild<CQOR_Input*>("5082")->isEnabled());
    EXPECT_NE(slurp(debuglog_fileName()).find("Timeout to payment terminal HB:2 Response:00|10"), std::string::npos);

    messages.answer(1); // No: the wait goes on
    dialog.OnCancelButton();
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_TRUE(dialog.busy());
    messages.answer(0);
    // Yes only begins the cancelling: the button is disabled against a second press, and the
    // worker is given some time to finish by itself.
    dialog.OnCancelButton();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, "Program is waiting for Terminal to respond\n\nAre you sure you want to Cancel ?");
    EXPECT_EQ(messages.shown()[1].caption, "Time-Out");
    EXPECT_EQ(cancel->text(), "Canceling...");
    EXPECT_FALSE(cancel->isEnabled());
    // The waits: the window's timer, fired here; after the last one a worker still in the
    // exchange is broken off and joined.
    for (int i = 0; i < 6 && dialog.busy(); ++i)
        dialog.fireTimer(CPaymentTerminalDlg::TimerCancelWait);
    // The worker's final report may still be queued, so events are handled before the results are
    // checked.
    ASSERT_TRUE(waitFor([&] { return !dialog.busy(); }));
    EXPECT_FALSE(dialog.workerJoinable());
    EXPECT_EQ(r.result, 0);
    const auto log = fixture.readLog();
    // Cancelling completes the start record instead of adding another, now with an end time and
    // the communication error.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].at(IPL_APPROVED), "0");
    EXPECT_EQ(log[0].at(IPL_TERMINAL_MESSAGE), "Communication Error");
    EXPECT_NE(log[0].at(IPL_END_TIME), "");
}

TEST_F(PaymentTerminalDlgTest, TheExportRunsTheWindowModally) {
    FakeTerminal terminal({{FT::expect("00" + kFS + "001500" + kFS + "01012"),
                            FT::send("00" + kFS + "104500" + kFS + "30000" + kFS + "400OK1\n")}});
    shop(terminal);
    // These override the hour from SetUp, because here the window has to count down and close
    // without help. The next SetUp assigns the long times again.
    CPaymentTerminalDlg::timings().firstTickMs = 10;
    CPaymentTerminalDlg::timings().countdownMs = 10;
    PaymentTerminalRequest r = makeRequest(5.00);
    // The export blocks in its own event loop, so the press of Request is queued beforehand and
    // runs once the window is up. By then it is the active modal widget, the way to reach a window
    // that the export creates itself.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CPaymentTerminalDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->OnRequest();
    });
    // Returns after the countdown has closed the window; the value matches the record's result for
    // an approval, and the details are in the caller's record.
    EXPECT_EQ(_paymentTerminal_request(&r), 1);
    EXPECT_NEAR(r.approvedAmount, 5.00, 1e-9);
    EXPECT_EQ(r.approvedMopPosition, 4);
    EXPECT_STREQ(r.lastAuthorization, "OK1");
}

} // namespace
