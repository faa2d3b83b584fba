#pragma once
// What the statutory-deduction and income-tax steps do differently from one tax year to the
// next. The steps exist once; each reads the rules of the tax year in force.

#include "taxtable_data.h"

// How the CPP contribution enters income tax.
enum class CppCredit {
    Whole,     // the credit on the whole contribution, capped at CPP_MAX; no deduction
    BasePart,  // the enhanced part (1 of 5.95 points) deducted, the credit on the base part
    FirstOnly, // as BasePart on the first contribution; the second deducted whole, no credit
};

struct TaxYearRules {
    int year;
    // CPP.
    bool cppNoExemptionOnVacationPayout; // a vacation payout without time off takes no exemption
    bool cppReportsExemption;            // writes the CPP exemption used value
    bool cppZeroingClearsEarnings;       // the zeroing rules also clear the CPP earnings
    bool lumpSumNoCppEi;                 // a lump sum pays no CPP and no EI
    bool cppTwoContributions;            // first and second contributions
    // EI.
    bool eiHoursByType; // hours of 'B'/'C' pay codes and a salaried employee's code 1 left out;
                        // default hours by frequency; the EI week rule
    // Federal and provincial tax.
    bool unionDuesReduceTaxable; // the taxable earnings lose the union dues as well
    bool lumpSumRates;           // lump sums taxed at the flat rates
    CppCredit cppCredit;
    bool nlLevyInTax;       // the Newfoundland and Labrador levy is added to the tax
    bool nlLevy;            // the levy is computed (shown in the grids)
    bool nsBasicSupplement; // Nova Scotia's income-tested supplement to the basic amount
    bool gridEveryPass;     // the federal grid is shown at the end of every pass
    bool provGridOldForm;   // provincial grid without "t_v2", ending with "t2 (tax)"
    bool provGridK5p;       // provincial grid with "K5P"
};

// The rules of a tax year, nullptr for a year without an engine.
const TaxYearRules* taxrules_forYear(int taxYear);
// The rules of the tax year in force.
const TaxYearRules* taxrules_current();
// The constants of the provincial adjustments of an edition, nullptr when there is none.
const taxdata::AdjustmentRow* taxrules_adjustments(int editionCode);
