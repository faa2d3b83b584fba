#include "paymicr.h"

#include "datapath.h"
#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

class MicrFile : public ::testing::Test {
protected:
    void SetUp() override { MKN_SETUP(folder.dir().c_str(), "01"); }
    TempFolder folder;
};

const char* const kFull = "NORTHWIND TRADING LTD|NORTHWIND PAYROLL\n400 KING ST W\nSUITE 200\n416-555-0100\n"
                          "416-555-0199\nDOMINION BANK\nKING AND BAY BRANCH\n100 KING ST W\nTORONTO ON\n"
                          "M5X 1A9\n12345-001\n1234567\nY\nN\n\n\n\n";

} // namespace

TEST_F(MicrFile, ReadsEveryLineIntoItsSlot) {
    folder.write("paymicr.01", kFull);
    ASSERT_EQ(paymicr_read(), 1);
    const MicrSettings& m = g_micrSettings;
    EXPECT_STREQ(m.faceLine[1], "NORTHWIND TRADING LTD");
    EXPECT_STREQ(m.faceLine[2], "NORTHWIND PAYROLL");
    EXPECT_STREQ(m.faceLine[3], "400 KING ST W");
    EXPECT_STREQ(m.faceLine[4], "SUITE 200");
    EXPECT_STREQ(m.faceLine[5], "416-555-0100");
    EXPECT_STREQ(m.faceLine[6], "416-555-0199");
    EXPECT_STREQ(m.bankLine[1], "DOMINION BANK");
    EXPECT_STREQ(m.bankLine[2], "KING AND BAY BRANCH");
    EXPECT_STREQ(m.bankLine[3], "100 KING ST W");
    EXPECT_STREQ(m.bankLine[4], "TORONTO ON");
    EXPECT_STREQ(m.bankLine[5], "M5X 1A9");
    EXPECT_STREQ(m.transit, "12345-001");
    EXPECT_STREQ(m.onUs, "1234567");
    EXPECT_EQ(m.printBorders, 1);
    EXPECT_EQ(m.twoSignatureLines, 0);
}

TEST_F(MicrFile, OddFiles) {
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        int result;
        const char* face1;
        const char* face2;
        const char* face3;
        const char* bank1;
        const char* onUs;
        int borders;
    };
    const std::string longName(100, 'N');
    const std::string longBank(40, 'B');
    const std::string longOnUs(30, '9');
    const std::string overLong = longName + "|SECOND\nADDR\n\n\n\n" + longBank + "\n\n\n\n\n123456789012345\n" +
                                 longOnUs + "\nYES\nY\n";
    const Case cases[] = {
        {"missing", nullptr, 0, "", "", "", "", "", 0},
        {"empty first line", "\nADDRESS\n\n\n\nBANK\n\n\n\n\n1-2\n99\nY\nY\n", 0, "", "", "", "", "", 0},
        {"empty file", "", 0, "", "", "", "", "", 0},
        {"without a bar", "ACME\nADDRESS\nADDRESS 2\nPHONE\nFAX\nBANK\n", 1, "ACME", "", "ADDRESS", "BANK", "", 0},
        {"carriage returns and blanks", "ACME  |  SECOND  \r\nADDRESS   \r\n\r\n\r\n\r\nBANK \r\n\r\n\r\n\r\n\r\n"
                                        "1-2\r\n 12 34  \r\nY\r\nN\r\n",
         1, "ACME", "  SECOND", "ADDRESS", "BANK", " 12 34", 1},
        {"a second bar stays in name 2", "A|B|C\n", 1, "A", "B|C", "", "", "", 0},
        {"over-long lines are cut to their slots", overLong.c_str(), 1, "", "SECOND", "ADDR", "", "", 1},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder.file("paymicr.01"));
        if (c.file)
            folder.write("paymicr.01", c.file);
        EXPECT_EQ(paymicr_read(), c.result) << c.name;
        const MicrSettings& m = g_micrSettings;
        if (std::string(c.name).starts_with("over-long")) {
            EXPECT_EQ(std::string(m.faceLine[1]), longName.substr(0, 80)) << c.name;
            EXPECT_EQ(std::string(m.bankLine[1]), longBank.substr(0, 25)) << c.name;
            EXPECT_STREQ(m.transit, "1234567890") << c.name;
            EXPECT_EQ(std::string(m.onUs), longOnUs.substr(0, 25)) << c.name;
        } else {
            EXPECT_STREQ(m.faceLine[1], c.face1) << c.name;
            EXPECT_STREQ(m.bankLine[1], c.bank1) << c.name;
            EXPECT_STREQ(m.onUs, c.onUs) << c.name;
        }
        EXPECT_STREQ(m.faceLine[2], c.face2) << c.name;
        EXPECT_STREQ(m.faceLine[3], c.face3) << c.name;
        EXPECT_EQ(m.printBorders, c.borders) << c.name;
    }
}

TEST_F(MicrFile, WritesTheFileWholeAndReadsItBack) {
    folder.write("paymicr.01", kFull);
    ASSERT_EQ(paymicr_read(), 1);
    ASSERT_TRUE(paymicr_write());
    EXPECT_EQ(folder.read("paymicr.01"), kFull);

    g_micrSettings.faceLine[2][0] = '\0';
    g_micrSettings.twoSignatureLines = 1;
    ASSERT_TRUE(paymicr_write());
    const std::string text = folder.read("paymicr.01");
    EXPECT_TRUE(text.starts_with("NORTHWIND TRADING LTD\n400 KING ST W\n")) << "no bar without a name 2";
    EXPECT_TRUE(text.ends_with("Y\nY\n\n\n\n"));

    mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(folder.file("paymicr.01").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1) << "no work file left behind";

    // A folder that cannot take the file leaves nothing half-written.
    MKN_SETUP(folder.file("missing").c_str(), "01");
    EXPECT_FALSE(paymicr_write());
}
