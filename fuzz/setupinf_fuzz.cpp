// Setup files of a module: the first line names the option asked for.
#include "fuzzsupport.h"
#include "sessionenvironment.h"
#include "setupinf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string option = in.line(64);
    g_session.payPath = fuzz_folder();
    fuzz_writeFile("pysetup.inf", in.rest());
    setupinf_readValue("PAY", option.c_str());
    setupinf_isEnabled("PAY", option.c_str());
    setupinf_isEnabledFor("PAY", option.c_str(), "01");
    return 0;
}
