// A whole pay run without a window, as Process Selected runs it with "Update and Print": every
// pending payment calculated, checked, its cheque and stubs printed into one print file, posted
// (one kit group each) with the run files, and its stub copy written. Beside it, in the same
// run: bare SQLite doing the update's commits and fsyncs for as many payments (a), and the
// calculation alone (b). The machine is shared: the ratio to (a) is the figure that counts.
// Usage: payrun_bench [employees] (default 10000).

#include "calcframe.h"
#include "chequeprint.h"
#include "eiperiodfile.h"
#include "payrollfixture.h"
#include "payrundriver.h"
#include "payrunprocess.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sqlitebaseline.h"
#include "stubcopy.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The bench's folder goes whichever way the run ends.
struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

int main(int argc, char** argv) {
    // The stub copies are drawn with the desktop's fonts, as the program draws them.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    const int employees = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    // TMPDIR picks the disk measured.
    std::string pattern = (std::filesystem::temp_directory_path() / "payrun_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    const RemovedAtEnd removed{root};
    const std::string data = root + "/data";
    std::filesystem::create_directories(data);
    // The demo's client, larger: one province, weekly and bi-weekly, hourly with overtime and
    // salaried, a pending time sheet each.
    PayrollFixtureOptions options;
    options.employees = employees;
    options.pendingPayments = employees;
    options.weeklyEvery = 2;
    options.overtime = true;
    std::printf("client of %d employees with a pending payment each...\n", employees);
    std::fflush(stdout);
    payrollFixture_createClient(data, "01", options);

    // The session as the menu hands it over.
    setenv("QORPAYCL", "01", 1);
    setenv("QORPAYPATH", (data + "/").c_str(), 1);
    setenv("QORPAYALONE", "YES", 1);
    session_start("PAY", nullptr, 0);

    CPayRunClient client;
    std::string problem;
    if (!client.Open(data, "01", &problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    cheque_initPrintSettings();
    cheque_applyPayAloneOptions();
    CEiPeriodFile eiPeriods;
    eiPeriods.SetCreateWhenMissing(true);
    eiPeriods.OpenFiles(client.DataFolder().c_str(), client.Client().c_str());
    long cheque = 0, deposit = 0;
    payrun_readNextNumbers(client.DataFolder(), client.Client(), client.DirectDeposit(), &cheque, &deposit);

    const auto runStart = Clock::now();
    auto at = Clock::now();
    std::vector<WorkRecord> payments = client.BuildPayments("20260116");
    const double calculate = seconds(at);
    std::vector<WorkRecord*> selected;
    for (WorkRecord& w : payments)
        selected.push_back(&w);
    at = Clock::now();
    if (payrun_checkSelection(selected, true, {}) >= 0) {
        std::fprintf(stderr, "a payment did not pass the checks\n");
        return 1;
    }
    std::string printFile;
    if (!payrun_printPayments(selected, &cheque, &deposit, "", client.DataFolder(), &printFile))
        return 1;
    const double print = seconds(at);
    at = Clock::now();
    PayRunDriverResult r =
        payrun_updateSelected(client, selected, false, &cheque, &deposit, "20260116", {}, &eiPeriods);
    const double post = seconds(at);
    if (!r.updated) {
        std::fprintf(stderr, "%s\n", r.problem.c_str());
        return 1;
    }
    at = Clock::now();
    std::vector<const WorkRecord*> posted(selected.begin(), selected.end());
    stubcopy_writeAll(posted, "");
    const double copies = seconds(at);
    const double run = seconds(runStart);
    const int count = static_cast<int>(payments.size());

    // (b): the same payments calculated again from their own inputs, nothing read or written.
    std::vector<WorkRecord> again = payments;
    at = Clock::now();
    for (WorkRecord& w : again)
        calc_computePayment(&w);
    const double calculationAlone = seconds(at);
    eiPeriods.CloseFiles();
    client.Close();

    // (a)
    const double bare = bench_bareSqlitePaymentsPerSecond(root + "/bare", count);
    const double runRate = count / run;
    std::printf("%-52s %10.1f payments/s\n", "pay run (calculate, print, post, stub copies)", runRate);
    std::printf("%-52s %10.1f payments/s\n", "(a) bare SQLite, the update's commits and fsyncs", bare);
    std::printf("%-52s %10.1f payments/s\n", "(b) calculation alone", count / calculationAlone);
    std::printf("%-52s %10.2f\n", "ratio run / (a), time per payment", bare / runRate);
    std::printf("shares of the run: calculate %.0f%%, print %.0f%%, post %.0f%%, stub copies %.0f%%\n",
                100 * calculate / run, 100 * print / run, 100 * post / run, 100 * copies / run);
    return 0;
}
