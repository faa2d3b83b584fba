// The automatic close-out list and the AP deferred items.

#include "apdeferred.h"
#include "autoclose.h"
#include "closeoutstate.h"
#include "isam.h"
#include "scriptedmessages.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The session and the close-out list are globals that outlive a test, so each test starts with an
// empty list and a session pointed at its own temporary folder, and the old session is put back
// afterwards.
class AutoCloseTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        g_session.userTempFolder = folder.file("tmpdata.clerk");
        g_session.userId = 7;
        fs::create_directories(folder.path() / "qorClose");
        g_autoCloseList.clear();
    }
    void TearDown() override {
        g_session = saved;
        g_autoCloseList.clear();
    }
    // Builds one client's block with the fields in the order a save writes them. The tests use it
    // as input and as expected output, and compare whole files exactly, so a change to the saved
    // layout has to be made here too.
    static std::string block(const std::string& client, char enabled, const std::string& note = "",
                             const std::string& email = "") {
        return "<client>\nclient=" + client + "\nenabled=" + std::string(1, enabled) + "\ncomment=" + note +
               "\nemail=" + email + "\n</client>\n";
    }
    SessionEnvironment saved;
    TempFolder folder;
};

TEST_F(AutoCloseTest, ReadsBlocksAndKeepsTheServersLinesOnASave) {
    const std::string outside = "# server settings\nnight=02:00\n";
    // Client 01 comes twice; 02 has no enabled line, an unknown field and a second '=' in its
    // comment. Plain lines stand both before and after the blocks.
    folder.write("qorClose/qorClose.config",
                 outside + block("01", 'Y', "by clerk: monthly", "a@example.com") +
                     "<client>\nclient=02\nunknown=1\ncomment=a=b\n</client>\n" + block("01", 'T', "again") +
                     "trailer line\n");
    ASSERT_TRUE(autoclose_read(""));
    ASSERT_EQ(g_autoCloseList.size(), 2u);
    const AutoCloseEntry* one = autoclose_find("01");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->enabled, 'T'); // the repeated client replaced its entry
    EXPECT_EQ(one->note, "again");
    EXPECT_EQ(one->email, "");
    const AutoCloseEntry* two = autoclose_find("02");
    ASSERT_NE(two, nullptr);
    // An entry without an enabled line counts as not enabled.
    EXPECT_EQ(two->enabled, 'N');
    // The value stops at the second '=', so "a=b" is read as "a".
    EXPECT_EQ(two->note, "a");
    // Clients are compared as text: "2" does not match "02".
    EXPECT_EQ(autoclose_find("2"), nullptr);

    ASSERT_TRUE(autoclose_set("03", 'Y', "clerk: new", ""));
    ASSERT_TRUE(autoclose_setEmail("03", "b@example.com"));
    EXPECT_FALSE(autoclose_setEmail("04", "c@example.com"));
    // A note with '=' would be cut short when read back, and one with a line break would not fit
    // its single line, so both are refused and no entry is added.
    EXPECT_FALSE(autoclose_set("05", 'Y', "a=b", ""));
    EXPECT_FALSE(autoclose_set("05", 'Y', "two\nlines", ""));
    EXPECT_EQ(autoclose_find("05"), nullptr);
    ASSERT_TRUE(autoclose_write(""));
    // Lines outside the blocks are kept in their order but gathered ahead of them, so the trailer
    // moves up. The blocks follow in list order, 01 staying first although its repeat came after
    // 02, and the unknown field is dropped.
    EXPECT_EQ(folder.read("qorClose/qorClose.config"),
              outside + "trailer line\n" + block("01", 'T', "again") + block("02", 'N', "a") +
                  block("03", 'Y', "clerk: new", "b@example.com"));
    // The copy it was made from lies in the user's temporary folder.
    EXPECT_EQ(fs::status(folder.file("tmpdata.clerk/qortmpcfg.7")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AutoCloseTest, AtMostFiveHundredEntries) {
    std::string text;
    for (int n = 1; n <= 501; ++n)
        text += block(std::to_string(n), 'Y');
    // This block comes when the list is already full, but it updates the entry client 7 has and
    // needs no new place.
    text += block("7", 'N', "repeated");
    folder.write("list.config", text);
    ASSERT_TRUE(autoclose_read(folder.file("list.config")));
    EXPECT_EQ(g_autoCloseList.size(), 500u);
    // Clients 1 to 500 fill the list, so the 501st is left out while the read still succeeds.
    EXPECT_EQ(autoclose_find("501"), nullptr);
    ASSERT_NE(autoclose_find("7"), nullptr);
    EXPECT_EQ(autoclose_find("7")->note, "repeated");
}

TEST_F(AutoCloseTest, AMissingFileReadsEmptyAndASaveWritesTheBlocks) {
    // The false result only reports the missing file; the empty list can still be filled and
    // saved, which creates the file.
    EXPECT_FALSE(autoclose_read(""));
    EXPECT_TRUE(g_autoCloseList.empty());
    ASSERT_TRUE(autoclose_set("09", 'Y', "first", ""));
    ASSERT_TRUE(autoclose_write(""));
    EXPECT_EQ(folder.read("qorClose/qorClose.config"), block("09", 'Y', "first"));
}

TEST_F(AutoCloseTest, AFailedSaveLeavesTheFileAsItWas) {
    ScriptedMessages messages;
    folder.write("qorClose/qorClose.config", block("01", 'Y'));
    ASSERT_TRUE(autoclose_read(""));
    autoclose_set("02", 'Y', "", "");
    // The temporary folder cannot be made: nothing is saved.
    folder.write("blocker", "a file where a folder should be");
    g_session.userTempFolder = folder.file("blocker/tmp");
    EXPECT_FALSE(autoclose_write(""));
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0],
              "Could not write temporary configuration file, changes were NOT saved.\n\nContact QOR");
    // Client 02 was added to the list in memory only, so the file still holds just the block of
    // 01.
    EXPECT_EQ(folder.read("qorClose/qorClose.config"), block("01", 'Y'));
}

// AP deferred files of the AP folder with records dated by their keys (year first).
class ApDeferredTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_closeout = CloseoutState{};
        g_closeout.folder[MODULE_AP] = folder.path().string();
        g_closeout.client[MODULE_AP] = "01";
        g_closeout.glPeriod.calendarYear = 2026;
        g_closeout.glPeriod.calendarMonth = 2;
        // The ISAM layer must be started before make() creates files, and TearDown closes the
        // deferred files before it shuts that layer down.
        INTISAM(20, 60, 4);
    }
    void TearDown() override {
        apdeferred_close();
        CLISAM();
        g_closeout = CloseoutState{};
    }
    // Creates a data file and its date index for client 01, with one blank record per date; no
    // dates give an empty pair. Both are closed at the end so that the code under test opens them
    // itself.
    void make(const char* data, const char* index, int length, const std::vector<std::string>& dates) {
        ASSERT_EQ(CREDAT(90, folder.file(std::string(data) + ".01").c_str(), length, 0, ISAM_SHARED), 0);
        ASSERT_EQ(CREIDX(91, folder.file(std::string(index) + ".01").c_str(), 10, 0, 1, 0, 0, ISAM_SHARED), 0);
        for (const std::string& d : dates) {
            std::string record(static_cast<size_t>(length), ' ');
            long address = NEWREC(90);
            WRTREC(90, address, record.data());
            // The six characters of the date and four zeros fill the index's key length of 10.
            std::string key = d + "0000";
            ADDKEY(91, key.data(), address, 0);
        }
        CLSFIL(91, 0);
        CLSFIL(90, 0);
    }
    TempFolder folder;
};

TEST_F(ApDeferredTest, ItemsUpToThePeriodAreCountedAndWarnedOf) {
    // C6 is the year 2026 and 02 the period's month. Day 99 sorts after every real day, so C60228
    // falls within the bound and C60301 beyond it.
    EXPECT_STREQ(apdeferred_bound(), "C60299");
    struct Case {
        const char* name;
        std::vector<std::string> payments, invoices;
        const char* warning; // null: no question
    };
    // In the second case C60215 is counted and C60301 is not, which gives "1 Deferred Payment"
    // with "is". In the third, C51231 of the year before counts as well, so two payments and one
    // invoice are named with "are".
    const Case cases[] = {
        {"none due", {"C60301"}, {"C60415"}, nullptr},
        {"one payment", {"C60215", "C60301"}, {}, "Warning\n\n1 Deferred Payment \n\nis outstanding\n\nIgnore and Continue Closing ?"},
        {"payments and an invoice",
         {"C51231", "C60228"},
         {"C60101"},
         "Warning\n\n2 Deferred Payments and\n1 Deferred Invoice\n\nare outstanding\n\nIgnore and Continue Closing ?"},
        {"invoices only", {}, {"C60201", "C60202"}, "Warning\n\n2 Deferred Invoices\n\nare outstanding\n\nIgnore and Continue Closing ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The files of the case before are removed first, as make() creates them anew under the
        // same names.
        for (const char* f : {"apdeferpay.01", "apdeferpay_date.01", "apdeferinv.01", "apdeferinv_date.01"})
            std::remove(folder.file(f).c_str());
        make("apdeferpay", "apdeferpay_date", kApDeferPayLength, c.payments);
        make("apdeferinv", "apdeferinv_date", kApDeferInvLength, c.invoices);
        // Each case runs with both answers over the same files: Yes lets the close go on with 1,
        // No stops it with 0.
        for (int answer : {AnswerYes, AnswerNo}) {
            ScriptedMessages messages;
            messages.answer(answer);
            int result = apdeferred_checkOutstanding();
            if (!c.warning) {
                // With nothing due the result is 1 whichever answer is waiting, because no
                // question is shown.
                EXPECT_EQ(result, 1);
                EXPECT_TRUE(messages.texts().empty());
                continue;
            }
            ASSERT_EQ(messages.texts().size(), 1u);
            EXPECT_EQ(messages.texts()[0], c.warning);
            EXPECT_EQ(messages.shown()[0].buttons, MsgYesNo);
            EXPECT_EQ(result, answer == AnswerYes ? 1 : 0);
        }
    }
    // A module that never deferred anything has no files: nothing to warn of.
    for (const char* f : {"apdeferpay.01", "apdeferpay_date.01", "apdeferinv.01", "apdeferinv_date.01"})
        std::remove(folder.file(f).c_str());
    ScriptedMessages messages;
    EXPECT_EQ(apdeferred_checkOutstanding(), 1);
}

TEST_F(ApDeferredTest, WrongRecordLengthsEndTheProgram) {
    // One byte less than the expected 106; the message gives the file's length first, then the
    // expected one.
    make("apdeferpay", "apdeferpay_date", 105, {});
    // The open runs in a child process, so its exit does not end the test run. The pattern is a
    // regular expression, hence the escaped brackets.
    EXPECT_EXIT(apdeferred_open(), ::testing::ExitedWithCode(1),
                "AP Deferred Payment record Size is Incorrect \\(105\\)\\(106\\)- Call QOR");
    // With the short payment pair gone, only the invoice length, one byte too long, can end the
    // second open.
    std::remove(folder.file("apdeferpay.01").c_str());
    std::remove(folder.file("apdeferpay_date.01").c_str());
    make("apdeferinv", "apdeferinv_date", 76, {});
    EXPECT_EXIT(apdeferred_open(), ::testing::ExitedWithCode(1),
                "AP Deferred Invoice record Size is Incorrect \\(76\\)\\(75\\)\n\nCall Tessaly Data");
}

} // namespace
