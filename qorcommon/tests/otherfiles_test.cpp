/*
 * Checks the shared access to the item, customer, patient and sale files against a small client
 * written for each test. A look-up goes through fixed steps: open the file, set the address that
 * EQLKEY finds, read the record, then take its fields as texts. The sale tests also depend on a
 * global current date, which they set themselves. The last test checks that a data file of the
 * wrong record length ends the program.
 */
#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "otherfiles.h"
#include "otherlayouts.h"
#include "payrollfixture.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

// Noon keeps the moment well inside the day, and tm_isdst = -1 lets mktime work out daylight time
// itself. tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
time_t localMoment(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class OtherFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        INTISAM(12, 12, 4);
        otherFixture_createClient(folder_.path(), "03");
        // Must name the same folder and client that the fixture was written for, as the files are
        // opened from there.
        MKN_SETUP(folder_.dir().c_str(), "03");
        date_setNow(localMoment(2026, 3, 15));
    }
    // The set date and the card key are global and would otherwise carry over into later tests.
    void TearDown() override {
        date_setNow(0);
        arExtra_setFieldKey(nullptr);
    }
    TempFolder folder_;
};

TEST_F(OtherFilesTest, RecordsAreCutIntoTheirFieldTexts) {
    otherFile_open(OtherInvMast);
    // The key must have its full width, here 15 characters filled with zeros on the left.
    otherFile_setAddress(OtherInvMast, EQLKEY(14, "000000000001234"));
    ASSERT_NE(otherFile_address(OtherInvMast), 0);
    otherFile_read(OtherInvMast, true);
    EXPECT_STREQ(otherFile_field(OtherInvMast, 2), "Copy paper, letter");
    EXPECT_STREQ(otherFile_field(OtherInvMast, 33), "000000000001234");
    otherFile_read(OtherInvMast, false);
    EXPECT_EQ(std::string(otherFile_field(OtherInvMast, 2)).size(), 43u) << "untrimmed keeps the width";
    // Fields count from 1; 0 and 34 lie outside the record's fields and give an empty text.
    EXPECT_STREQ(otherFile_field(OtherInvMast, 0), "");
    EXPECT_STREQ(otherFile_field(OtherInvMast, 34), "");
    // A look-up that found nothing shows nothing of the record read before.
    otherFile_setAddress(OtherInvMast, EQLKEY(14, "000000000009999"));
    otherFile_read(OtherInvMast, true);
    EXPECT_STREQ(otherFile_field(OtherInvMast, 2), "");
    otherFile_close(OtherInvMast);
}

TEST_F(OtherFilesTest, TheStoredCardNumberIsTurnedBackWithTheInstallationsKey) {
    arExtra_open();
    // Looks the customer up by number, loads the record and returns field 46 as a copy, since the
    // next load replaces the field's text.
    auto load = [](const char* customer, int trim) {
        otherFile_setAddress(OtherArExtra, EQLKEY(4, customer));
        arExtra_loadFields(trim);
        return std::string(otherFile_field(OtherArExtra, 46));
    };
    // Without the key table the field stays as stored.
    EXPECT_NE(load("00002", 1), "4111222233334444");
    arExtra_setFieldKey(otherFixture_cardKey());
    EXPECT_EQ(load("00002", 1), "4111222233334444");
    // Sixteen digits fill the field, so trimming changes nothing; "1234" below shows the twelve
    // blanks that an untrimmed read keeps.
    EXPECT_EQ(load("00002", 0), "4111222233334444");
    EXPECT_EQ(load("00001", 1), "1234") << "fewer than five characters are not scrambled";
    EXPECT_EQ(load("00001", 0), "1234" + std::string(12, ' '));
    EXPECT_STREQ(otherFile_field(OtherArExtra, 24), "orders@northwind.example                                    ");
    // After another customer's read, a failed look-up empties every text.
    EXPECT_EQ(load("00099", 1), "");
    EXPECT_STREQ(otherFile_field(OtherArExtra, 24), "");
    arExtra_close();
}

TEST_F(OtherFilesTest, SaleLinesInForceToday) {
    otherFile_open(OtherInvSMast);
    // state is 1 for a line in force, 2 for one still to come, 3 for one that has ended and 0 when
    // none is kept. With keepNearest a failed search returns false but still leaves the nearest
    // line's state and price to be read.
    struct Case {
        const char* name;
        int year, month, day;
        const char* customer;
        bool keepNearest;
        bool found;
        int state;
        double price;
    };
    const Case cases[] = {
        {"D01 ended, D02 in force", 2026, 3, 15, "00001", false, true, 1, 9.99},
        {"another customer's line passed over", 2026, 3, 15, "00001", false, true, 1, 9.99},
        {"the customer's own line comes first", 2026, 3, 15, "00002", false, true, 1, 9.99},
        {"in January D01", 2026, 1, 10, "00001", false, true, 1, 11.25},
        {"before every line, keep the nearest", 2025, 12, 1, "00001", true, false, 2, 9.99},
        {"after every line", 2027, 2, 1, "00001", true, false, 3, 9.99},
        {"nothing kept without keep-nearest", 2027, 2, 1, "00001", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        date_setNow(localMoment(c.year, c.month, c.day));
        EXPECT_EQ(invsmast_findSalePrice("000000000001234", c.customer, c.keepNearest), c.found);
        EXPECT_EQ(invsmast_saleLine().state, c.state);
        EXPECT_DOUBLE_EQ(invsmast_saleLine().salePrice, c.price);
    }
    // D03 belongs to 00002 and is 6.25; D02 at 9.99 is walked first for anyone.
    date_setNow(localMoment(2026, 1, 15));
    EXPECT_TRUE(invsmast_findSalePrice("000000000001234", "00002", false));
    EXPECT_DOUBLE_EQ(invsmast_saleLine().salePrice, 11.25);

    // Besides returning the address, the search leaves the record it found loaded, so the
    // alternate item's number can be read from field 1. An item without alternates gives 0.
    EXPECT_NE(invsmast_findFirstAlternate("000000000001234"), 0);
    EXPECT_STREQ(otherFile_field(OtherInvSMast, 1), "000000000005678");
    EXPECT_EQ(invsmast_findFirstAlternate("000000000007777"), 0);
    otherFile_close(OtherInvSMast);
}

TEST(ServiceOrder, StatusAndTypeLetters) {
    const std::pair<char, const char*> statuses[] = {
        {'I', "In Progress"}, {'C', "Completed"}, {'W', "Waiting"}, {'O', "Open"}, {'x', "Unknown"}};
    // Goes from letter to index to name. A letter that is not in use must still give an index that
    // has a name, "Unknown".
    for (auto [letter, name] : statuses)
        EXPECT_STREQ(serviceOrder_statusName(serviceOrder_statusIndex(letter)), name) << letter;
    const std::pair<char, const char*> types[] = {{'R', "Retail"},   {'C', "Cost"},     {'D', "Divisional"},
                                                  {'W', "Warranty"}, {'I', "Internal"}, {'P', "Production"},
                                                  {' ', "Unknown"}};
    for (auto [letter, name] : types)
        EXPECT_STREQ(serviceOrder_typeName(serviceOrder_typeIndex(letter)), name) << letter;
    // Pins the index itself, which the round trip above would not notice if both tables were
    // reordered together.
    EXPECT_EQ(serviceOrder_typeIndex('P'), 5);
    EXPECT_EQ(serviceOrder_statusIndex('O'), 3);
}

// A data file of the wrong record length stops the program with the file's message.
TEST(OtherFilesDeathTest, AWrongRecordLengthEndsTheProgram) {
    // In this style the child process runs the test again from its start up to the checked
    // statement, so it builds its own folder and data file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* stem;
        int length;
        OtherFileId file;
        const char* message;
    };
    // The message is a regular expression, hence the escaped brackets. The first number is the
    // record length found in the file and the second the one expected: 244 against 245 shows that
    // a single byte is enough.
    const Case cases[] = {
        {"invmast", 400, OtherInvMast, "INV Item record Size is Incorrect \\(400\\)\\(392\\)"},
        {"arpatient", 357, OtherArPatient, "AR Patient record Size is Incorrect \\(357\\)\\(355\\)"},
        {"armast", 244, OtherArMast, "AR Customer record Size is Incorrect \\(244\\)\\(245\\)"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        INTISAM(12, 12, 4);
        const std::string data = folder.file(std::string(c.stem) + ".01");
        ASSERT_EQ(CREDAT(450, data.c_str(), c.length, 4096, 0), 0);
        // Closed under its temporary number 450, so that db_openFile can open it again under the
        // number the program uses.
        CLSFIL(450, 0);
        MKN_SETUP(folder.dir().c_str(), "01");
        // The whole block runs in the child; the test passes if that process ends with code 1 and
        // its error output matches the message.
        EXPECT_EXIT(
            {
                db_openFile(c.stem, otherFile_dataNumber(c.file), 3);
                if (c.file == OtherArMast)
                    arCustomer_checkSize();
                else
                    otherFile_checkSize(c.file);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

} // namespace
