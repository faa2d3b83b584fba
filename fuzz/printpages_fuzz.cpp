// A print file split into pages for the preview, and each page's format.
#include "fuzzsupport.h"
#include "printpages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes = FuzzInput(data, size).rest();
    for (const std::string& page : printfile_splitPages(bytes))
        printfile_formatPage(page);
    std::vector<std::string> pages;
    printfile_loadPages(fuzz_writeFile("print.txt", bytes), pages);
    return 0;
}
