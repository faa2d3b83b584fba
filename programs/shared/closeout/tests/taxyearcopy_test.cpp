#include "closeoutstate.h"
#include "datapath.h"
#include "isam.h"
#include "payrollfixture.h"
#include "scriptedmessages.h"
#include "taxyearcopy.h"
#include "tempfolder.h"
#include "yeartodatefile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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
    // A folder that takes no new file: the message and 0.
    if (geteuid() != 0) {
        ScriptedMessages messages;
        chmod(folder.path().c_str(), 0555);
        EXPECT_EQ(payytd_copyForTaxYear(2026), 0);
        chmod(folder.path().c_str(), 0755);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Could not write " + folder.file("payytd-2026.01")}));
    }
    // The year check: the range of the compiled tables and a year already copied.
    struct Case {
        int year;
        const char* text;
    };
    const Case cases[] = {{2011, "Invalid tax year specified"},
                          {2027, "Invalid tax year specified"},
                          {2025, "Year to Date data already exists for year 2025 for this client"},
                          {2012, ""},
                          {2026, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(taxyear_check(c.year).text, c.text) << c.year;
    // The preset is the year of the client's tables in force.
    MKN_SETUP(folder.dir().c_str(), "01");
    EXPECT_EQ(taxyear_preset(), 2026);
    CLISAM();
    g_closeout = CloseoutState{};
}

} // namespace
