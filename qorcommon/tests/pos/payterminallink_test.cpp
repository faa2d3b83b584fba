#include "payterminallink.h"

#include "faketerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using FT = FakeTerminal;

// Only the first-byte limit is set here; the other timings keep the defaults of the struct.
PayTerminalTimings quick(int firstByteMs = 3000) {
    PayTerminalTimings t;
    t.firstByteMs = firstByteMs;
    return t;
}

// Call this before the request. The port is known only once the fake terminal exists, so the tests
// build the terminal first.
void aim(CPayTerminalLink& link, const FakeTerminal& terminal, int firstByteMs = 3000) {
    link.SetTerminal("127.0.0.1", terminal.port());
    link.SetTimings(quick(firstByteMs));
}

TEST(PayTerminalLink, RequestsAreSpokenExactly) {
    struct Case {
        const char* name;
        bool isVoid;
        int refund;
        double amount;
        const char* customer;
        const char* authorization;
        const char* card;
        std::string request;
    };
    // Amounts travel as cents without a point: 1.23 becomes 001 plus 123, and 40.10 becomes 001
    // plus 4010. An empty customer drops field 010, and a leading colon turns into x, so :Q1 is
    // sent as 010xQ1. A void sends the last four card characters in field 012, and a card of only
    // three characters leaves that field out.
    const Case cases[] = {
        {"purchase", false, 0, 1.23, "12", "", "", "00" + kFS + "001123" + kFS + "01012"},
        {"refund", false, 1, 1.23, "12", "", "", "03" + kFS + "001123" + kFS + "01012"},
        {"no customer", false, 0, 40.10, "", "", "", "00" + kFS + "0014010"},
        {"colon customer", false, 0, 1.23, ":Q1", "", "", "00" + kFS + "001123" + kFS + "010xQ1"},
        {"void", true, 0, 1.23, "", "A1B2", "************4321",
         "05" + kFS + "001123" + kFS + "005A1B2" + kFS + "0124321"},
        {"void with a short card", true, 0, 1.23, "", "A1B2", "321", "05" + kFS + "001123" + kFS + "005A1B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The terminal answers with code 10 in each row, so the sale and the void both return 0
        // and the test can concentrate on the request bytes.
        FakeTerminal terminal({{FT::expect(c.request), FT::send("10\n")}});
        CPayTerminalLink link;
        aim(link, terminal);
        const int result = c.isVoid ? link.RequestVoid(c.amount, c.authorization, "", c.card)
                                    : link.RequestSale(c.refund, c.amount, "INV1", c.customer);
        EXPECT_EQ(result, 0);
        // Wait for the scripted conversation to end before looking at the received bytes, or the
        // final LF could still be on its way.
        ASSERT_TRUE(terminal.waitDone(1));
        EXPECT_EQ(terminal.received(0), c.request + "\n");
        EXPECT_STREQ(link.StatusText(), "Declined by host or card");
    }
}

TEST(PayTerminalLink, RefusesRequestTextsBeforeConnecting) {
    struct Case {
        const char* name;
        const char* customer;
        const char* authorization;
    };
    // The FS literal is split in two because a hex escape takes in as many hex digits as follow:
    // written in one piece, the 2 would become part of the escape. The long customer has 16
    // characters and is refused for its length alone.
    const Case cases[] = {
        {"customer holding FS", "1\x1c"
                                "2",
         nullptr},
        {"customer holding DEL", "12\x7f", nullptr},
        {"customer too long", "1234567890123456", nullptr},
        {"authorization holding LF", nullptr, "A1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal({});
        CPayTerminalLink link;
        aim(link, terminal);
        // A null customer marks the rows that test the authorization through a void instead of a
        // sale.
        const int result = c.customer ? link.RequestSale(0, 1.00, "", c.customer)
                                      : link.RequestVoid(1.00, c.authorization, "", "");
        EXPECT_EQ(result, 0);
        // A refused request leaves no single result, so its text can be read only through the
        // overall index -1.
        EXPECT_EQ(link.ResultCount(), 0);
        EXPECT_STREQ(link.GetResultText(-1), "Invalid Request");
        // Gives a wrongly opened connection time to reach the terminal; an immediate count of 0
        // would prove little.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(terminal.connections(), 0);
    }
}

// Each row is one conversation after a sale of 1.00. A line with code 99 is a prompt: the link
// replies 990 and waits for another line, and the last line alone supplies the results. Exchanges
// that break off after connecting still yield one result, Communication Error, whereas a refused
// or unconnected request yields none.
TEST(PayTerminalLink, AnswersAreParsed) {
    struct Case {
        const char* name;
        FT::Script script; // after the request
        int firstByteMs;
        int returned;
        int results;
        int overallKind;
        double approved;
        char cardKind;
        const char* authorization;
        const char* resultText;
        std::string alsoReceived; // after the request, before the closing LF
    };
    const std::string head = "00" + kFS;
    // In a line that starts 001, the value 400A12011 carries two things: authorization A12, then
    // 011, the code 01 of the next result with its flag 1. So 00 with 500 and 01 with 200 add up
    // to 7.00, while 01 with 500 and 10 with 200 give 5.00, as the declined part is not added.
    // Mixed outcomes have kind 2. The 1500 ms pause fails although the first-byte limit is 3000,
    // because a line once begun has a shorter limit. The CR characters around the last row's
    // answer are ignored.
    const Case cases[] = {
        {"approved",
         {FT::send("00" + kFS + "104123" + kFS + "30001" + kFS + "400A12\n")},
         3000, 1, 1, 1, 1.23, 'V', "A12", "Approved", ""},
        {"declined", {FT::send("10" + kFS + "104123\n")}, 3000, 0, 1, 0, 0, 0, "", "Declined by host or card", ""},
        {"prompt answered and replaced",
         {FT::send("99\n"), FT::expect("990"), FT::send("00" + kFS + "104250" + kFS + "400Z9\n")},
         3000, 1, 1, 1, 2.50, 0, "Z9", "Approved", "990"},
        {"two prompts",
         {FT::send("99\n"), FT::expect("990"), FT::send("991\n"), FT::expect("990"), FT::send("00\n")},
         3000, 1, 1, 1, 0, 0, "", "Approved", "990990"},
        {"00 then 01",
         {FT::send("001" + kFS + "104500" + kFS + "400A12011" + kFS + "100" + kFS + "104200\n")},
         3000, 1, 2, 2, 7.00, 0, "", "Partial Approved", ""},
        {"01 then 10",
         {FT::send("011" + kFS + "104500" + kFS + "400A12101" + kFS + "100" + kFS + "104200\n")},
         3000, 1, 2, 2, 5.00, 0, "", "Declined by host or card", ""},
        {"card kind 04", {FT::send(head + "30004\n")}, 3000, 1, 1, 1, 0, 'O', "", "Approved", ""},
        {"card kind 08", {FT::send(head + "30008\n")}, 3000, 1, 1, 1, 0, 'O', "", "Approved", ""},
        {"card kind 11", {FT::send(head + "30011\n")}, 3000, 1, 1, 1, 0, 0, "", "Approved", ""},
        {"empty line", {FT::send("\n")}, 3000, 0, 1, 0, 0, 0, "", "Communication Error", ""},
        {"cut line", {FT::send("00" + kFS + "104123"), FT::close()}, 3000, 0, 1, 0, 0, 0, "", "Communication Error",
         ""},
        {"pause inside the line", {FT::send("00" + kFS + "10"), FT::send("4123\n", 1500)}, 3000, 0, 1, 0, 0, 0, "",
         "Communication Error", ""},
        {"never answers", {FT::silent()}, 800, 0, 1, 0, 0, 0, "", "Communication Error", ""},
        {"heartbeats before the answer",
         {FT::heartbeats(3, 1000), FT::send("\r" + head + "104100\r\n", 1000)},
         2000, 1, 1, 1, 1.00, 0, "", "Approved", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string request = "00" + kFS + "001100";
        FT::Script script{FT::expect(request)};
        // The request is expected first in every row, so the table holds only what follows it.
        script.insert(script.end(), c.script.begin(), c.script.end());
        FakeTerminal terminal({script});
        CPayTerminalLink link;
        aim(link, terminal, c.firstByteMs);
        EXPECT_EQ(link.RequestSale(0, 1.00, "", ""), c.returned);
        EXPECT_EQ(link.ResultCount(), c.results);
        EXPECT_EQ(link.GetResultKind(-1), c.overallKind);
        EXPECT_NEAR(link.GetApprovedAmount(-1), c.approved, 1e-9);
        EXPECT_EQ(link.GetCardKind(-1), c.cardKind);
        EXPECT_STREQ(link.GetAuthorization(-1), c.authorization);
        EXPECT_STREQ(link.GetResultText(-1), c.resultText);
        EXPECT_STREQ(link.StatusText(), c.resultText);
        // Finished is reached by failed exchanges too, so progress alone does not tell success.
        EXPECT_EQ(link.m_progress.load(), PayTermFinished);
        ASSERT_TRUE(terminal.waitDone(1));
        const std::string got = terminal.received(0);
        // In this row the terminal closes the connection in the middle of its line, so no closing
        // LF is demanded from the link. In the other rows the LF comes last, after any replies to
        // prompts, and not directly after the request.
        if (std::string(c.name) != "cut line") {
            EXPECT_EQ(got, request + c.alsoReceived + "\n");
        }
    }
}

// The amount of a declined answer stays readable on its own result, 1.23 here, but the overall
// approved amount counts approved results only and stays 0.
TEST(PayTerminalLink, DeclinedAmountIsKeptButNotAdded) {
    CPayTerminalLink link;
    link.ParseAnswer("10" + kFS + "104123");
    EXPECT_EQ(link.GetResultKind(0), 0);
    EXPECT_NEAR(link.GetApprovedAmount(-1), 0, 1e-9);
    EXPECT_NEAR(link.GetApprovedAmount(0), 1.23, 1e-9);
    EXPECT_EQ(link.Result(0).codeNumber, 10);
}

TEST(PayTerminalLink, HeartbeatsKeepTheWaitOpenAndAreCounted) {
    // Five heartbeats a second apart outlast the first-byte limit of 2 seconds twice over.
    FakeTerminal terminal({{FT::expect("00" + kFS + "001100"), FT::heartbeats(5, 1000),
                            FT::send("00" + kFS + "104100\n", 1000)}});
    CPayTerminalLink link;
    aim(link, terminal, 2000);
    // The value -1 means still running. RequestSale gives 0 or 1, so either outcome ends the
    // polling loop below.
    std::atomic<int> result{-1};
    std::thread worker([&] { result = link.RequestSale(0, 1.00, "", ""); });
    int most = 0;
    while (result.load() < 0) {
        // The highest count is kept because the count is back at 0 when the call returns. The
        // fifth heartbeat stands for about a second before the answer, so polling every 2 ms does
        // not miss it.
        most = std::max(most, link.m_heartbeats.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(most, 5);
    // Parsing the answer clears the count, as the log's end record shows.
    EXPECT_EQ(link.m_heartbeats.load(), 0);
}

TEST(PayTerminalLink, MultiTransactionSplit) {
    CPayTerminalLink link;
    // The last three characters of 400A12001 open the second result: A12 remains as the
    // authorization, 00 is the new code and 1 its flag.
    link.ParseAnswer("001" + kFS + "104500" + kFS + "400A12001" + kFS + "100");
    EXPECT_EQ(link.MultiTransaction(), 1);
    ASSERT_EQ(link.ResultCount(), 2);
    EXPECT_STREQ(link.Result(1).codeText, "00");
    EXPECT_STREQ(link.GetAuthorization(0), "A12");
    // Whatever follows the two code digits is kept as field 0 of that result, here the flag 1.
    const int codeField = link.FindField(0, 1);
    ASSERT_GE(codeField, 0);
    EXPECT_STREQ(link.Field(codeField).value, "1");
    const int tag100 = link.FindField(100, 1);
    ASSERT_GE(tag100, 0);
    // Fields belong to the result they follow, so tag 100 is found in the second result and not in
    // the first.
    EXPECT_EQ(link.FindField(100, 0), -1);
    EXPECT_NEAR(link.GetApprovedAmount(-1), 5.00, 1e-9);
    EXPECT_STREQ(link.GetResponseText(0), "001|104500|400A12");
    EXPECT_STREQ(link.GetResponseText(1), "001|100");
}

TEST(PayTerminalLink, NineTransactionsAndLongFieldsStayBounded) {
    std::string line = "001";
    for (int t = 0; t < 9; ++t) {
        // For t = 0 this gives 400AUTH0001, which must split into AUTH0 and a new 001. The ninth
        // transaction has no code behind it, so its authorization stays whole.
        line += kFS + "104100" + kFS + "400AUTH" + std::to_string(t) + (t < 8 ? "001" : "");
        if (t < 8)
            line += kFS + "100";
    }
    CPayTerminalLink link;
    link.ParseAnswer(line);
    EXPECT_EQ(link.ResultCount(), 9);
    EXPECT_NEAR(link.GetApprovedAmount(-1), 9.00, 1e-9);
    EXPECT_STREQ(link.GetAuthorization(8), "AUTH8");

    // Parsing again replaces the earlier results, so the total is 1.00 and not 10.00. The long
    // field is cut to 2047 characters, tag included, and its authorization to 127, yet the amount
    // behind it is still read.
    link.ParseAnswer("00" + kFS + "400" + std::string(5000, 'A') + kFS + "104100");
    ASSERT_EQ(link.AnswerFields().size(), 3u);
    EXPECT_EQ(link.AnswerFields()[1].size(), 2047u);
    EXPECT_EQ(std::string(link.GetAuthorization(0)).size(), 127u);
    EXPECT_NEAR(link.GetApprovedAmount(-1), 1.00, 1e-9);

    // The code and 1500 fields make 1501 pieces, of which 1000 are kept.
    std::string many = "00";
    for (int i = 0; i < 1500; ++i)
        many += kFS + "999x";
    link.ParseAnswer(many);
    EXPECT_EQ(link.FieldCount(), 1000);

    // Each round opens one more result, 151 in all with the first; the list stops at 100.
    std::string results = "001";
    for (int t = 0; t < 150; ++t)
        results += kFS + "400A001" + kFS + "100";
    link.ParseAnswer(results);
    EXPECT_EQ(link.ResultCount(), 100);
}

// The same limits must hold when the long field arrives through the socket, and the response text
// is cut to 511 characters.
TEST(PayTerminalLink, FiveThousandByteFieldOverTheWire) {
    const std::string answer = "00" + kFS + "104100" + kFS + "400" + std::string(5000, 'B') + "\n";
    FakeTerminal terminal({{FT::expect("00" + kFS + "001100"), FT::send(answer)}});
    CPayTerminalLink link;
    aim(link, terminal);
    EXPECT_EQ(link.RequestSale(0, 1.00, "", ""), 1);
    EXPECT_EQ(std::string(link.GetAuthorization(-1)).size(), 127u);
    EXPECT_EQ(std::string(link.GetResponseText(-1)).size(), 511u);
}

TEST(PayTerminalLink, NoListenerIsOfflineAtOnce) {
    CPayTerminalLink link;
    link.SetTerminal("127.0.0.1", FakeTerminal::closedPort());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.RequestSale(0, 1.00, "", ""), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_STREQ(link.StatusText(), "Terminal Offline or Busy");
    EXPECT_STREQ(link.GetResultText(-1), "Terminal Offline or Busy");
    EXPECT_EQ(link.ResultCount(), 0);

    // An empty address, port 0 and a host name each make the exchange return 0.
    link.SetTerminal("", 6000);
    EXPECT_EQ(link.Exchange("00", 1), 0);
    link.SetTerminal("127.0.0.1", 0);
    EXPECT_EQ(link.Exchange("00", 1), 0);
    link.SetTerminal("terminal.example", 6000); // no name look-up
    EXPECT_EQ(link.Exchange("00", 1), 0);
    // Without a connection the progress stays at connecting and does not move on to finished.
    EXPECT_EQ(link.m_progress.load(), PayTermConnecting);
}

TEST(PayTerminalLink, ResponseTextAndCardMasking) {
    CPayTerminalLink link;
    // Masking leaves the tag alone: 302 stays in front of twelve stars and the last four digits.
    // It also covers a card number in a field not meant for cards, such as 999. In the response
    // text FS is shown as a bar and GS as an equals sign.
    link.ParseAnswer("00" + kFS + "104123" + kFS + "3024111111111111111" + kFS + "9" + kGS + "x" + kFS +
                     "9995500112233445566");
    EXPECT_STREQ(link.GetResponseText(-1), "00|104123|302************1111|9=x|999************5566");
    EXPECT_STREQ(link.GetFieldValue(302, 0), "************1111");
    // The stored fields are masked as well, not just the text made from them.
    EXPECT_EQ(link.AnswerFields()[2], "302************1111");
    // A run of 11 digits stays as it is, and one of 12 is masked down to its last four.
    EXPECT_EQ(payterm_maskDigitRuns("card 12345678901 and 123456789012"), "card 12345678901 and ********9012");
    EXPECT_EQ(payterm_maskCard("abc"), "abc");
    EXPECT_EQ(payterm_maskCard("abcdef"), "**cdef");
}

TEST(PayTerminalLink, ResponseTexts) {
    struct Case {
        unsigned code;
        const char* text;
    };
    // Code 11 shares its text with exchanges that break off, and codes outside the table, such as
    // 2 and 99, give Unknown.
    const Case cases[] = {{0, "Approved"},        {1, "Partial Approved"},         {11, "Communication Error"},
                          {18, "Transaction already voided"}, {95, "Semi-Integrated Mode is OFF"},
                          {2, "Unknown"},          {99, "Unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(PayTerminalResponseText(c.code), c.text) << c.code;
}

} // namespace
