// The suite's control file. Its Windows base path names where a shared folder is made: the
// harness keeps that key out, so that nothing is made outside its own folder.
#include "controlfile.h"
#include "fuzzsupport.h"

#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_quietMessages();
        setenv("QORCTLFILE", fuzz_file("qor.ctl").c_str(), 1);
        return chdir(fuzz_folder().c_str()) == 0;
    }();
    (void)ready;
    std::string text = FuzzInput(data, size).rest();
    for (std::size_t at = text.find("winbasepath"); at != std::string::npos;
         at = text.find("winbasepath", at))
        text[at] = 'W';
    fuzz_writeFile("qor.ctl", text);
    session_parseControlFile(0);
    return 0;
}
