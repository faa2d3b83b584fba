// A client archive as the user may choose one: looked at, then restored into another client of
// a data folder of the harness's own.
#include "clientarchive.h"
#include "datapath.h"
#include "fuzzsupport.h"
#include "sessionenvironment.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_quietMessages();
        std::string folder = fuzz_file("data");
        std::filesystem::create_directories(folder);
        g_session.payAlone = 0;
        g_session.winBasePath = folder;
        MKN_SETUP((folder + "/").c_str(), "01");
        return true;
    }();
    (void)ready;
    std::string path = fuzz_writeFile("payroll-01.qorarchive", FuzzInput(data, size).rest());
    ArchiveInfo info = archive_inspect(path);
    if (info.valid && info.client != "02")
        archive_extract(path, info.client, "02");
    return 0;
}
