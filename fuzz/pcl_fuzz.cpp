// Print files as the server's conversion reads them, under smaller limits than the server's.
#include "fuzzsupport.h"
#include "pclreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PclLimits limits;
    limits.memoryBytes = std::size_t{64} << 20;
    limits.pages = 200;
    PclDocument document = pcl_read(FuzzInput(data, size).rest(), {}, limits);
    if (document.memory > limits.memoryBytes + (1 << 20))
        __builtin_trap(); // the limit holds within one operation
    return 0;
}
