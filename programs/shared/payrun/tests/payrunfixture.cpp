/*
 * Builds a small payroll client on disk and gives tests direct access to what a pay run changes in
 * it. The master and year-to-date helpers work through the shared current record of each keyed
 * file: they look up the address, unpack the fields, and for a change pack and save again. These
 * need the client's files open and they move that shared record. The flat-file helpers read the
 * bytes from the folder instead and need nothing open.
 */
#include "payrunfixture.h"

#include "datapath.h"
#include "isam.h"
#include "payrollfixture.h"
#include "paymast.h"
#include "payytd.h"
#include "settingsstore.h"
#include "text.h"

#include <filesystem>
#include <fstream>
#include <sstream>

void PayRunFixture::create(const TempFolder& folder, bool vacationAccrual, int pending) {
    PayrollFixtureOptions options;
    options.pendingPayments = pending;
    payrollFixture_createClient(folder.path(), "01", options);
    folder.write("paydepinfo.01", "Enabled\n");
    // Points the shared set-up at this folder, and must come before the settings store is opened.
    // db_forgetSetUp at the end drops it again, so that the test's own open starts afresh.
    MKN_SETUP(folder.dir().c_str(), "01");
    CSettingsStore store;
    store.OpenOrCreate(5);
    // HOLACCR is written in both cases; the flag only decides whether it names an account.
    const std::vector<std::pair<const char*, const char*>> accounts = {
        {"BANK", "1010000"}, {"FEDTAX", "2100000"}, {"CPP", "2110000"}, {"EI", "2120000"},
        {"TB", "5100000"},   {"EMPL", "5200000"},   {"ADV", "1200000"}, {"HOLACCR", vacationAccrual ? "2300000" : ""}};
    for (auto [key, account] : accounts)
        store.SetValue(5, "GLACCOUNTS", "ACCOUNT", key, "", account);
    store.Close();
    db_forgetSetUp();
}

std::map<std::string, std::string> PayRunFixture::snapshot(const TempFolder& folder) {
    // Directory order is unspecified; the map sorts by file name, so two snapshots can be compared
    // with ==. Subfolders are not entered.
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[e.path().filename().string()] = bytes.str();
    }
    return out;
}

std::string PayRunFixture::masterField(const std::string& employee, int field) {
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    if (paymast_record().address == 0)
        return "<none>";
    paymast_unpackFields(1);
    return paymast_field(field);
}

std::string PayRunFixture::ytdField(const std::string& employee, int field) {
    payytd_record().address = EQLKEY(PAYYTD_KEY, employee.c_str());
    if (payytd_record().address == 0)
        return "<none>";
    payytd_unpackFields(1);
    return payytd_field(field);
}

void PayRunFixture::setMasterField(const std::string& employee, int field, const std::string& text) {
    // The employee must exist. The whole record is unpacked before one field is replaced, so the
    // other fields are saved back unchanged.
    paymast_record().address = EQLKEY(PAYMAST_ACCOUNT_KEY, employee.c_str());
    paymast_unpackFields(1);
    text_copyBounded(paymast_field(field), text.c_str(), 128);
    paymast_saveRecord(0);
}

void PayRunFixture::setYtdField(const std::string& employee, int field, const std::string& text) {
    payytd_record().address = EQLKEY(PAYYTD_KEY, employee.c_str());
    payytd_unpackFields(1);
    text_copyBounded(payytd_field(field), text.c_str(), 128);
    payytd_saveRecord(0);
}

std::vector<std::string> PayRunFixture::records(const TempFolder& folder, const std::string& name, int size) {
    std::string bytes = folder.read(name);
    std::vector<std::string> out;
    // Starts one record in because the header fills the first slot. With size 40 and 120 bytes
    // this gives the records at 40 and 80; an incomplete one at the end is dropped. The size must
    // be above zero, since the loop advances by it.
    for (size_t at = static_cast<size_t>(size); at + static_cast<size_t>(size) <= bytes.size(); at += static_cast<size_t>(size))
        out.push_back(bytes.substr(at, static_cast<size_t>(size)));
    return out;
}

std::string PayRunFixture::header(const TempFolder& folder, const std::string& name) {
    std::string bytes = folder.read(name);
    // The header text ends at the first zero byte. Without one, find gives npos and the whole file
    // is returned.
    return bytes.substr(0, bytes.find('\0'));
}
