// The lines of an FTP server's directory listing, as the bank's server sends them.
#include "ftplistparser.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    FtpListParser parser(1767225600); // 1 January 2026: a fixed clock keeps runs repeatable
    while (!in.empty()) {
        std::string line = in.line(4096);
        parser.Parse(line);
        FtpListEntry entry;
        parser.ToEntry(line, entry);
    }
    return 0;
}
