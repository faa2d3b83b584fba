// Writes the demo's clients: "qor-demodata <data folder>" makes client 01 in Ontario with eight
// employees and client 02 in Manitoba with four, each with the January 2026 tables, hourly
// employees with overtime and salaried ones, paid weekly and bi-weekly, and a pending time sheet,
// as the tests' sample client is made.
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
    struct Client {
        const char* number;
        const char* name;
        int province;
        int employees;
    };
    const Client clients[] = {{"01", "Maple Demo Manufacturing", 5, 8}, {"02", "Prairie Demo Services", 4, 4}};
    INTISAM(12, 12, 4);
    for (const Client& c : clients) {
        if (std::filesystem::exists(folder / (std::string("payname.") + c.number), ec)) {
            std::printf("qor-demodata: %s already holds client %s\n", argv[1], c.number);
            continue;
        }
        PayrollFixtureOptions options;
        options.companyName = c.name;
        options.province = c.province;
        options.employees = c.employees;
        options.pendingPayments = c.employees;
        options.weeklyEvery = 2;
        options.overtime = true;
        try {
            payrollFixture_createClient(folder, c.number, options);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qor-demodata: %s\n", e.what());
            CLISAM();
            return 1;
        }
        std::printf("qor-demodata: client %s (%s) written to %s\n", c.number, c.name, argv[1]);
    }
    CLISAM();
    return 0;
}
