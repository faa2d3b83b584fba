// The profile file and the global profile file.
#include "fuzzsupport.h"
#include "profiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    bool global = in.byte() & 1;
    fuzz_quietMessages();
    std::string path = fuzz_writeFile("profiles.ini", in.rest());
    if (global)
        profile_readGlobal(path.c_str());
    else
        profile_readProfiles(path.c_str());
    // The count is held against ProfileSlots as well, so a count above the table's size never asks
    // for a slot past its end.
    for (int slot = 0; slot < profile_count() && slot < ProfileSlots; ++slot)
        (void)profile_slot(slot);
    return 0;
}
