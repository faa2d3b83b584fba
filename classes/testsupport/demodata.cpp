// Writes the demo client: "qor-demodata <data folder>" makes client 01 with a dozen employees,
// two provinces and pending time sheets, as the tests' sample client is made.
#include "isam.h"
#include "payrollfixture.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qor-demodata <data folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "qor-demodata: %s is not a folder\n", argv[1]);
        return 1;
    }
    if (std::filesystem::exists(folder / "payname.01", ec)) {
        std::printf("qor-demodata: %s already holds client 01\n", argv[1]);
        return 0;
    }
    INTISAM(12, 12, 4);
    PayrollFixtureOptions options;
    options.employees = 12;
    options.twoProvinces = true;
    options.pendingPayments = 6;
    payrollFixture_createClient(folder, "01", options);
    CLISAM();
    std::printf("qor-demodata: client 01 written to %s\n", argv[1]);
    return 0;
}
