// qor-postrun <data folder> <client> [cheque date] [--finish] [--crash <payment> <step>] [--steps <file>]
// Posts every pending payment of the client as the calculation program's Update without
// Printing does; a run stopped before is finished first. --finish only finishes it. --crash kills the program at that kit write step of that payment; --steps
// writes the number of steps the payment took (with --crash <payment> 0).

#include "payrundriver.h"

#include "datetext.h"
#include "msgseam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qor-postrun <data folder> <client> [cheque date] [--finish] [--crash <payment> <step>] "
                             "[--steps <file>]\n");
        return 2;
    }
    std::string folder = argv[1], client = argv[2], date, stepsFile;
    int crashPayment = 0;
    bool finishOnly = false;
    long crashStep = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crash") == 0 && i + 2 < argc) {
            crashPayment = std::atoi(argv[i + 1]);
            crashStep = std::atol(argv[i + 2]);
            i += 2;
        } else if (std::strcmp(argv[i], "--finish") == 0) {
            finishOnly = true;
        } else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc) {
            stepsFile = argv[++i];
        } else {
            date = argv[i];
        }
    }
    if (date.empty())
        date = date_today();
    CPayRunClient run;
    std::string problem;
    if (!run.Open(folder, client, &problem)) {
        msg_box(problem);
        return 1;
    }
    if (finishOnly) {
        std::string message;
        if (payrun_finishStoppedRun(run.DataFolder(), run.Client(), &message))
            msg_box(message);
        run.Close();
        return 0;
    }
    CPayRunUpdate::SetCrashPoint(crashPayment, crashStep);
    std::vector<WorkRecord> payments = run.BuildPayments(date);
    PayRunDriverResult r = payrun_postPayments(run, payments, date);
    if (!stepsFile.empty()) {
        if (FILE* f = std::fopen(stepsFile.c_str(), "w")) {
            std::fprintf(f, "%ld\n", CPayRunUpdate::CrashPaymentSteps());
            std::fclose(f);
        }
    }
    if (!r.finishMessage.empty())
        msg_box(r.finishMessage);
    for (const std::string& e : r.posted)
        std::printf("posted %s\n", e.c_str());
    for (const std::string& e : r.leftOut)
        std::printf("left out %s\n", e.c_str());
    run.Close();
    if (!r.updated) {
        msg_box(r.problem);
        return 1;
    }
    std::printf("next cheque %ld\nnext deposit %ld\n", r.nextCheque, r.nextDeposit);
    return 0;
}
