/*
 * Covers the helpers that the exported functions share: copying and formatting into bounded
 * buffers, the session set-up and the kit bracket. The set-up test changes the process environment
 * and the current folder, so it restores both at its end. The bracket test probes the kit by
 * starting it, since the return code tells whether it was already running.
 */
#include "exportframe.h"

#include "isam.h"
#include "sessionenvironment.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The limit of 16 includes the terminator, so at most 15 characters remain: "a text longer than
// sixteen" becomes "a text longer t".
std::string format(const char* f, ...) {
    va_list args;
    va_start(args, f);
    std::string text = common_format(16, f, args);
    va_end(args);
    return text;
}

} // namespace

TEST(ExportFrame, SettersCutAndCountTheBytesCopied) {
    char buffer[8];
    // The count includes the terminator: 4 + 1 = 5.
    EXPECT_EQ(common_copySetter(buffer, sizeof buffer, "2026"), 5);
    EXPECT_STREQ(buffer, "2026");
    EXPECT_EQ(common_copySetter(buffer, sizeof buffer, "1234567"), 8) << "exactly the buffer's length";
    EXPECT_STREQ(buffer, "1234567");
    // Nine characters are cut to seven plus the terminator. The result is 8, the same as for an
    // exact fit, so it does not reveal a cut.
    EXPECT_EQ(common_copySetter(buffer, sizeof buffer, "123456789"), 8);
    EXPECT_STREQ(buffer, "1234567");
    // A null source is treated as an empty text: one byte, the terminator.
    EXPECT_EQ(common_copySetter(buffer, sizeof buffer, nullptr), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(format("%d-%s", 5, "abc"), "5-abc");
    EXPECT_EQ(format("%s", "a text longer than sixteen"), "a text longer t");
}

TEST(ExportFrame, SessionSetUpReadsTheEnvironmentAfreshAndFillsTheModuleTable) {
    TempFolder temp;
    const std::string folder = temp.path().string();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder); // the set-up makes tmpdata in the current folder
    const std::string control = folder + "/qor.ctl";
    std::ofstream(control) << "gl=" << folder << "/gl\ninv=" << folder << "/inv\npay=" << folder
                           << "/pay\nwinbasepath=" << folder << "\n";
    setenv("QORCTLFILE", control.c_str(), 1);
    setenv("QORUNIXPATH", "/usr/qor", 1);
    setenv("QORGLCL", "03", 1);
    setenv("QORINVCL", "07", 1);
    setenv("QORPAYCL", "01", 1);
    setenv("QORUSER", "clerk", 1);
    common_sessionSetUp(SetUpControlFile);
    // Rows are numbered from 1. The numbers just outside, 0 and 6, give null, whereas
    // common_moduleRowOrInv falls back to the inv row for an unknown number.
    EXPECT_EQ(common_moduleRow(1)->path, folder + "/gl");
    EXPECT_EQ(common_moduleRow(1)->client, "03");
    EXPECT_EQ(common_moduleRow(4)->client, "07");
    EXPECT_EQ(common_moduleRow(5)->client, "01");
    EXPECT_EQ(common_moduleRow(0), nullptr);
    EXPECT_EQ(common_moduleRow(6), nullptr);
    EXPECT_STREQ(common_moduleRowOrInv(9).code, "inv");
    EXPECT_STREQ(common_moduleRowOrInv(4).code, "inv");
    EXPECT_STREQ(common_moduleRowOrInv(5).code, "pay");

    // One variable is changed, one removed and one row altered by hand, so that a value kept from
    // the first set-up would show.
    setenv("QORPAYCL", "02", 1);
    unsetenv("QORGLCL");
    common_moduleRow(4)->client = "99";
    common_sessionSetUp(SetUpControlFile);
    EXPECT_EQ(common_moduleRow(5)->client, "02");
    EXPECT_EQ(common_moduleRow(1)->client, "") << "a variable the program removed is gone";
    EXPECT_EQ(common_moduleRow(4)->client, "07") << "the rows are filled again";
    EXPECT_EQ(g_session.user, "clerk");
    for (const char* name : {"QORCTLFILE", "QORUNIXPATH", "QORINVCL", "QORPAYCL", "QORUSER"})
        unsetenv(name);
    // Leaves the temporary folder before its object goes out of scope at the end of the test.
    std::filesystem::current_path(before);
}

TEST(ExportFrame, AnInnerBracketNeitherFailsNorStopsTheKit) {
    ASSERT_EQ(INTISAM(12, 12, 4), 0);
    CLISAM();
    {
        CommonKitBracket outer(5);
        EXPECT_TRUE(outer.startedKit());
        {
            // The kit is already up, so the inner bracket records that it did not start it.
            // Shutting down is left to the bracket that did, which lets such calls nest.
            CommonKitBracket inner(1, CommonKitBracket::Tree, 8, 8, 4);
            EXPECT_FALSE(inner.startedKit());
        }
        EXPECT_EQ(INTISAM(12, 12, 4), ISAM_ERR_RUNNING) << "the inner bracket left the kit running";
    }
    EXPECT_EQ(INTISAM(12, 12, 4), 0) << "the outer bracket shut the kit down";
    CLISAM();
}
