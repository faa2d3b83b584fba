#pragma once
// A client for the reversal tests: the sample client with the payroll GL accounts set (the
// holiday accrual account on request) and deposits enabled, payments posted with the pay run's
// driver, and what the books say, read from the files.

#include "payrundriver.h"
#include "tempfolder.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* kPayDate = "0115C6";

struct ReversalFixture {
    static void create(const TempFolder& folder, bool vacationAccrual, int pending, bool reconcile = false);
    // Posts the pending payments (the calculation's results, then shaped by the caller), or the
    // caller's own payments when `own` is set; with gl the GL live pairs and the reconciliation.
    static PayRunDriverResult post(const TempFolder& folder, bool gl,
                                   const std::function<void(std::vector<WorkRecord>&)>& shape,
                                   const std::function<std::vector<WorkRecord>()>& own = {});
    static std::map<std::string, std::string> snapshot(const TempFolder& folder);
    static std::vector<std::string> records(const TempFolder& folder, const std::string& name, int size);
};

// The books of one employee, and the GL sums, as numbers.
struct Books {
    std::map<std::string, double> batch, detail; // per account, in cents
    std::vector<double> ytd;                     // fields 1 to 70
    std::vector<double> jobs;                    // month and year cents of job 1
    double eiHours = 0, eiWages = 0;             // the week of the pay date
    std::string advance;                         // the master's Advance
};
// Opens the client's files for the reading (the kit must be free of other users).
Books books(const TempFolder& folder, const std::string& employee);
