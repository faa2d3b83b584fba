/*
 * Checks the deposit settings' plain functions directly, with no window or client files. Each test
 * passes values in and compares what comes back: fields as they are stored on leaving them, the
 * rows and labels of a layout, and the numbers taken from a cheque's MICR settings.
 */
#include "depositsettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DepositSettings, LeaveFieldFormatting) {
    struct Case {
        int line;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {2, "123", "1230000000"},   {2, "1234567890", "1234567890"}, {2, "", "0000000000"},
        {4, "ab1", "00AB1"},        {4, "12345", "12345"},           {8, "12345", "000012345"},
        {10, "12345", "000012345"}, {10, "x", "000000000"},          {3, "ab1", "ab1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(depositsettings_leaveField(c.line, c.typed), c.stored) << c.line << " " << c.typed;
}

TEST(DepositSettings, RowsOfEachLayout) {
    EXPECT_EQ(depositsettings_layoutLines("Head Office", false), (std::vector<int>{1, 0, 3, 13, 14, 15}));
    EXPECT_EQ(depositsettings_layoutLines("Royal", false),
              (std::vector<int>{1, 16, 2, 3, 4, 5, 8, 9, 10, 11, 18, 0, 6, 7, 0, 12}));
    EXPECT_EQ(depositsettings_layoutLines("", true),
              (std::vector<int>{1, 16, 2, 17, 3, 4, 5, 8, 9, 10, 11, 18, 0, 6, 7, 0, 12}));
    EXPECT_STREQ(depositsettings_label(2, true), "Deposit Client (PDS)");
    EXPECT_STREQ(depositsettings_label(2, false), "Deposit Client Number");
    EXPECT_TRUE(depositsettings_routingEnabled("RBCSTD"));
    EXPECT_FALSE(depositsettings_routingEnabled("Montreal"));
    EXPECT_EQ(depositsettings_choice("X"), "N");
    EXPECT_EQ(depositsettings_choice(""), "N");
    EXPECT_EQ(depositsettings_choice("Y"), "Y");
    EXPECT_EQ(depositsettings_bankFormats(false).size(), 7u);
    EXPECT_EQ(depositsettings_bankFormats(true).back().first, "Head Office");
}

TEST(DepositSettings, HeadOfficeNumbersFromTheChequeFace) {
    // The braces zero the structure, so any field not filled below is an empty string.
    MicrSettings micr{};
    std::strcpy(micr.transit, "12345-001");
    // The C at each end and the hyphen are dropped, leaving "0987654", whereas the hyphen in the
    // transit field separates two numbers.
    std::strcpy(micr.onUs, "C0987-654C");
    std::strcpy(micr.company[1], "Acme Ltd");
    HeadOfficeNumbers n = depositsettings_headOfficeNumbers(micr);
    EXPECT_EQ(n.transit, "12345");
    EXPECT_EQ(n.institution, "001");
    EXPECT_EQ(n.account, "0987654");
    EXPECT_EQ(n.clientName, "Acme Ltd");
    n = depositsettings_headOfficeNumbers(MicrSettings{});
    // The joined text is empty only if all four parts are.
    EXPECT_EQ(n.transit + n.institution + n.account + n.clientName, "");
}

} // namespace
