#include "closeoutstate.h"
#include "datapath.h"
#include "datetext.h"
#include "isam.h"
#include "payrollfixture.h"
#include "payrunfiles.h"
#include "scriptedmessages.h"
#include "taxyearcopy.h"
#include "tempfolder.h"
#include "yeartodatefile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <utility>

namespace {

TEST(TaxYearCopy, TheCopiedYearReadsAsAPriorYear) {
    TempFolder folder;
    payrollFixture_createClient(folder.path(), "01");
    g_closeout = CloseoutState{};
    g_closeout.folder[MODULE_PAY] = folder.path().string();
    g_closeout.client[MODULE_PAY] = "01";
    folder.write("payytd-2025.01", "an older copy");
    INTISAM(20, 60, 4);
    ASSERT_EQ(payytd_copyForTaxYear(2025), 1);
    EXPECT_EQ(payytd_taxYearPath(2025), folder.file("payytd-2025.01"));
    CYearToDateFile prior(2025, 70, 71);
    ASSERT_TRUE(prior.OpenFiles(folder.dir().c_str(), "01"));
    EXPECT_EQ(DATENT(70), PayrollFixture::kEmployees);
    prior.CloseFiles();
    // A copy that cannot be put in place (a folder stands at its name): the message and 0.
    {
        ScriptedMessages messages;
        std::filesystem::create_directories(folder.path() / "payytd-2024.01" / "inside");
        EXPECT_EQ(payytd_copyForTaxYear(2024), 0);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Could not write " + folder.file("payytd-2024.01")}));
    }
    // The year check: the range of the compiled tables, a year already copied, and with 2025
    // closed and no payment since, no other year either.
    const char* const none =
        "The Year to Date data holds no payments since the Year End of 2025\n\nThere is no "
        "year to close";
    struct Case {
        int year;
        const char* text;
    };
    const Case cases[] = {{2011, "Invalid tax year specified"},
                          {2027, "Invalid tax year specified"},
                          {2025, "Year to Date data already exists for year 2025 for this client"},
                          {2012, none},
                          {2026, none}};
    for (const Case& c : cases)
        EXPECT_EQ(taxyear_check(c.year).text, c.text) << c.year;
    CLISAM();
    g_closeout = CloseoutState{};
}

// The year end closes the year its payments belong to: the preset, and every other year refused
// with both named, so a mistyped or second year end cannot write an empty year's copies.
TEST(TaxYearCopy, OnlyTheYearOfThePaymentsIsTaken) {
    TempFolder folder;
    payrollFixture_createClient(folder.path(), "01");
    g_closeout = CloseoutState{};
    g_closeout.folder[MODULE_PAY] = folder.path().string();
    g_closeout.client[MODULE_PAY] = "01";
    std::tm noon{};
    noon.tm_year = 126, noon.tm_mon = 11, noon.tm_mday = 28, noon.tm_hour = 12, noon.tm_isdst = -1;
    date_setNow(std::mktime(&noon));
    folder.write("paysumty.01", "0\n");
    EXPECT_EQ(taxyear_preset(), 2025) << "no payments: the year before today's";

    std::string summary(632 * 3, '\0');
    summary.replace(0, 2, "2\n");
    for (const auto& [slot, date] : {std::pair{1, "111526"}, std::pair{2, "121926"}}) {
        PaySummaryRecord r;
        r.employee = "00001";
        r.chequeDate = date;
        paysummary_pack(r, reinterpret_cast<unsigned char*>(summary.data()) + 632 * slot);
    }
    folder.write("paysumty.01", summary);
    EXPECT_EQ(taxyear_preset(), 2026);
    EXPECT_EQ(taxyear_check(2026).text, "");
    const TaxYearRefusal other = taxyear_check(2025);
    EXPECT_EQ(other.text,
              "The Year to Date data holds the payments of 2026, not 2025\n\nThe Year End closes 2026 only");
    EXPECT_EQ(other.caption, "Tax Year");
    // After the 2026 close the summary is empty: no second year end for any year.
    folder.write("payytd-2026.01", "closed");
    folder.write("paysumty.01", "0\n");
    EXPECT_EQ(
        taxyear_check(2025).text,
        "The Year to Date data holds no payments since the Year End of 2026\n\nThere is no year to close");
    date_setNow(0);
    g_closeout = CloseoutState{};
}

} // namespace
