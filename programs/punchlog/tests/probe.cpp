// A second time clock in a process of its own: "FOLDER CLIENT in|out EMPLOYEE YYYYMMDD HHMMSS HH:MM"
// punches as the clock's buttons do and prints the result code; messages go to standard error.

#include "clockfile.h"
#include "datapath.h"
#include "isam.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: punchlog_probe FOLDER CLIENT in|out EMPLOYEE YYYYMMDD HHMMSS HH:MM\n");
        return 2;
    }
    INTISAM(8, 8, 4);
    MKN_SETUP(argv[1], argv[2]);
    clock_open();
    const std::string what = argv[3];
    const int rc = what == "in" ? clock_punchIn(argv[4], argv[5], argv[6], argv[7], "")
                                : clock_punchOut(argv[4], argv[5], argv[6], argv[7], "");
    std::printf("%d\n", rc);
    clock_close();
    CLISAM();
    return 0;
}
