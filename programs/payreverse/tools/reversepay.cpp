// qor-reversepay <data folder> <client> <employee> <pay date> [--crash <step>] [--steps <file>]
// Reverses the employee's payment of the pay date as the reversal program does after its
// confirmation; --crash kills the program at that kit write step of the reversal, --steps
// writes the number of steps the reversal took. Without a payment to reverse it lists the
// employee's payments (which finishes a stub rename a crash left undone) and exits 3.

#include "paymentreversal.h"

#include "msgseam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: qor-reversepay <data folder> <client> <employee> <pay date> [--crash <step>] "
                             "[--steps <file>]\n");
        return 2;
    }
    std::string stepsFile;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crash") == 0 && i + 1 < argc)
            CPaymentReversal::SetCrashPoint(std::atol(argv[++i]));
        else if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc)
            stepsFile = argv[++i];
    }
    ReversalOptions options;
    options.dataFolder = argv[1];
    options.client = argv[2];
    CPaymentReversal reversal(options);
    if (!reversal.Open()) {
        msg_box(reversal.Problem());
        return 1;
    }
    const std::string employee = argv[3], date = argv[4];
    long record = 0;
    for (const ReversalRow& r : reversal.ListPayments(employee))
        if (r.payDate == date)
            record = r.record;
    if (record == 0)
        return 3;
    CPaymentReversal::Result result = reversal.Reverse(employee, record);
    if (!stepsFile.empty()) {
        if (FILE* f = std::fopen(stepsFile.c_str(), "w")) {
            std::fprintf(f, "%ld\n", CPaymentReversal::StepsTaken());
            std::fclose(f);
        }
    }
    if (result == CPaymentReversal::Reversed)
        std::printf("%s\n", reversal.Done().c_str());
    return result == CPaymentReversal::Reversed ? 0 : 1;
}
