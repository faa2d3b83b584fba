/*
 * Checks the salesperson chooser from both ends: the exported calls that show its window and
 * return the pick, and the list loader that reads salespeople from a keyed file or an older text
 * file. A window case goes through pick, which sets the folder and options, queues a step for the
 * window and then waits in the export until that step has closed it. INTISAM and CLISAM bracket
 * the direct file work, so the kit is down whenever the window is opened. Folder and options stay
 * in the library between calls, hence the reset after each test.
 */
#include "combobox.h"
#include "input.h"
#include "isam.h"
#include "postest.h"
#include "qorcommon.h"
#include "salespersondlg.h"
#include "salespersonlist.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class SalespersonTest : public ::testing::Test {
protected:
    void SetUp() override {
        INTISAM(12, 12, 4);
        AddTable people(300, "invsalesperson", kInvSalespersonRecord);
        ASSERT_TRUE(people.OpenFiles(records_.dir().c_str(), "01"));
        // Field 1 is the number, 2 the name and 3 the password. Field 15 decides who is listed: N
        // leaves Cleo Fox out unless option 1 is set, while Bob Ray, with nothing there, still
        // counts as active.
        people.add({{1, "01"}, {2, "Anna Lee"}, {3, "Secret"}, {6, "255"}, {15, "A"}});
        people.add({{1, "02"}, {2, "Bob Ray"}});
        people.add({{1, "03"}, {2, "Cleo Fox"}, {3, "gone"}, {15, "N"}});
        people.CloseFiles();
        CLISAM();
    }
    void TearDown() override {
        _qorsalesperson_initialize("", "");
        _qorsalesperson_setoptions(0);
    }
    // The window's items and what the step does; the export's result.
    std::string pick(const char* folder, int options, std::function<void(CSalespersonDlg*)> step) {
        // The order matters. The step has to be queued before the export is called, because that
        // call does not return until the window is closed, and the queued step first gets to run
        // in the window's own event loop.
        _qorsalesperson_initialize(folder, "01");
        EXPECT_EQ(_qorsalesperson_setoptions(options), options);
        onModal<CSalespersonDlg>(std::move(step));
        return _qorsalesperson_showlist();
    }
    // Reads what the list displays, number and name together, and not the bare number that the
    // export returns.
    static std::vector<std::string> items(CSalespersonDlg* d) {
        std::vector<std::string> out;
        for (int i = 0; i < d->combo()->count(); ++i)
            out.push_back(d->combo()->itemDisplayText(i));
        return out;
    }
    TempFolder records_, texts_;
    ScriptedMessages messages_;
};

TEST_F(SalespersonTest, ChoicesPasswordsAndOptions) {
    struct Case {
        const char* name;
        int options;
        std::vector<std::string> items;
        int select; // -1 leaves the selection
        const char* typed;
        std::vector<std::string> messages;
        const char* result;
    };
    const std::vector<std::string> active = {"01 - Anna Lee", "02 - Bob Ray"};
    // Passwords are compared without regard to case but as a whole: sECRET opens Anna Lee, while
    // secrets is refused although it begins with the right letters. In the <All> case nothing is
    // selected by the step, so the result All shows that <All> is the starting choice.
    const Case cases[] = {
        {"password typed in other case", 0, active, 0, "sECRET", {}, "01"},
        {"nothing chosen, then no password needed", 0, active, -1, "", {"Please Select a Salesperson"}, "02"},
        {"wrong password", 0, active, 0, "secrets", {"Password is Incorrect"}, ""},
        {"<All> with the inactive",
         1,
         {"<All>", "01 - Anna Lee", "02 - Bob Ray", "03 - Cleo Fox"},
         -1,
         "",
         {},
         "All"},
        {"no password asked", 2, active, 0, "", {}, "01"},
    };
    for (const Case& c : cases) {
        messages_.clear();
        const std::string result = pick(records_.dir().c_str(), c.options, [&c, this](CSalespersonDlg* d) {
            EXPECT_EQ(items(d), c.items) << c.name;
            if (c.select >= 0)
                d->combo()->setCurrentIndex(c.select);
            // Only Anna Lee with options 0 needs a password. The field stays disabled with nothing
            // chosen, on <All>, and under option 2.
            EXPECT_EQ(d->passwordInput()->isEnabled(), c.select == 0 && c.options == 0) << c.name;
            d->passwordInput()->setText(c.typed);
            d->accept();
            // A refused accept must leave the window open. With nothing chosen the step goes on to
            // row 1, Bob Ray, who has no password, and so the case ends with 02.
            if (!c.messages.empty()) {
                EXPECT_TRUE(d->isVisible()) << c.name;
                if (c.messages[0] == "Please Select a Salesperson") {
                    d->combo()->setCurrentIndex(1);
                    d->accept();
                    return;
                }
            }
            // After a wrong password the window is still up and would keep the export waiting, so
            // it is cancelled, which gives the empty result.
            if (d->isVisible())
                d->reject();
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(messages_.texts(), c.messages) << c.name;
        if (!messages_.shown().empty()) {
            EXPECT_EQ(messages_.shown()[0].caption,
                      c.messages[0] == "Password is Incorrect" ? "Password" : "Salesperson");
        }
    }
    // Cancel leaves the result empty; without a folder nothing is shown.
    EXPECT_EQ(pick(records_.dir().c_str(), 0, [](CSalespersonDlg* d) { d->reject(); }), "");
    messages_.clear();
    // No step is queued here: with no folder there is no window, and a waiting step would report a
    // failure.
    _qorsalesperson_initialize("", "");
    EXPECT_STREQ(_qorsalesperson_showlist(), "");
    EXPECT_EQ(messages_.texts(), std::vector<std::string>{"qorsalesperson not initialized"});
}

TEST_F(SalespersonTest, TheOlderTextFileIsReadAndLeftAsItWas) {
    // The first line is the count, then each person takes a number line and a detail line of name,
    // product suffix, GL suffix, colour and password parted by tildes. Bob Ray has no tildes and
    // Cleo Fox has empty parts; both must load with the same defaults.
    const std::string text = "3\r\n01\r\nAnna Lee~P~G~255~Secret\r\n02\r\nBob Ray\r\n03\r\nCleo Fox~~~~\r\n";
    texts_.write("invsp.dat.01", text);
    // The plain file holds a different person, so the name loaded tells which of the two files was
    // read.
    texts_.write("invsp.dat", "1\n09\nOther client\n");
    INTISAM(12, 12, 4);
    CSalespersonList list;
    list.Load(texts_.dir(), "01", true);
    struct Row {
        std::string number, name, password;
        char product, gl;
        int colour;
    };
    const Row rows[] = {{"01", "Anna Lee", "Secret", 'P', 'G', 255},
                        {"02", "Bob Ray", "", 0, 0, kDefaultSalespersonColour},
                        {"03", "Cleo Fox", "", 0, 0, kDefaultSalespersonColour}};
    ASSERT_EQ(list.entries().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const SalespersonEntry& e = list.entries()[i];
        EXPECT_EQ(e.number, rows[i].number);
        EXPECT_EQ(e.name, rows[i].name);
        EXPECT_EQ(e.password, rows[i].password) << e.number;
        EXPECT_EQ(e.productSuffix, rows[i].product) << e.number;
        EXPECT_EQ(e.glSuffix, rows[i].gl) << e.number;
        EXPECT_EQ(e.colour, rows[i].colour) << e.number;
    }
    list.Clear();
    EXPECT_TRUE(list.entries().empty());
    // Without the client's file the plain one stands in.
    std::remove(texts_.file("invsp.dat.01").c_str());
    list.Load(texts_.dir(), "01", true);
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].name, "Other client");
    CLISAM();
    texts_.write("invsp.dat.01", text);
    // Through the window: Bob needs no password.
    EXPECT_EQ(pick(texts_.dir().c_str(), 0,
                   [](CSalespersonDlg* d) {
                       d->combo()->setCurrentIndex(1);
                       EXPECT_FALSE(d->passwordInput()->isEnabled());
                       d->accept();
                   }),
              "02");
    EXPECT_EQ(texts_.read("invsp.dat.01"), text) << "the file is byte-identical";

    // More than 99: the rest are named in the debug log.
    std::string many = "101\n";
    // Numbers are taken modulo 100, so person 100 is written as 0 and person 101 as 1. The people
    // are therefore told apart by name below.
    for (int n = 1; n <= 101; ++n)
        many += std::to_string(n % 100) + "\nPerson " + std::to_string(n) + "\n";
    texts_.write("invsp.dat.01", many);
    // The debug log is found through these session values: the folder comes from winBasePath and
    // the 01 at the end of its name from invClient.
    g_session.winBasePath = texts_.path().string();
    g_session.invClient = "01";
    list.Load(texts_.dir(), "01", true);
    EXPECT_EQ(list.entries().size(), 99u);
    const std::string log = texts_.read("qordebug.log.01");
    EXPECT_NE(log.find("Person 100"), std::string::npos) << log;
    EXPECT_NE(log.find("Person 101"), std::string::npos) << log;
    // Person 99 is the last one kept, so the log must not name that one.
    EXPECT_EQ(log.find("(Person 99)"), std::string::npos) << log;
    // The session is a global shared by the whole test program and must not keep pointing at this
    // test's folder.
    g_session = SessionEnvironment{};
}

} // namespace
