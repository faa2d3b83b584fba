// Tag files: the first line names the tag, the rest is the file.
#include "fuzzsupport.h"
#include "prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string tag = in.line(64);
    std::string path = fuzz_writeFile("prefs.tag", in.rest());
    prefs_readTagFile(path.c_str(), tag.c_str());
    return 0;
}
