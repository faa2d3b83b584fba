// The program started as the menus start it: the mode picks the dialog, refusals end it with
// their message on standard error (the seam's default handler).

#include "flatrecordfile.h"
#include "payrollfixture.h"
#include "process.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

struct Started {
    int status = -1;
    std::string errors;
};

Started startWagerun(const TempFolder& tmp, const std::string& payFolder, const char* lineCode) {
    std::vector<std::string> env = {"QORPAYCL=01", "QORPAYPATH=" + payFolder + "/", "QORPAYALONE=YES",
                                    "QT_QPA_PLATFORM=offscreen", "HOME=" + tmp.dir()};
    if (lineCode)
        env.push_back(std::string("QORLINENO=") + lineCode);
    const std::string errFile = tmp.file("stderr.txt");
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    SpawnOptions o;
    o.environment = &env;
    o.standardError = err;
    SpawnResult r = proc_spawn(QOR_WAGERUN, {"wagerun.qor"}, o);
    close(err);
    Started s;
    EXPECT_EQ(r.error, 0);
    EXPECT_TRUE(proc_waitWithin(r.pid, 120000, &s.status));
    s.errors = tmp.read("stderr.txt");
    return s;
}

TEST(WagerunStart, ModesAndRefusals) {
    TempFolder tmp;
    const std::string pay = tmp.file("pay");
    std::filesystem::create_directories(pay);
    PayrollFixtureOptions o;
    o.pendingPayments = 1;
    payrollFixture_createClient(pay, "01", o);
    struct Case {
        const char* lineCode;
        const char* message;
    };
    // The pay transactions held by the time sheets: the Calculate dialog ends at its start.
    CFlatRecordFile timeSheets;
    ASSERT_EQ(timeSheets.open(pay + "/paytp.01", 1260, "0\n"), CFlatRecordFile::Opened);
    for (const Case& c : {Case{nullptr, "Another user is in Pay Employees or Timesheets"},
                          Case{"0", "Another user is in Pay Employees or Timesheets"},
                          Case{"X", "Another user is in Pay Employees or Timesheets"},
                          // Issue Advances opens the pay files too.
                          Case{"A", "Another user is in Pay Employees or Timesheets"}}) {
        Started s = startWagerun(tmp, pay, c.lineCode);
        EXPECT_TRUE(WIFEXITED(s.status) && WEXITSTATUS(s.status) == 0) << (c.lineCode ? c.lineCode : "unset");
        EXPECT_NE(s.errors.find(c.message), std::string::npos) << s.errors;
    }
}

} // namespace
