#pragma once
// The stored copies of pay stubs and T4 slips: "PAYSTUBS.<client>/<employee>/YYYYMMDD-<payment>.pdf"
// and "PAYT4s.<client>/<employee>/<year>.pdf" under the payroll data folder, listed by employee and
// time period. The pay run and the T4 program write them; this only reads them.

#include <string>
#include <vector>

struct CabinetDocument {
    char kind = 'S'; // 'S' pay stub, 'T' T4 slip
    std::string path, fileName, email, name, number;
    std::string date;      // pay stubs: MMDDYY with the decade letter
    std::string paymentId; // pay stubs: the file name from its tenth character, less ".pdf"
    std::string year;      // T4 slips
};

struct CabinetEmployee {
    std::string number; // five digits
    std::string name, email;
};

struct CabinetQuery {
    char kind = 'S';
    // Pay stubs: YYYYMMDD bounds, 0 for none.
    long from = 0, to = 0;
    // T4 slips: the year, empty for any.
    std::string year;
};

struct CabinetListing {
    std::vector<CabinetDocument> documents;
    bool truncated = false; // more than kMaxDocuments were found
};

inline constexpr int kMaxCabinetDocuments = 500;

// The documents of the employees, in their order, each folder's files by name.
CabinetListing cabinet_list(const std::string& dataFolder, const std::string& client,
                            const std::vector<CabinetEmployee>& employees, const CabinetQuery& query);

// A pay-stub period's bounds from today (date_now): "A" none, "M" this month from its first day,
// "L" last month, "Y" this year from 1 January, "N" last year 1 January to 31 December, or a
// date MMDDYY (decade letter) for that day alone.
void cabinet_periodBounds(const std::string& period, long* from, long* to);
// The T4 years offered: the two before this year, newest first.
std::vector<int> cabinet_t4Years();
// YYYYMMDD of a date MMDDYY (decade letter); 0 when it is not one.
long cabinet_longDate(const std::string& mmddyy);
