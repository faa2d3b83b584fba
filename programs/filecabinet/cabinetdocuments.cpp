/*
 * Finds stored PDF documents by folder and file name alone, without opening them. Dates are
 * compared as YYYYMMDD numbers, where 0 leaves a side open; period codes and typed dates are
 * turned into that form, and names found on disk are turned back into the short form for display.
 * A listing goes employee by employee in the order given, filters each folder's sorted names, and
 * stops at a fixed maximum.
 */
#include "cabinetdocuments.h"

#include "datetext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::tm today() {
    const time_t now = date_now();
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

// Packs the date so that numeric order is date order: 2024, 3, 5 gives 20240305.
long ymd(int year, int month, int day) {
    return static_cast<long>(year) * 10000 + month * 100 + day;
}

// Tests only the first count characters; whatever follows them is accepted, and a shorter text
// fails.
bool allDigits(const std::string& text, size_t count) {
    if (text.size() < count)
        return false;
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold.
    return std::all_of(text.begin(), text.begin() + static_cast<long>(count),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The name needs at least one character before the extension, and the match is case-sensitive.
bool isPdf(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0;
}

// The file's YYYYMMDD as MMDDYY with the year's tens as the decade letter (2000 to 2079).
std::string shortDate(const std::string& name) {
    char date[16];
    const int year = std::atoi(name.substr(0, 4).c_str());
    const int tens = (year / 10) % 10;
    // For "20240305-12.pdf" the decade is 'A' + 2 = 'C', giving "0305C4"; a 1998 name keeps its
    // plain digit and ends in "98".
    const char decade = year >= 2000 && year < 2080 ? static_cast<char>('A' + (year - 2000) / 10)
                                                    : static_cast<char>('0' + tens);
    std::snprintf(date, sizeof date, "%s%s%c%c", name.substr(4, 2).c_str(), name.substr(6, 2).c_str(), decade,
                  name[3]);
    return date;
}

std::vector<std::string> pdfFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // An employee without a folder simply has no documents; errors go to ec instead of being
    // thrown.
    if (!fs::is_directory(folder, ec))
        return names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && isPdf(e.path().filename().string()))
            names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the listing stable and puts names that begin
    // with YYYYMMDD in date order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

long cabinet_longDate(const std::string& mmddyy) {
    if (mmddyy.size() != 6)
        return 0;
    char text[16] = {};
    std::snprintf(text, sizeof text, "%s", mmddyy.c_str());
    // Rewrites the buffer in place, hence the spare room; only a result of exactly eight digits is
    // accepted below.
    date_toLongForm(text, 0);
    return allDigits(text, 8) && text[8] == '\0' ? std::atol(text) : 0;
}

void cabinet_periodBounds(const std::string& period, long* from, long* to) {
    *from = 0;
    *to = 0;
    const std::tm t = today();
    const int year = t.tm_year + 1900, month = t.tm_mon + 1;
    if (period == "M") {
        *from = ymd(year, month, 1);
    } else if (period == "L") {
        // In January the previous month is December of the year before: from January 2025 this
        // gives 2024 and 12.
        const int y = month == 1 ? year - 1 : year, m = month == 1 ? 12 : month - 1;
        *from = ymd(y, m, 1);
        *to = ymd(y, m, 31);
    } else if (period == "Y") {
        *from = ymd(year, 1, 1);
    } else if (period == "N") {
        *from = ymd(year - 1, 1, 1);
        *to = ymd(year - 1, 12, 31);
    } else if (!period.empty() && period != "A") {
        *from = *to = cabinet_longDate(period);
    }
}

std::vector<int> cabinet_t4Years() {
    // During 2025 this yields 2024 and 2023.
    const int year = today().tm_year + 1900;
    return {year - 1, year - 2};
}

CabinetListing cabinet_list(const std::string& dataFolder, const std::string& client,
                            const std::vector<CabinetEmployee>& employees, const CabinetQuery& query) {
    CabinetListing listing;
    const fs::path base = fs::path(dataFolder) / ((query.kind == 'T' ? "PAYT4s." : "PAYSTUBS.") + client);
    for (const CabinetEmployee& employee : employees) {
        for (const std::string& name : pdfFiles(base / employee.number)) {
            CabinetDocument d;
            d.kind = query.kind;
            if (query.kind == 'T') {
                // T4 names need four leading digits; an empty query year lets each such name
                // through.
                if (!allDigits(name, 4) || (!query.year.empty() && name.compare(0, 4, query.year) != 0))
                    continue;
                d.year = name.substr(0, 4);
            } else {
                if (!allDigits(name, 8))
                    continue;
                const long date = std::atol(name.substr(0, 8).c_str());
                // A bound of 0 is skipped, and both bounds are inclusive, so equal bounds select a
                // single day.
                if ((query.from && date < query.from) || (query.to && date > query.to))
                    continue;
                d.date = shortDate(name);
                // Nine characters precede the payment and four follow it: "20240305-123.pdf" has
                // 16, so 3 are taken, "123".
                d.paymentId = name.size() > 9 ? name.substr(9, name.size() - 9 - 4) : std::string();
            }
            // Checked only once another match is in hand, so exactly 500 documents are not
            // reported as truncated; the 501st sets the flag.
            if (static_cast<int>(listing.documents.size()) >= kMaxCabinetDocuments) {
                listing.truncated = true;
                return listing;
            }
            d.path = (base / employee.number / name).string();
            d.fileName = name;
            d.email = employee.email;
            d.name = employee.name;
            d.number = employee.number;
            listing.documents.push_back(std::move(d));
        }
    }
    return listing;
}
