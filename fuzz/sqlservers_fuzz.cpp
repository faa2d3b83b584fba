// The SQL server list ("sqlserver.ctl").
#include "fuzzsupport.h"
#include "sqldb.h"

// The whole input becomes the list file, even when empty; the entry filled is not examined.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz_writeFile("sqlserver.ctl", FuzzInput(data, size).rest());
    SqlServerEntry entry;
    sqldb_readServerList(path.c_str(), &entry);
    return 0;
}
