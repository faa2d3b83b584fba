// Writes the demo's clients: "qor-demodata <data folder>" makes client 01 in Ontario with eight
// employees and client 02 in Manitoba with four, each with the January 2026 tables, hourly
// employees with overtime and salaried ones, paid weekly and bi-weekly, and a pending time sheet,
// as the tests' sample client is made; every employee with an address, postal code, phone and a
// valid test SIN, the first paid by direct deposit with the Auto Deposit settings filled, and the
// T4 e-filing settings filled.
#include "isam.h"
#include "payrollfixture.h"
#include "t4settings.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The CRA e-filing settings of a demo client, filled as the clerk fills them in Administration,
// so that the T4 return can be written.
bool writeEfileSettings(const std::filesystem::path& folder, const std::string& client,
                        const std::string& name, bool manitoba) {
    auto fill = [](std::vector<T4SettingsField> form,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
        for (const auto& [tag, value] : values)
            for (T4SettingsField& f : form)
                if (f.tag == tag)
                    f.value = value;
        return form;
    };
    const std::string area = manitoba ? "204" : "613";
    const auto transmitter =
        fill(t4xml_defineSettingsFields(T4FormTransmitter), {{"rpt_tcd", "O"},
                                                             {"bn15", "123456789RP0001"},
                                                             {"sbmt_ref_id", "DEMO" + client},
                                                             {"l1_nm", name},
                                                             {"TransmitterCountryCode", "CAN"},
                                                             {"cntc_nm", "Sam Clerk"},
                                                             {"cntc_area_cd", area},
                                                             {"cntc_phn_nbr", "555-0199"},
                                                             {"cntc_email_area", "payroll@example.com"}});
    const auto employer =
        fill(t4xml_defineSettingsFields(T4FormEmployer), {{"bn", "123456789RP0001"},
                                                          {"l1_nm", name},
                                                          {"addr_l1_txt", "1 Sample Road"},
                                                          {"cty_nm", manitoba ? "Winnipeg" : "Ottawa"},
                                                          {"prov_cd", manitoba ? "MB" : "ON"},
                                                          {"cntry_cd", "CAN"},
                                                          {"pstl_cd", manitoba ? "R3C0A5" : "K1A0A1"},
                                                          {"cntc_nm", "Sam Clerk"},
                                                          {"cntc_area_cd", area},
                                                          {"cntc_phn_nbr", "555-0199"}});
    return t4xml_writeSettings((folder / ("pyt619." + client)).c_str(), transmitter, nullptr) &&
           t4xml_writeSettings((folder / ("pyt4sum." + client)).c_str(), employer, nullptr);
}

} // namespace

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
        options.demoDetails = true;
        try {
            payrollFixture_createClient(folder, c.number, options);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qor-demodata: %s\n", e.what());
            CLISAM();
            return 1;
        }
        if (!writeEfileSettings(folder, c.number, c.name, c.province == 4)) {
            std::fprintf(stderr, "qor-demodata: the T4 e-filing settings of client %s could not be written\n",
                         c.number);
            CLISAM();
            return 1;
        }
        std::printf("qor-demodata: client %s (%s) written to %s\n", c.number, c.name, argv[1]);
    }
    CLISAM();
    return 0;
}
