/*
 * Checks how PrinterDestinations builds its list of places to print to and translates between list
 * entries and slot numbers. fill reads the server's printers from a control file, or the PC's from
 * printer.info in the queue folder, and adds pseudo destinations such as e-mail and PDF according
 * to the session. select then takes an entry index, and destination, slot and selectedSlot follow
 * from it. The fixture gives each test its own data folder, a session without a queue and a search
 * path without programs.
 */
#include "datapath.h"
#include "printerdestinations.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A printer control file: 3 skipped bytes, then destinations and texts of slots 1-9, then of
// slots 10-18.
std::string controlFile(const std::vector<std::pair<std::string, std::string>>& slots) {
    // Three bytes that the reader skips, so the first destination starts right behind them.
    std::string out = "v1\n";
    for (int block = 0; block < 2; ++block) {
        for (int i = 0; i < 9; ++i) {
            // Slots count on across the blocks: block 1, i 1 gives index 10, the eleventh slot.
            // Slots beyond the given list become empty lines, so the file has its full 36 lines
            // whatever the test passes.
            size_t k = block * 9 + i;
            // Destinations end in a carriage return and a line feed, texts in a line feed alone,
            // so both line ends have to be handled.
            out += (k < slots.size() ? slots[k].first : "") + "\r\n";
        }
        for (int i = 0; i < 9; ++i) {
            size_t k = block * 9 + i;
            out += (k < slots.size() ? slots[k].second : "") + "\n";
        }
    }
    return out;
}

class PrinterDestinationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_session;
        savedPath_ = getenv("PATH") ? getenv("PATH") : "";
        // No desktop mail handler to be found: the mail program's name comes from the queue's agent.
        std::filesystem::create_directories(folder_.path() / "bin");
        setenv("PATH", folder_.file("bin").c_str(), 1);
        // Client 01 makes qorctl.01 in this folder the control file to read.
        MKN_SETUP(folder_.dir().c_str(), "01");
        g_session.remoteQueue.clear();
        g_session.sessionState = 0;
        g_session.ccVersion = 0;
    }
    void TearDown() override {
        g_session = saved_;
        // PATH belongs to the whole process, so it must be restored for the tests that run later.
        setenv("PATH", savedPath_.c_str(), 1);
    }

    // Resolves the listed indexes to their texts in list order; entries that are left out still
    // keep their place in entries.
    std::vector<std::string> listedTexts(const PrinterDestinations& t) const {
        std::vector<std::string> out;
        for (int e : t.listedEntries())
            out.push_back(t.entries[e].text);
        return out;
    }

    TempFolder folder_;
    SessionEnvironment saved_;
    std::string savedPath_;
    ScriptedMessages messages_;
};

TEST_F(PrinterDestinationsTest, TheControlFileGivesTheServerPrinters) {
    // Slots 3 to 6 must not be listed: a text of NOT USED, no destination, a reserved text and no
    // text at all.
    std::vector<std::pair<std::string, std::string>> slots = {
        {"lp0", "Office Laser"},
        {"lp1", "Cheques"},
        {"lp2", "NOT USED"},
        {"", "Empty destination"},
        {"lp4", "reserved 4"},
        {"lp5", ""},
        {"lp6", "Front Desk"},
        {},
        {},
        {"lp10", "Warehouse"},
        {"qorpcl6 laser2 duplex", "PDF Laser"},
    };
    folder_.write("qorctl.01", controlFile(slots));
    struct Case {
        const char* name;
        bool nine;
        bool pdfDocument;
        std::vector<std::string> texts;
        int count;
    };
    // Nine printers cut the list before Warehouse. For PDF documents just the qorpcl6 slot remains
    // of the printers, and <Local> goes as well.
    const Case cases[] = {
        {"eighteen slots",
         false,
         false,
         {"Office Laser", "Cheques", "Front Desk", "Warehouse", "PDF Laser", "<E-Mail>",
          "<E-Mail with Desktop Program>", "<Local>", "<PDF>"},
         18},
        {"nine printers",
         true,
         false,
         {"Office Laser", "Cheques", "Front Desk", "<E-Mail>", "<E-Mail with Desktop Program>", "<Local>",
          "<PDF>"},
         9},
        {"PDF documents",
         false,
         true,
         {"PDF Laser", "<E-Mail>", "<E-Mail with Desktop Program>", "<PDF>"},
         18},
    };
    for (const Case& c : cases) {
        PrinterDestinations t;
        t.ninePrinters = c.nine;
        t.pdfDocument = c.pdfDocument;
        EXPECT_EQ(t.fill("Unix", "PAY", 1), 1) << c.name;
        EXPECT_EQ(listedTexts(t), c.texts) << c.name;
        // Pseudo entries come after the slots, used or not: e-mail has index 19 with eighteen
        // slots and 10 with nine.
        EXPECT_EQ(t.pseudoIndex[PseudoEmail], c.count + 1) << c.name;
        EXPECT_EQ(t.moduleKey, "pay") << c.name;
        EXPECT_FALSE(t.windowsPrinters) << c.name;
    }
    PrinterDestinations pdf;
    pdf.pdfDocument = true;
    pdf.fill("Unix", "pay", 0);
    // Entries count from 1, so this is the eleventh slot; its destination is reduced from the
    // whole command to the printer's name.
    EXPECT_EQ(pdf.entries[11].destination, "laser2");
    EXPECT_TRUE(messages_.texts().empty());
}

TEST_F(PrinterDestinationsTest, PseudoDestinationsFollowTheSession) {
    folder_.write("qorctl.01", controlFile({{"lp0", "Office Laser"}}));
    std::filesystem::create_directories(folder_.path() / "queue");
    folder_.write("queue/client.info", "<EmailProgramName>Outlook</EmailProgramName>\n");
    struct Case {
        const char* name;
        bool queue;
        int state;
        double ccVersion;
        bool showScreen;
        bool toggle;
        std::vector<std::string> pseudo;
    };
    // Session state 2 drops <Local>, and without a queue the desktop mail entry too. The mail
    // program's name from client.info is used for version 1.08, while 1.07 gets the general text.
    const Case cases[] = {
        {"desktop",
         false,
         0,
         0,
         false,
         false,
         {"<E-Mail>", "<E-Mail with Desktop Program>", "<Local>", "<PDF>"}},
        {"desktop with the screen and the switch",
         false,
         0,
         0,
         true,
         true,
         {"<Screen>", "<E-Mail>", "<E-Mail with Desktop Program>", "<Local>", "<PDF>",
          "<Load Windows Printers>"}},
        {"remote desktop without a queue", false, 2, 0, false, false, {"<E-Mail>", "<PDF>"}},
        {"remote desktop with an old client",
         true,
         2,
         1.07,
         false,
         false,
         {"<E-Mail>", "<E-Mail with Desktop Program>", "<PDF>"}},
        {"queue with a 1.08 client",
         true,
         0,
         1.08,
         false,
         false,
         {"<E-Mail>", "<E-Mail via Outlook>", "<Local>", "<PDF>"}},
    };
    for (const Case& c : cases) {
        g_session.remoteQueue = c.queue ? folder_.file("queue") : "";
        g_session.sessionState = c.state;
        g_session.ccVersion = c.ccVersion;
        PrinterDestinations t;
        t.hideScreen = !c.showScreen;
        t.toggle = c.toggle;
        t.fill("Unix", "pay", 0);
        std::vector<std::string> texts = listedTexts(t);
        // The first text is the one server printer, Office Laser; what remains are the pseudo
        // destinations.
        texts.erase(texts.begin());
        EXPECT_EQ(texts, c.pseudo) << c.name;
    }
}

TEST_F(PrinterDestinationsTest, SlotsAndCodes) {
    folder_.write("qorctl.01", controlFile({{"lp0", "Office Laser"}, {"lp1", "Cheques"}}));
    PrinterDestinations t;
    t.hideScreen = false;
    t.toggle = true;
    t.fill("Unix", "pay", 0);
    struct Case {
        int slot;
        const char* destination;
        int code;
    };
    // Positive slots are printers, negative ones pseudo destinations. Slot -1 is special: by
    // default it leads to <PDF>, so it comes back as code -5.
    const Case cases[] = {
        {2, "lp1", 2},       {-1, "<PDF>", -5}, {-2, "<E-Mail>", -2},    {-3, "<LOCALEMAIL>", -3},
        {-4, "<Local>", -4}, {-5, "<PDF>", -5}, {-6, "<SYSTOGGLE>", -6},
    };
    for (const Case& c : cases) {
        // entryForSlot turns the slot into an entry index, which is what select expects.
        t.select(t.entryForSlot(c.slot));
        EXPECT_EQ(t.destination, c.destination) << "slot " << c.slot;
        EXPECT_EQ(t.selectedSlot(1), c.code) << "slot " << c.slot;
        EXPECT_EQ(t.selectedSlot(0), t.slot) << "slot " << c.slot;
    }
    // With false as second argument, slot -1 keeps its own meaning, the screen.
    t.select(t.entryForSlot(-1, false));
    EXPECT_EQ(t.destination, "<Screen>");
    EXPECT_EQ(t.selectedSlot(1), -1);
    t.select(t.entryForSlot(-2));
    EXPECT_TRUE(t.emailSelected);
    EXPECT_EQ(t.isPseudoDestination(t.pseudoIndex[PseudoLocal]), 1);
    EXPECT_EQ(t.isPseudoDestination(2), 0);
    // -1 stands for no pseudo destination here, since entry 2 is an ordinary printer.
    EXPECT_EQ(t.pseudoDestinationIndex(2), -1);
    // An index of -1 selects nothing, and the code is then -1 as well.
    t.select(-1);
    EXPECT_EQ(t.selectedSlot(1), -1);
}

TEST_F(PrinterDestinationsTest, MissingControlFilesLeaveThePseudoDestinations) {
    PrinterDestinations t;
    t.fill("Unix", "gl", 0);
    // Neither qorctl.01 nor the common qor.ctl exists, and the message names the common one.
    EXPECT_EQ(messages_.texts(),
              std::vector<std::string>{"The list of printers could not be read from " + folder_.dir() +
                                       "qor.ctl (it does not exist), so only this "
                                       "computer's own destinations are offered"});
    EXPECT_EQ(listedTexts(t),
              (std::vector<std::string>{"<E-Mail>", "<E-Mail with Desktop Program>", "<Local>", "<PDF>"}));

    // The common file stands in for the client's own.
    messages_.clear();
    folder_.write("qor.ctl", controlFile({{"lp9", "Shared Laser"}}));
    // Filling the same object again replaces the old list, so Shared Laser comes first.
    t.fill("Unix", "gl", 0);
    EXPECT_TRUE(messages_.texts().empty());
    EXPECT_EQ(listedTexts(t).front(), "Shared Laser");
}

TEST_F(PrinterDestinationsTest, ThePrintersOfTheUsersPc) {
    std::filesystem::create_directories(folder_.path() / "queue");
    // Both kinds of line end, an empty line and a last line without an end: three names must come
    // out, without stray carriage returns.
    folder_.write("queue/printer.info", "HP LaserJet\r\nBrother\n\nZebra");
    g_session.remoteQueue = folder_.file("queue");
    PrinterDestinations t;
    t.toggle = true;
    EXPECT_EQ(t.fill("Win", "pay", 3), 0);
    EXPECT_TRUE(t.windowsPrinters);
    // The PC's own list has no e-mail or PDF entries, just the printers and the switch back.
    EXPECT_EQ(listedTexts(t),
              (std::vector<std::string>{"HP LaserJet", "Brother", "Zebra", "<Load Linux Printers>"}));
    EXPECT_EQ(t.entries[2].destination, "Brother");
    // The pseudo entries follow the three printers read, hence 3 + 1 = 4.
    EXPECT_EQ(t.pseudoIndex[PseudoToggle], 4);
}

TEST_F(PrinterDestinationsTest, TheModuleKeys) {
    // A number outside 1 to 5, such as 9, falls back to inv.
    const std::pair<int, const char*> cases[] = {{1, "gl"},  {2, "ar"},  {3, "ap"},
                                                 {4, "inv"}, {5, "pay"}, {9, "inv"}};
    for (auto [module, key] : cases)
        EXPECT_STREQ(printer_moduleKey(module), key) << module;
}

TEST(PrinterDestinationsDeathTest, NoDataFolderOrClientEndsTheProgram) {
    // This style starts the test program anew for the child process; the exit and the emptied
    // settings stay in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MKN_SETUP("", "");
            PrinterDestinations t;
            t.readPrinterFile();
        },
        ::testing::ExitedWithCode(1), "MKN_SETUP not run.. cannot continue");
}

} // namespace
