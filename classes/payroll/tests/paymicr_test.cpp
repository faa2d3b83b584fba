/*
 * Runs paymicr_read over a table of odd settings files and compares the global g_micrSettings it
 * fills. Each case replaces paymicr.01 in a temporary folder, reads it, then checks the result and
 * the fields. The cases share that global, so a value left by an earlier read would show up in a
 * later one.
 */
#include "paymicr.h"

#include "datapath.h"
#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

class MicrFile : public ::testing::Test {
protected:
    // paymicr_read takes no path, so the folder and client set here decide which file it opens.
    void SetUp() override { MKN_SETUP(folder.dir().c_str(), "01"); }
    TempFolder folder;
};

} // namespace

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
    // Trailing blanks go but leading ones stay, as in "  SECOND". An empty first line gives 0 and
    // empty fields, even with a bank further down. The bar case expects an empty bank right after
    // a case that read BANK, so each read must clear the old values.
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
        // The name has 100 characters before its bar, yet SECOND is still found: the split comes
        // before the cut to 80. The empty strings in this row are not compared.
        if (std::string(c.name).starts_with("over-long")) {
            EXPECT_EQ(std::string(m.company[1]), longName.substr(0, 80)) << c.name;
            EXPECT_EQ(std::string(m.bank[1]), longBank.substr(0, 25)) << c.name;
            EXPECT_STREQ(m.transit, "1234567890") << c.name;
            EXPECT_EQ(std::string(m.onUs), longOnUs.substr(0, 21)) << c.name;
        } else {
            EXPECT_STREQ(m.company[1], c.face1) << c.name;
            EXPECT_STREQ(m.bank[1], c.bank1) << c.name;
            EXPECT_STREQ(m.onUs, c.onUs) << c.name;
        }
        EXPECT_STREQ(m.company[2], c.face2) << c.name;
        EXPECT_STREQ(m.company[3], c.face3) << c.name;
        EXPECT_EQ(m.printBorders, c.borders) << c.name;
    }
}

