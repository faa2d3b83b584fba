// The line readers over a file's bytes, into strings and into fixed buffers of their sizes.
#include "filetext.h"
#include "fuzzsupport.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    int reader = in.byte() % 4;
    std::string bytes = in.rest();
    // The stream reads from the string's own storage, so bytes must stay alive and unchanged until
    // fclose.
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file)
        return 0;
    std::string line;
    // The small buffer makes even lines of eight characters too long to fit with their terminator.
    char small[8], large[1024];
    // The cap ends the run even if a reader neither returns an error nor reaches the end.
    for (int n = 0; n < 100000; ++n) {
        int rc = 0;
        switch (reader) {
        case 0:
            rc = file_readLine(line, file);
            break;
        case 1:
            rc = file_readLine(small, file);
            break;
        case 2:
            rc = file_readSettingLine(line, file);
            break;
        default:
            rc = file_readSettingLine(large, file);
            break;
        }
        if (rc != 0 || std::feof(file))
            break;
    }
    std::fclose(file);
    return 0;
}
