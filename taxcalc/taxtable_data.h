#pragma once
// The compiled-in figures of the tax tables (taxtable_data.cpp, generated). The loader reads
// them; nothing else should.

#include <cstdint>

namespace taxdata {

// Jurisdiction of a figure: 0 federal, else the province index.
enum TaxJurisdiction {
    FED = 0,
    BC = 1,
    AB = 2,
    SASK = 3,
    MAN = 4,
    ONT = 5,
    NB = 6,
    NS = 7,
    PEI = 8,
    NFLD = 9,
    NWT = 10,
    CAN = 11,
    YK = 12,
    NU = 13,
};

struct YearConstantsRow {
    int year;
    double ympe, yampe, basicExemption, cppRate, cppMax, cppBaseMax, cpp2Rate, cpp2Max;
    double eiMaxEarnings, eiRate, eiMax, employmentCredit;
};

struct BasicAmountRow {
    int editionCode;
    int jurisdiction;
    double basicAmount;
};

struct BracketRow {
    int editionCode;
    int jurisdiction;
    double income, rate, constant;
};

// The constants of the provincial adjustments of one edition; 0 where the edition has none.
struct AdjustmentRow {
    int editionCode;
    double onSurtaxT1, onSurtaxT2, onReductionR;
    double bcReductionMax, bcPhaseoutStart, bcPhaseoutRate, bcPhaseoutEnd;
    double peSurtaxThreshold, peSurtaxRate;
    double ytSurtaxThreshold, ytSurtaxRate;
    double ytK4pRate;
    double abK5pThreshold, abK5pFactor;
    double nsSupplementLower, nsSupplementUpper, nsSupplementRate;
};

extern const YearConstantsRow kYearConstantsRows[];
extern const int kYearConstantsRowCount;
extern const BasicAmountRow kBasicAmountRows[];
extern const int kBasicAmountRowCount;
extern const BracketRow kBracketRows[];
extern const int kBracketRowCount;
extern const AdjustmentRow kAdjustmentRows[];
extern const int kAdjustmentRowCount;

} // namespace taxdata
