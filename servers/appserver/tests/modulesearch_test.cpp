// The customer, vendor and item searches of the reports account, spoken to line by line as the
// search dialog speaks, over fixture files of the three modules.
#include "appserverfixture.h"
#include "ctreedb.h"
#include "fixturetable.h"
#include "isam.h"
#include "otherlayouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The files are built first and the server is left unstarted, so that a test can still change a
// file before it calls startServer. The record addresses kept from the writes are the values the
// server's answers are compared with.
class ModuleSearchTest : public AppServerTest {
protected:
    void SetUp() override {
        AppServerTest::SetUp();
        for (const char* module : {"ar", "ap", "inv"})
            fs::create_directories(folder.path() / module);
        // The tables below are opened, filled and closed between INTISAM and CLISAM, so the test
        // has let go of the files before any server is started on them.
        INTISAM(12, 40, 4);
        const std::string ar = folder.file("ar"), ap = folder.file("ap"), inv = folder.file("inv");
        {
            // A record is given as pairs of field number and text. Field 1 of an extra record
            // holds the customer number that the main record keeps in field 22. Smythe gets no
            // extra record, so a customer without one must still be listed.
            FixtureTable customers(100, "armast", kArMastRecord), extras(110, "arextra", kArExtraRecord);
            customers.OpenFiles(ar.c_str(), "01");
            extras.OpenFiles(ar.c_str(), "01");
            // Written out of number order: the answer follows the number key.
            smith = customers.add({{1, "Smith Hardware"}, {3, "12 Main St"}, {5, "Ottawa, ON"}, {7, "613-555-0101"}, {22, "00003"}});
            jones = customers.add({{1, "Jones Bakery"}, {5, "Toronto, ON"}, {7, "416-555-0199"}, {22, "00001"}});
            smythe = customers.add({{1, "Smythe & Co"}, {5, "Ottawa, ON"}, {22, "00002"}});
            // The card number and the password are here to be searched for and not found, while
            // the phone in field 5 and the e-mail stand in no other record, so a hit on them shows
            // that this file was read.
            extras.add({{1, "00003"}, {5, "(613) 555-7777"}, {24, "orders@smith.example"}, {41, "SMITH HARDWARE"}, {42, "6135550101"},
                        {46, "4111222233334444"}, {15, "sesame"}});
            extras.add({{1, "00001"}, {24, "bread@jones.example"}, {41, "JONES BAKERY"}, {42, "4165550199"}});
            customers.CloseFiles();
            extras.CloseFiles();
        }
        {
            FixtureTable vendors(120, "apvendor", kApVendorRecord);
            vendors.OpenFiles(ap.c_str(), "01");
            // Written before ink but numbered after it, 00020 against 00010, so the expected order
            // of ink then paper cannot come from the order of writing. The text in field 34 must
            // never be matched.
            paper = vendors.add({{1, "Prairie Paper"}, {7, "204-555-0110"}, {34, "hunter2"}, {53, "00020"}});
            ink = vendors.add({{1, "Ink Supply"}, {53, "00010"}});
            vendors.CloseFiles();
        }
        {
            FixtureTable items(130, "invmast", kInvMastRecord), extras(140, "invextra", kInvExtraRecord);
            items.OpenFiles(inv.c_str(), "01");
            extras.OpenFiles(inv.c_str(), "01");
            // Field 8 less field 10 gives 2 - 3 = -1 here and 40 - 4 = 36 for the copy paper.
            // Hide-zero drops the stapler, so a negative remainder is left out as well as an exact
            // zero.
            stapler = items.add({{2, "Stapler"}, {8, "2"}, {10, "3"}, {33, "000000000005678"}});
            paperItem = items.add({{2, "Copy paper"}, {8, "40"}, {10, "4"}, {33, "000000000001234"}});
            // The digits 0698765 occur only here, so finding the stapler by them proves the join
            // on the part number. The copy paper has no extra record and is still listed.
            extras.add({{1, "000000000005678"}, {57, "069876543210"}});
            items.CloseFiles();
            extras.CloseFiles();
        }
        CLISAM();
        // Customers: field 0 the name key, then Acct and the phone.
        folder.write("ar/custfinder.01", "customers\n41E!\nName\n30\n22!\nAcct\n5\n7!\nPhone\n12\n");
        // Items: the Description, then the Part No.
        folder.write("inv/stockfinder.01", "items\n0\nSQ\n33!\nPart No\n15\n");
    }

    // Each module has its own password, stored as a hash while exchange sends the plain text. The
    // account name is the same for all three, so the password alone picks the module.
    bool startServer() {
        return start("folder.ar=" + folder.file("ar") + "\nfolder.ap=" + folder.file("ap") + "\nfolder.inv=" +
                     folder.file("inv") + "\nsearch.ar=" + appserver_hashPassword("ar-search", iterations) +
                     "\nsearch.ap=" + appserver_hashPassword("ap-search", iterations) + "\nsearch.inv=" +
                     appserver_hashPassword("inv-search", iterations) + "\n");
    }

    // One exchange: the prompts the server gave, then its answer lines up to the connection's end.
    std::vector<std::string> exchange(const char* password, const std::string& client, const char* hideZero,
                                      const std::vector<std::string>& texts, std::vector<std::string>* prompts = nullptr) {
        CHostConnection host;
        std::vector<std::string> got;
        // A failure comes back as a one-word answer, "refused" or "lost", which no case expects,
        // so the comparison fails and shows how far the exchange got.
        if (host.OpenSession(0) != 0 || host.Login("reports", password) != 0)
            return {"refused"};
        char line[CHostConnection::kLineSize];
        // Waits for the server's line before it answers, which keeps the two sides in step. It
        // gives false when no line came, otherwise what SendText returned.
        auto prompt = [&](const std::string& answer) {
            if (host.ReadLine(line, 0) <= 0)
                return false;
            if (prompts)
                prompts->push_back(line);
            return host.SendText(answer + "\n");
        };
        // Null skips the step, as the customer and vendor searches do not ask it. "0" is a real
        // answer and is sent like "1".
        if (!prompt(client) || (hideZero && !prompt(hideZero)))
            return {"lost"};
        // This line is taken as the search prompt whatever it says, and only later lines count as
        // the answer. The ERROR cases therefore need the server to send one more line after the
        // client number before it reports the error.
        if (host.ReadLine(line, 0) <= 0)
            return {"lost"};
        if (prompts)
            prompts->push_back(line);
        // The search prompt comes once, so the texts are sent in a row with no read between them:
        // three for customers, five for vendors, two for items.
        for (const std::string& t : texts)
            host.SendText(t + "\n");
        while (host.ReadLine(line, 0) > 0) {
            got.push_back(line);
            // This test must come before the count is parsed, because std::stol throws on text
            // that is not a number.
            if (got.size() == 1 && got[0] == "ERROR")
                break;
            // The first line counts the addresses that follow: "3" ends the reading after four
            // lines, "0" after one. The loop then need not wait for the server to close the
            // connection.
            if (static_cast<long>(got.size()) == std::stol(got[0]) + 1)
                break;
        }
        host.OpenSession(1);
        return got;
    }

    static std::string at(long address) { return std::to_string(address); }

    long smith = 0, jones = 0, smythe = 0, paper = 0, ink = 0, stapler = 0, paperItem = 0;
};

TEST_F(ModuleSearchTest, ExchangeAndMatchingRules) {
    ASSERT_TRUE(startServer()) << log();
    struct Case {
        const char* name;
        const char* password;
        const char* client;
        const char* hideZero; // null: not asked
        std::vector<std::string> texts;
        std::vector<std::string> answer;
    };
    // The secret fields are searched in capitals although they are stored in small letters. BREAD@
    // finds a small-letter address, so a "0" there means the field is left out, not that the case
    // differed. Smythe is in Ottawa too but has no phone, which is why OTTAWA with 613 leaves only
    // Smith.
    const std::vector<Case> cases = {
        {"every customer in number order", "ar-search", "01", nullptr, {"", "", ""}, {"3", at(jones), at(smythe), at(smith)}},
        {"a name anywhere, case-blind", "ar-search", "01", nullptr, {"SMI", "", ""}, {"1", at(smith)}},
        {"two texts must both be found", "ar-search", "01", nullptr, {"OTTAWA", "", "613"}, {"1", at(smith)}},
        {"a phone's digits find the dashed number", "ar-search", "01", nullptr, {"", "", "6135550101"}, {"1", at(smith)}},
        {"the extra record's cell number counts too", "ar-search", "01", nullptr, {"", "", "5557777"}, {"1", at(smith)}},
        {"the extra record's e-mail", "ar-search", "01", nullptr, {"BREAD@", "", ""}, {"1", at(jones)}},
        {"never the card number", "ar-search", "01", nullptr, {"4111", "", ""}, {"0"}},
        {"never the online password", "ar-search", "01", nullptr, {"SESAME", "", ""}, {"0"}},
        {"the number", "ar-search", "01", nullptr, {"", "00002", ""}, {"1", at(smythe)}},
        {"vendors: five texts", "ap-search", "01", nullptr, {"", "", "", "", ""}, {"2", at(ink), at(paper)}},
        {"vendors: never the website password", "ap-search", "01", nullptr, {"HUNTER2", "", "", "", ""}, {"0"}},
        {"items listed with zero quantity", "inv-search", "01", "0", {"", ""}, {"2", at(paperItem), at(stapler)}},
        {"hide-zero leaves out 2 on hand less 3 committed", "inv-search", "01", "1", {"", ""}, {"1", at(paperItem)}},
        {"items by the extra record's UPC", "inv-search", "01", "0", {"0698765", ""}, {"1", at(stapler)}},
        {"a client without files", "ar-search", "02", nullptr, {""}, {"ERROR"}},
        {"a client that is no client number", "ar-search", "../01", nullptr, {""}, {"ERROR"}},
    };
    // One server answers all the cases, each over a new connection. A failed case does not stop
    // the rest, and the trace names it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exchange(c.password, c.client, c.hideZero, c.texts), c.answer);
    }
    // The prompts the dialog reads, one a step.
    std::vector<std::string> prompts;
    exchange("inv-search", "01", "1", {"", ""}, &prompts);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Client:", "Hide zero:", "Search:"}));
    prompts.clear();
    exchange("ap-search", "01", nullptr, {"", "", "", "", ""}, &prompts);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Client:", "Search:"}));
}

TEST_F(ModuleSearchTest, TheSearchPasswordsOpenTheirSearchOnly) {
    ASSERT_TRUE(startServer()) << log();
    // The reports account's own password keeps the index search.
    CHostConnection host;
    ASSERT_EQ(host.OpenSession(0), 0);
    ASSERT_EQ(host.Login("reports", "reports-pass"), 0);
    char line[CHostConnection::kLineSize];
    // With its own password the account is asked for the search at once. A first prompt of
    // "Client:" would mean it had been taken into a module search.
    ASSERT_GT(host.ReadLine(line, 0), 0);
    EXPECT_STREQ(line, "Search:");
    host.OpenSession(1);
    // A search password is no other account's.
    CHostConnection other;
    ASSERT_EQ(other.OpenSession(0), 0);
    EXPECT_EQ(other.Login("clerk", "ar-search"), CHostConnection::LoginRefused);
    EXPECT_STREQ(other.lineBuffer(), "Auth Failed");
    other.OpenSession(1);
}

TEST_F(ModuleSearchTest, AnUnreadableDefinitionOrMissingExtraFileIsAnError) {
    // Removed before the server starts. The main item file is still there, yet the answer must be
    // ERROR and not a list made without the extra fields.
    fs::remove(folder.file("inv/invextra.01"));
    ASSERT_TRUE(startServer()) << log();
    EXPECT_EQ(exchange("inv-search", "01", "0", {"", ""}), (std::vector<std::string>{"ERROR"}));
    EXPECT_NE(log().find("module search of inv client 01: a file cannot be opened"), std::string::npos) << log();
}

} // namespace
