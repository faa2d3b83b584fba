#pragma once
// One employee's T4 slip amounts for a T4 year, from the year-to-date record (the active file or
// a prior year's) or from the cheque history of a date range, with the deduction boxes of the
// in-memory deduction table and the pension-adjustment formula.
//
// The employee master is read through its procedural path (kit files 1 to 3), the year-to-date
// file through its own (kit files 4 and 5); the caller opens them. The cheque history goes
// through the two record objects of the run.

#include "boxformula.h"
#include "t4chequehistory.h"
#include "t4years.h"

#include <array>
#include <memory>
#include <string>

class CPayrollLiveFile;
class CPayrollLiveDetailFile;

// Master fields the slips read by number.
enum T4MasterField {
    T4M_SIN = 6,
    T4M_CPP_EXEMPT = 16,
    T4M_EI_EXEMPT = 15,
    T4M_DEPARTMENT = 21,
    T4M_BANK_NUMBER = 100,
    T4M_BRANCH_NUMBER = 101,
    T4M_ACCOUNT_NUMBER = 102,
    T4M_FIRST_NAME = 104,
    T4M_LAST_NAME = 105,
    T4M_INITIAL = 106,
    T4M_PROVINCE = 109,
    T4M_DENTAL = 119,
};

// Year-to-date fields the slips read by number (amounts in cents).
enum T4YearToDateField {
    T4Y_GROSS = 39,
    T4Y_CPP_EARNINGS = 41,
    T4Y_COMMISSIONS = 42,
    T4Y_EI_EARNINGS = 43,
    T4Y_FEDERAL_TAX = 44,
    T4Y_CPP = 45,
    T4Y_EI = 46,
    T4Y_DEDUCTION_1 = 47,
};

inline constexpr int kT4Boxes = 87; // box numbers 0 to 86

struct T4SlipData {
    std::string employee; // five characters, zero-padded; empty when the employee is unknown
    std::string firstName, lastName, initial;
    std::string pensionNumber;
    std::array<std::string, 123> master{}; // fields 1 to 122, right-trimmed
    std::array<std::string, 154> ytd{};    // fields 1 to 153, cents as text
    double box14 = 0, box16 = 0, box16A = 0, box18 = 0, box22 = 0, box24 = 0, box26 = 0;
    double commissions = 0;
    double box52 = 0;
    std::array<double, kT4Boxes> box{};
    std::array<double, 25> deductions{}; // 1 to 24, dollars
};

enum class T4Source { ActiveYear, PriorYear, DateRange };

// What a T4 run totals by: the year, the data source, the pension setup and the cheque history.
struct T4Run {
    int year = 2025;
    T4Source source = T4Source::ActiveYear;
    std::string rangeStart = "20250101", rangeEnd = "20251231"; // YYYYMMDD, inclusive
    std::string pensionNumber;
    std::string pensionFormulaText;
    Formula pension;             // as last parsed
    bool pensionParsed = false;  // box 52 comes only from a formula that parsed
    CPayrollLiveFile* live = nullptr;
    CPayrollLiveDetailFile* detail = nullptr;
    // The cheque history read once for all the run's slips (the list, the prints, the e-file,
    // the summary and the export); copies of the run share it.
    std::shared_ptr<T4ChequeHistory> history = std::make_shared<T4ChequeHistory>();
};

// Fills the slip of the employee (any spelling of the number); the slip stays empty when the
// employee is not in the master. The year's maxima are those of the tax tables last loaded.
void t4_buildSlip(const T4Run& run, const char* employee, T4SlipData* slip);

// The amount of year-to-date field n of a slip in dollars.
double t4_ytdDollars(const T4SlipData& slip, int field);

// The box-26 ceiling of the loaded year: the pensionable-earnings maximum to 2023, the second,
// additional ceiling from 2024.
double t4_pensionableCeiling(int year);
