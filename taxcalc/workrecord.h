#pragma once
// The per-payment work record: everything about one payment being calculated. The pay run fills
// the inputs, the calculation engine writes the results block, printing and posting read it.
// It is plain data: cleared to zeros before it is filled and copied byte for byte (Split Line
// copies one record into several), so it must stay trivially copyable with these exact bounds.
// Indexed arrays start at element 1; element 0 is never used.

#include "paytransaction.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

inline constexpr int kEmployeeFieldCount = 122; // fields of the employee master record
inline constexpr int kEmployeeFieldSize = 128;
inline constexpr int kYtdFieldCount = 152; // fields of the year-to-date record
inline constexpr int kYtdFieldSize = 10;
inline constexpr int kMaxDeductions = 24;
inline constexpr int kMaxPayCodes = 18;
inline constexpr int kMaxTimeSheetLines = 50;
inline constexpr int kChequeOverrideCount = 33;

// Index of each cheque override in the override arrays; deduction d uses CheqOvDeduction1 + d - 1.
enum ChequeOverride {
    CheqOvEiPremium = 1,
    CheqOvEiWeek = 2,
    CheqOvCpp = 3,
    CheqOvIncomeTax = 4,
    CheqOvInsurableHours = 5,
    CheqOvWagesInsurable = 6,
    CheqOvPaymentType = 7,
    CheqOvVacationAmount = 8,
    CheqOvGrossAmount = 9,
    CheqOvDeduction1 = 10,
};

// Year-to-date field numbers that the engine and the printing read.
enum YtdField {
    YtdVacationPaid = 37,
    YtdVacationAccrued = 38,
    YtdGross = 39,
    YtdNet = 40,
    YtdCppEarnings = 41,
    YtdCommissions = 42,
    YtdEiEarnings = 43,
    YtdIncomeTax = 44,
    YtdCpp = 45, // first and second contributions together
    YtdEi = 46,  // 46 + d: deduction d
};

// Employee master field numbers that the engine reads.
enum EmployeeField {
    EmpDateOfBirth = 7,
    EmpPayPeriod = 8,
    EmpRegularRate = 9,
    EmpOvertimeRate = 10,
    EmpTd1Federal = 11,
    EmpHolidayPay = 12,
    EmpMonthlyFlag = 13,
    EmpPayCategory = 14,
    EmpEiExempt = 15,
    EmpCppExempt = 16,
    EmpAdvance = 17,
    EmpPrescribedArea = 22,
    EmpDeductionAmount1 = 25, // deduction d: 25 + 3(d - 1)
    EmpDeductionCode1 = 26,   // 26 + 3(d - 1)
    EmpDeductionMax1 = 27,    // 27 + 3(d - 1)
    EmpPayPeriodHours = 97,
    EmpChequeIssued = 98,
    EmpTd1Provincial = 99,
    EmpHolidayAccrue = 111,
    EmpHolidayExemptions = 112,
};

inline constexpr int empDeductionAmountField(int d) {
    return EmpDeductionAmount1 + 3 * (d - 1);
}
inline constexpr int empDeductionCodeField(int d) {
    return EmpDeductionCode1 + 3 * (d - 1);
}
inline constexpr int empDeductionMaxField(int d) {
    return EmpDeductionMax1 + 3 * (d - 1);
}

// The results block, cleared and rebuilt by every calculation.
struct WorkResults {
    double gross;
    double eiPremium;
    double netPay;
    double stubValue; // written and read only by the stub printing
    double td1Federal;
    double advanceRepayment;
    double bonusAmount;
    double cppContribution;
    double cppFirst;  // 2024 on
    double cppSecond; // 2024 on
    double cppEarnings;
    double cppExemptionUsed; // 1.0 when the basic exemption applied (2019 on)
    double prescribedArea;
    int32_t payFrequency;
    double provincialTax;
    double vacationWithheld;
    double vacationPaid;
    int32_t lineCount;
    double totalHours;
    int32_t reversal;
    double insurableEarnings;
    double insurableHours;
    int32_t noInsurableEarnings;
    int32_t hoursOverridePresent;
    char eiWeek;
    char deductionLineMark[kMaxTimeSheetLines + 1];
    double deductionLineTotal[kMaxDeductions + 1];
    int32_t deductionSetByTimeSheet[kMaxDeductions + 1];
    double deductionAmount[kMaxDeductions + 1];
    double deductionMax[kMaxDeductions + 1];
    double deductionResult[kMaxDeductions + 1]; // negative for an addition
    double hoursByPayCode[kMaxPayCodes + 1];
    double wagesByPayCode[kMaxPayCodes + 1];
    double rateByPayCode[kMaxPayCodes + 1];
    double lineHours[kMaxTimeSheetLines + 1];
    double lineAmount[kMaxTimeSheetLines + 1];
    int32_t lineJob[kMaxTimeSheetLines + 1];
    double commissions;
    char incomeTaxOverride;
    char cppOverride;
    char eiOverride;
    double incomeTaxOverrideAmount;
    double cppOverrideAmount;
    double eiOverrideAmount;
    char cppAgeExempt;
    double annualTaxableA1;
    double provSurtaxV1;
    double provLevyV2;
    double provReductionS;
    double reductionAdditionCopy; // Y of the Ontario reduction
    double basicFederalT3;
    double td1Provincial;
    double nonTaxableBenefits;
    double taxableBenefitsFirst;
    double taxableBenefits;
    double eiExemptAmounts;
    double cppExemptAmounts;
    double voluntaryTax;
    double taxableAllowances;
    double pensionPlan;
    double unionDues;
    double costingAmounts;
    double federalLabourShares;
    double provincialLabourShares;
    double provincialReductionAddition; // the sum of the F rules
    double basicProvincialT4;
    double netBasedDeductions;
    double totalDeductions;
    double advanceCarriedForward;
    double taxableEarnings;
    double savedGross;
    double incomeTax;
};

struct WorkRecord {
    // Inputs.
    char employee[6]; // "]]DEL" marks a deleted slot
    char employeeFields[kEmployeeFieldCount + 1][kEmployeeFieldSize];
    char ytdText[kYtdFieldCount + 1][kYtdFieldSize];
    double ytdAmount[kYtdFieldCount + 1];
    int32_t payTransactionNumber; // 1-based; 0 when the payment has none
    PayTransaction payTransaction;
    int32_t payLineCount;
    int32_t deductionEntryCount;
    char chequeDate[8];
    char payPeriodDate[8];
    char frequencyName[32];
    int32_t payFrequency;
    int32_t alreadyPaidInPeriod;
    int32_t paymentDay;
    int32_t paymentMonth;
    int32_t paymentYear;
    int32_t paidByDeposit;
    int32_t paymentKind; // 0 pay run; vacation payment 1, 2 or 3
    int32_t takesTimeOff;
    int32_t extraPayment;
    int32_t vacationOnBonus;
    int32_t lumpSum;
    int32_t advancePayment;
    int32_t netBasedPassNeeded;
    int32_t finalPayment;
    int32_t chequeNumber;

    WorkResults results;

    // Cheque overrides, indexed by ChequeOverride.
    int32_t overrideFlag[kChequeOverrideCount + 1];
    double overrideValue[kChequeOverrideCount + 1];

    int32_t analyzer; // 1 while Analyze Line recalculates: the tax steps show their grids
};

static_assert(std::is_trivially_copyable_v<WorkRecord>);
static_assert(std::is_standard_layout_v<WorkRecord>);
static_assert(sizeof(WorkRecord::employeeFields) == 123 * 128);
static_assert(sizeof(WorkRecord::ytdText) == 153 * 10);
static_assert(sizeof(WorkRecord::ytdAmount) == 153 * sizeof(double));
static_assert(sizeof(WorkResults::deductionLineMark) == 51);
static_assert(sizeof(WorkResults::deductionResult) == 25 * sizeof(double));
static_assert(sizeof(WorkResults::deductionSetByTimeSheet) == 25 * sizeof(int32_t));
static_assert(sizeof(WorkResults::hoursByPayCode) == 19 * sizeof(double));
static_assert(sizeof(WorkResults::lineJob) == 51 * sizeof(int32_t));
static_assert(sizeof(WorkRecord::overrideFlag) == 34 * sizeof(int32_t));
static_assert(sizeof(WorkRecord::overrideValue) == 34 * sizeof(double));

inline void work_clear(WorkRecord* w) {
    std::memset(w, 0, sizeof *w);
}
inline void work_clearResults(WorkRecord* w) {
    std::memset(&w->results, 0, sizeof w->results);
}
// A slot whose employee number begins "]]DEL" counts as deleted.
inline bool work_isDeleted(const WorkRecord& w) {
    return std::strncmp(w.employee, "]]DEL", 5) == 0;
}
