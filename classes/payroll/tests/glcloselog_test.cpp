/*
 * Checks which date the close-out log gives back for a client, module and kind, and how opening it
 * reports an absent or wrongly sized log. The fixture starts c-tree before a test and afterwards
 * closes the log first and the kit second. Lookup cases append entries oldest first and read back
 * one date. The death test stands outside the fixture and starts and ends the kit itself.
 */
#include "datetext.h"
#include "glcloselog.h"
#include "isam.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class GlCloseLogTest : public ::testing::Test {
protected:
    void SetUp() override { INTISAM(20, 20, 4); }
    void TearDown() override {
        glcloselog_close();
        CLISAM();
    }
    // A close-out entry; the close dates run up with n so the newest is added last.
    static GlCloseLogEntry entry(int n, const std::string& client, char module = '5', char type = 'Y') {
        GlCloseLogEntry e;
        e.module = module;
        e.type = type;
        char close[8];
        std::snprintf(close, sizeof close, "12%02dB%d", 1 + n % 28, n / 28);
        e.closeDate = close;
        // n = 1 gives 201202, year first. The lookup is expected to hand it back month first, as
        // 120220.
        char system[8];
        std::snprintf(system, sizeof system, "2%d12%02d", n / 28, 1 + n % 28);
        e.systemDate = system;
        e.systemTime = "09:30";
        e.userName = "clerk";
        e.client = client;
        return e;
    }
    TempFolder folder;
};

TEST_F(GlCloseLogTest, LastYearEndOfTheClient) {
    ASSERT_EQ(glcloselog_openOrCreate(folder.path().c_str(), "07"), 1);
    struct Case {
        const char* name;
        std::vector<GlCloseLogEntry> entries;
        const char* found;
    };
    const Case cases[] = {
        {"empty log", {}, ""},
        {"the newest entry of the client", {entry(1, "01"), entry(2, "01")}, "120320"},
        {"another client's newer entry is skipped", {entry(1, "01"), entry(2, "02")}, "120220"},
        {"an empty client counts for every client", {entry(1, "02"), entry(2, "")}, "120320"},
        {"other modules and kinds are not looked at",
         {entry(1, "01"), entry(2, "01", '1'), entry(3, "01", '5', 'M')},
         "120220"},
        {"found as the fourteenth entry",
         [] {
             std::vector<GlCloseLogEntry> v{entry(1, "01")};
             // Thirteen newer entries of client 02 leave entry 1 fourteenth from the end, the last
             // place still looked at.
             for (int n = 2; n <= 14; ++n)
                 v.push_back(entry(n, "02"));
             return v;
         }(),
         "120220"},
        {"after fourteen entries of other clients nothing is found",
         [] {
             std::vector<GlCloseLogEntry> v{entry(1, "01")};
             // One more newer entry puts entry 1 fifteenth, out of reach, so an empty string comes
             // back although client 01 has an entry.
             for (int n = 2; n <= 15; ++n)
                 v.push_back(entry(n, "02"));
             return v;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log must be closed before its data file and index are removed, and without the
        // removal a case would see the entries of the case before it.
        glcloselog_close();
        std::remove(folder.file("glcloselog.07").c_str());
        std::remove(folder.file("glcloselog_modDate.07").c_str());
        ASSERT_EQ(glcloselog_openOrCreate(folder.path().c_str(), "07"), 1);
        for (const GlCloseLogEntry& e : c.entries)
            ASSERT_TRUE(glcloselog_append(e));
        EXPECT_STREQ(glcloselog_lastClose('Y', 5, "01"), c.found);
    }
}

TEST_F(GlCloseLogTest, TheDateReadsAsADate) {
    ASSERT_EQ(glcloselog_openOrCreate(folder.path().c_str(), "07"), 1);
    GlCloseLogEntry e = entry(1, "01");
    e.systemDate = "251130";
    ASSERT_TRUE(glcloselog_append(e));
    std::string found = glcloselog_lastClose('Y', 5, "01");
    EXPECT_EQ(found, "113025");
    char shown[16];
    ASSERT_TRUE(date_toDisplay(found.c_str(), shown, sizeof shown));
    EXPECT_STREQ(shown, "30-Nov-25");
    // 25 and C5 are the same year, 2025: November 30 to December 30 is 30 days.
    EXPECT_EQ(date_daysBetween(found.c_str(), "1230C5"), 30);
}

TEST_F(GlCloseLogTest, OpenForALookupTellsWhatIsWrong) {
    std::string problem;
    // An absent log gives 0 and no text, a wrong one -1 with a text, an opened one 1.
    EXPECT_EQ(glcloselog_openIfPresent(folder.path().c_str(), "07", &problem), 0);
    EXPECT_TRUE(problem.empty());

    ASSERT_EQ(CREDAT(12, folder.file("glcloselog.08").c_str(), 66, 0, 3), 0);
    // Closed again so that the open under test can use numbers 12 and 13 itself.
    CLSFIL(12, 3);
    ASSERT_EQ(CREIDX(13, folder.file("glcloselog_modDate.08").c_str(), 12, 0, 1, 0, 0, 3), 0);
    CLSFIL(13, 3);
    EXPECT_EQ(glcloselog_openIfPresent(folder.path().c_str(), "08", &problem), -1);
    EXPECT_EQ(problem, "GL CloseOut Log Size is Incorrect (66)(67)\n\nCall Tessaly Data");
    // Nothing is left open: the kit numbers take the right log next.
    ASSERT_EQ(glcloselog_openOrCreate(folder.path().c_str(), "07"), 1);
    glcloselog_close();
    EXPECT_EQ(glcloselog_openIfPresent(folder.path().c_str(), "07", &problem), 1);
}

TEST(GlCloseLogDeath, WrongRecordLengthEndsTheCloseOuts) {
    TempFolder folder;
    INTISAM(20, 20, 4);
    ASSERT_EQ(CREDAT(12, folder.file("glcloselog.09").c_str(), 66, 0, 3), 0);
    CLSFIL(12, 3);
    ASSERT_EQ(CREIDX(13, folder.file("glcloselog_modDate.09").c_str(), 12, 0, 1, 0, 0, 3), 0);
    CLSFIL(13, 3);
    // The exit takes place in a child process, so this one goes on to CLISAM. The brackets are
    // escaped because the text is a regular expression.
    EXPECT_EXIT(glcloselog_open(folder.path().c_str(), "09"), ::testing::ExitedWithCode(1),
                "GL CloseOut Log Size is Incorrect \\(66\\)\\(67\\)");
    CLISAM();
}

} // namespace
