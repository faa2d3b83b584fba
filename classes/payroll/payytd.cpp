/*
 * Describes the year-to-date record and keeps the one current record that the payytd_ field, key
 * and save functions pass their calls to. Because they share that record, a change made through
 * one is seen by the others. The remaining functions work out years from a client's files without
 * touching the record: the newest year with pay, the newest closed year and the tax year.
 */
#include "payytd.h"

#include "datapath.h"
#include "datetext.h"
#include "fieldlayout.h"
#include "filetext.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// The loops add numbered runs: 18 hours, 18 wages, 24 deductions, 28 periods and 54 weekly hours.
// With the 10 totals and the employee that makes 153 fields and 1011 bytes, and the employee comes
// last.
constexpr auto kFields = [] {
    layout::Fields<kYearToDateFields> f;
    f.add(7, 'D', "Reg Hours 1");
    f.add(7, 'D', "Ot Hours 2");
    for (int n = 3; n <= 18; ++n)
        f.addNumbered(7, 'D', "Hours ", n);
    f.add(8, 'D', "Reg Wages 1");
    f.add(8, 'D', "Ot Wages 2");
    for (int n = 3; n <= 18; ++n)
        f.addNumbered(8, 'D', "Wages ", n);
    f.add(8, 'D', "Hol Pay Paid");
    f.add(8, 'D', "Hol Pay With");
    f.add(8, 'D', "Gross");
    f.add(8, 'D', "Net");
    f.add(8, 'D', "CPP Earnings");
    f.add(8, 'D', "Commissions");
    f.add(8, 'D', "EI Earnings");
    f.add(8, 'D', "Federal Tax");
    f.add(7, 'D', "Cpp");
    f.add(7, 'D', "Uic");
    for (int n = 1; n <= 24; ++n)
        f.addNumbered(8, 'D', "Deduction Amt ", n);
    for (int n = 1; n <= 28; ++n)
        f.addNumbered(7, 'D', "Uic Period ", n);
    for (int n = 1; n <= 54; ++n)
        f.addNumbered(5, 'D', "Uic Hrs ", n);
    f.add(5, 'A', "Employee");
    return f;
}();
static_assert(kFields.count == kYearToDateFields);
static_assert(layout::widthOf(kFields.defs.data(), kYearToDateFields) == kYearToDateLength);

// The key is the 5-character employee number and unique, so the index holds one record per
// employee.
constexpr KeyDef kKeys[] = {
    layout::unusedKeyZero(),
    layout::key(5, KeyUnique, "payydx", {layout::segment(kFields.defs.data(), YTD_EMPLOYEE)}),
};

constexpr const char* kSizeMessage = "YTD record Size is Incorrect (%d)(%d)\n\nCall Tessaly Data";

} // namespace

const FieldTable kYearToDateRecord = {kYearToDateFields, 1, kYearToDateLength, kFields.defs.data(), kKeys};

// The record is set up once, on the first call, with its key and zero-padded employee field in
// place before a caller can use it.
CProceduralRecord& payytd_record() {
    // Owned here: the one current year-to-date record of the procedural path.
    static CProceduralRecord record = [] {
        CProceduralRecord r(kYearToDateRecord, PAYYTD_FILE, 10, "payytd");
        r.addKey(PAYYTD_KEY, &kKeys[1], "YTD Employee Key");
        r.setZeroPadded(YTD_EMPLOYEE);
        return r;
    }();
    return record;
}

char* payytd_field(int field) {
    return payytd_record().slot(field);
}

void payytd_unpackFields(int trim) {
    payytd_record().unpack(trim);
}

void payytd_checkRecordSize() {
    payytd_record().checkSize(kSizeMessage, true);
}

void payytd_copyField(int field, char* text, int direction) {
    payytd_record().copyField(field, text, direction);
}

void payytd_updateKey(int key, int mode) {
    payytd_record().updateKey(key, mode);
}

void payytd_saveRecord(int isNew) {
    payytd_record().save(isNew);
}

void payytd_deleteRecord() {
    payytd_record().remove();
}

void payytd_openOrCreate() {
    std::string data = db_makeFileName("payytd.");
    std::string index = db_makeFileName("payydx.");
    payytd_record().openOrCreate(data, {{PAYYTD_KEY, index}}, kSizeMessage);
}

// Takes the newest year among the pay dates of the yearly summary, or 0 when the file is missing,
// shorter than one record or holds no usable date.
int payytd_dataYear(const std::string& folder, const std::string& client) {
    // The yearly summary's 632-byte records: the pay date (MMDDYY, decade letter allowed) at 6.
    constexpr size_t kRecord = 632, kDateAt = 6;
    std::string bytes;
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    if (!file_readAll((path + "paysumty." + client).c_str(), bytes) || bytes.size() < kRecord)
        return 0;
    const long count = std::atol(bytes.c_str());
    // The first 632 bytes hold the count, so a file of 3160 bytes has 3160 / 632 - 1 = 4 records.
    // Taking the smaller of this and the count keeps the loop inside the bytes read.
    const long slots = static_cast<long>(bytes.size() / kRecord) - 1;
    int newest = 0;
    for (long n = 1; n <= std::min(count, slots); ++n) {
        // Nine bytes leave room for the 8-digit form, which date_toLongForm writes over the 6
        // characters.
        char date[9] = {};
        std::memcpy(date, bytes.data() + static_cast<size_t>(n) * kRecord + kDateAt, 6);
        date_toLongForm(date, 0);
        if (std::strlen(date) != 8 || !std::isdigit(static_cast<unsigned char>(date[0])))
            continue;
        // The long form starts with the year: 20240115 / 10000 gives 2024.
        newest = std::max(newest, std::atoi(date) / 10000);
    }
    return newest;
}

// Looks for names such as "payytd-2023.01" for client "01" and returns the highest year, or 0 when
// none matches or the folder cannot be opened.
int payytd_newestClosedYear(const std::string& folder, const std::string& client) {
    const std::string prefix = "payytd-", tail = "." + client;
    int newest = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The exact length is tested first, so the four digits can be read by position; atoi then
        // stops at the dot.
        if (name.size() == prefix.size() + 4 + tail.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(prefix.size() + 4, std::string::npos, tail) == 0 &&
            std::all_of(name.begin() + 7, name.begin() + 11, [](char c) { return c >= '0' && c <= '9'; }))
            newest = std::max(newest, std::atoi(name.c_str() + prefix.size()));
    }
    return newest;
}

// The year of the pay data wins. Without any, the year before the current one is taken, so in 2025
// the answer is 2024.
int payytd_taxYear(const std::string& folder, const std::string& client) {
    const int data = payytd_dataYear(folder, client);
    if (data > 0)
        return data;
    std::tm today{};
    const time_t now = date_now();
    localtime_r(&now, &today);
    return today.tm_year + 1900 - 1;
}
