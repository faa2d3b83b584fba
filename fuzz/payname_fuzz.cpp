// The company file: its header, its lines, its stamp and its password line.
#include "fuzzsupport.h"
#include "payname.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string typed = in.line(32);
    std::string path = fuzz_writeFile("payname.01", in.rest());
    CompanyHeader header{};
    payname_readHeader(path.c_str(), &header, "01");
    if (payname_readLines(path.c_str())) {
        for (int n = 1; n <= 22; ++n)
            (void)payname_line(n);
        // Only a stored hash of our own costs its hash; a clear text is compared.
        payname_checkPassword(typed.c_str(), payname_line(9));
    }
    payname_readStamp(path.c_str());
    return 0;
}
