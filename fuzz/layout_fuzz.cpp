// Layout files as a user's folder may hold them, printed in each image mode.
#include "fuzzsupport.h"
#include "layoutfile.h"
#include "report.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int mode = in.byte() % 3;
    fuzz_quietMessages();
    fuzz_writeFile("form", in.rest());
    fuzz_writeFile("logo.pcl", "\033*r1A\033*b1W\xff\033*rB");
    layout_setFolder(fuzz_folder().c_str());
    std::FILE* out = std::fopen("/dev/null", "wb");
    report_attachFile(out);
    layout_print("form", mode, "");
    report_closeFile();
    return 0;
}
