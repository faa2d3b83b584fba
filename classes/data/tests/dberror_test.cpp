/*
 * Checks the two ways a data error is made known: an entry of nine lines appended to qordebug.log,
 * and a message after which the process ends. The log tests point the session at a temporary
 * folder and read the entries back as lines; the error number in an entry is the kit's own, so the
 * kit has to fail beforehand. The fatal test runs in a child process, so what its message handler
 * was given comes back through a file.
 */
#include "dberror.h"
#include "isam.h"
#include "msgseam.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is one global for the whole program, so it is copied before the changes and
        // put back in TearDown.
        saved = g_session;
        g_session.winBasePath = folder.path().string();
        g_session.user = "jdoe";
        g_session.windowsUser = "JDoe";
        g_session.computerName = "FRONTDESK";
    }
    void TearDown() override {
        g_session = saved;
        CLISAM();
    }
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream in(folder.read("qordebug.log"));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    SessionEnvironment saved;
    TempFolder folder;
};

TEST_F(DebugLogTest, EntryHasTheNineLines) {
    INTISAM(8, 8, 4);
    OPNFIL(1, folder.file("missing.01").c_str(), 3); // leaves the kit's error number 12
    debuglog_writeError("Employee Pay Key-00042", "00041", "00042", 2946, "00042SMITH", 1);
    std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], std::string(40, '-'));
    // Only the shape of the date can be matched, as the time differs from run to run; a day below
    // ten may be padded with a space.
    EXPECT_TRUE(std::regex_match(
        lines[1], std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} "
                             "UnixUser:jdoe WinUser:JDoe Computer:FRONTDESK "
                             "HasCustomHandler:Yes")))
        << lines[1];
    EXPECT_EQ(lines[2], "Error   : 12 (Could not open file)");
    EXPECT_EQ(lines[3], "Desc    : Employee Pay Key-00042");
    EXPECT_EQ(lines[4], "Orig Key: *00041*");
    EXPECT_EQ(lines[5], "New  Key: *00042*");
    EXPECT_EQ(lines[6], "DRN     : 2946");
    EXPECT_EQ(lines[7], "Buffer  : *00042SMITH*");
    EXPECT_EQ(lines[8], std::string(40, '-'));

    debuglog_writeError("second", "", "", 0, "", 0);
    EXPECT_EQ(logLines().size(), 18u) << "entries are appended";
}

TEST_F(DebugLogTest, ErrorNumberWithoutAnInstanceAndPrivateImages) {
    // With the kit closed there is no error number to ask for, and the entry falls back to -1.
    CLISAM();
    struct Case {
        const char* description;
        const char* buffer;
    };
    // The file named in the description decides whether the buffer may be shown. The first three
    // are masked, given as a Unix path, a Windows path or a bare name; payytd lets IMAGE through.
    const Case cases[] = {
        {"/data/paymast.01", "Buffer  : *(masked)*"},
        {"C:\\QOR\\qorsecurity", "Buffer  : *(masked)*"},
        {"paydepos", "Buffer  : *(masked)*"},
        {"/data/payytd.01", "Buffer  : *IMAGE*"},
    };
    for (const Case& c : cases) {
        // Entries are appended, so without this the second case would read 18 lines and fail the
        // count.
        std::filesystem::remove(folder.file("qordebug.log"));
        debuglog_writeError(c.description, "", "", 16, "IMAGE", 0);
        std::vector<std::string> lines = logLines();
        ASSERT_EQ(lines.size(), 9u) << c.description;
        EXPECT_EQ(lines[2], "Error   : -1 (Unknown)") << c.description;
        EXPECT_EQ(lines[7], c.buffer) << c.description;
    }
}

TEST_F(DebugLogTest, NoBasePathNoLog) {
    // An empty base path must stop the write, since joining it to the file name would give
    // /qordebug.log at the root.
    g_session.winBasePath.clear();
    debuglog_writeError("x", "", "", 0, "", 0);
    EXPECT_FALSE(std::filesystem::exists("/qordebug.log"));
    g_session.winBasePath = folder.file("no-such-folder");
    debuglog_writeError("x", "", "", 0, "", 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("no-such-folder")));
}

TEST(DbErrorText, Kinds) {
    struct Case {
        int kind;
        const char* text;
    };
    const Case cases[] = {{1, "Setup Failed"},
                          {2, "Could not open file"},
                          {3, "Could not Add Record"},
                          {4, "Could not Add Key"},
                          {5, "Could not Delete Key"},
                          {6, "Could not Delete Record"},
                          {7, "Could not Write Record"},
                          {8, "Could not Read Record"},
                          {12, "Could not open file"},
                          {17, "Could not create file"},
                          {0, "Unknown"},
                          {-1, "Unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(db_errorText(c.kind), c.text) << c.kind;
}

TEST(DbFatalError, ShowsTheFailureAndEndsWithExitCode1) {
    TempFolder folder;
    std::string shown = folder.file("shown.txt");
    EXPECT_EXIT(
        {
            msg_setHandler([&](const std::string& text, const std::string& caption, int buttons) {
                FILE* f = std::fopen(shown.c_str(), "wb");
                std::fprintf(f, "%s|%s|%d", text.c_str(), caption.c_str(), buttons);
                std::fclose(f);
                return static_cast<int>(AnswerOk);
            });
            INTISAM(8, 8, 4);
            OPNFIL(1, "/no/such/paymast.01", 3);
            db_fatalError("/no/such/paymast.01", 2);
        },
        ::testing::ExitedWithCode(1), "");
    // The kind 2 passed in picks the words, while the 12 is what the failed OPNFIL left in the
    // kit. The bars then part the text from an empty caption and a button value of 0.
    EXPECT_EQ(folder.read("shown.txt"),
              "Error : Could not open file\r\n\nError Code : 12\r\nError File : /no/such/paymast.01\r\n||0");
}

} // namespace
