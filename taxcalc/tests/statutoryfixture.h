#pragma once
// A payment filled the way the calculation frame fills one before the statutory steps run: one
// regular-time line of the period's gross, the employee's claims, no year to date. Tests adjust
// the record and run the steps they are about.

#include "cppei.h"
#include "incometax.h"
#include "paycodeentry.h"
#include "taxanalyzer.h"
#include "taxtable.h"
#include "workrecord.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct PaymentInput {
    int province = ProvONT;
    unsigned year = 2026;
    int month = 1;
    int day = 15;
    int periods = 52;
    double gross = 0;
    double federalClaim = 16452;
    double provincialClaim = 12989;
};

inline void loadTables(int province, unsigned year, int month) {
    taxtable_load(province, year, month);
    // The tax-table choice names the province whose adjustments run.
    g_provincialTaxTable.provinceIndex = province;
    g_provincialTaxTable.editionCode = g_taxYear.editionCode;
}

inline std::unique_ptr<WorkRecord> makePayment(const PaymentInput& s) {
    loadTables(s.province, s.year, s.month);
    g_payCodeTable = {};
    g_payCodeTable.count = 1;
    g_payCodeTable.entry[1] = {"Regular", 'Y', 'Y', 'Y', 'S'};

    auto w = std::make_unique<WorkRecord>();
    work_clear(w.get());
    std::snprintf(w->employee, sizeof w->employee, "%s", "00001");
    std::snprintf(w->employeeFields[EmpPayPeriod], kEmployeeFieldSize, "%d", s.periods);
    std::snprintf(w->employeeFields[EmpPayCategory], kEmployeeFieldSize, "%s", "H");
    w->payFrequency = s.periods;
    w->paymentDay = s.day;
    w->paymentMonth = s.month;
    w->paymentYear = static_cast<int>(s.year);

    WorkResults& r = w->results;
    r.payFrequency = s.periods;
    r.td1Federal = s.federalClaim;
    r.td1Provincial = s.provincialClaim;
    r.gross = s.gross;
    r.taxableEarnings = s.gross;
    r.hoursByPayCode[1] = 40;
    r.wagesByPayCode[1] = s.gross;
    return w;
}

// The statutory steps in the frame's order.
inline void runStatutorySteps(WorkRecord* w) {
    calc_ei(w);
    calc_cpp(w);
    calc_federalTax(w);
}

// Keeps every grid the tax steps show.
class AnalyzerRecorder : public TaxAnalyzer {
public:
    struct Grid {
        std::string title;
        std::vector<AnalyzerRow> rows;
        double value(const std::string& label) const {
            for (const AnalyzerRow& r : rows) {
                if (r.label == label)
                    return r.value;
            }
            return -999999;
        }
    };
    AnalyzerRecorder() { previous_ = calc_setAnalyzer(this); }
    ~AnalyzerRecorder() override { calc_setAnalyzer(previous_); }
    void showGrid(const std::string& title, const std::vector<AnalyzerRow>& rows) override {
        grids.push_back({title, rows});
    }
    std::vector<Grid> grids;

private:
    TaxAnalyzer* previous_ = nullptr;
};
