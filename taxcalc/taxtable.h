#pragma once
// Tax constants and bracket tables of the tax years 2013 to 2026, compiled into the program.
// taxtable_load puts the tables of one year (and, for 2025, one edition) into the process-wide
// tables below and copies one province's rows into the current provincial table, which the
// engine of that year reads. The tables hold the last year loaded.

#include <cstdint>

inline constexpr int kMaxTaxRows = 8;
inline constexpr int kProvinceSlots = 16; // indexes 1 to 13 used
inline constexpr int kProvinceCount = 13;
inline constexpr int kFirstTableYear = 2013;
inline constexpr int kLastTableYear = 2026;

// Province index: the order of every province table.
enum ProvinceIndex {
    ProvBC = 1,
    ProvAB = 2,
    ProvSASK = 3,
    ProvMAN = 4,
    ProvONT = 5,
    ProvNB = 6,
    ProvNS = 7,
    ProvPEI = 8,
    ProvNFLD = 9,
    ProvNWT = 10,
    ProvCAN = 11, // employment outside the provinces
    ProvYK = 12,
    ProvNU = 13,
};

struct ProvinceName {
    const char* code;      // "SASK", as the tax-table choice holds it
    const char* twoLetter; // "SK"
    const char* name;      // "Saskatchewan"
};
// Element 0 is empty; 1 to 13 follow ProvinceIndex.
extern const ProvinceName kProvinceNames[kProvinceCount + 1];
// Province index of a province code or two-letter code, 0 when none.
int taxtable_provinceIndex(const char* code);

struct TaxYearConstants {
    int32_t taxYear;     // the year last passed to taxtable_setYearConstants; selects the engine
    int32_t editionCode; // month digit and two-digit year (126 = January 2026)
    double CPP_MAX_EARNINGS;
    double CPP2_MAX_EARNINGS; // the second ceiling; equal to CPP_MAX_EARNINGS before 2024
    double cppBasicExemption;
    double CPP_MAX;
    double CPP2_MAX;     // 0 before 2024
    double CPP_BASE_MAX; // the base (4.95%) part of CPP_MAX; read by the 2023 and later steps
    double CPP_PER;
    double CPP2_PER;
    double EI_MAX_EARNINGS;
    double UIC_PER;
    double UIC_MAX;
    double employmentCredit; // Canada employment amount
};

struct TaxRow {
    double income;   // lower bound of the row
    double rate;     // Rate V
    double constant; // Constant K
};

struct FederalTaxTable {
    int32_t rowCount;
    TaxRow rows[kMaxTaxRows + 1]; // rows 1 to rowCount
    double basicAmount;
};

struct LumpSumRateTable {
    int32_t rowCount;
    double income[kMaxTaxRows + 1]; // rows 1 to rowCount
    double rate[kMaxTaxRows + 1];
};

struct ProvinceSlot {
    int32_t rowCount;
    int32_t index;
    double basicAmount;
    double vacationPercent;       // default vacation percentage proposed for new employees
    TaxRow rows[kMaxTaxRows + 1]; // rows 1 to rowCount
};

struct ProvinceTaxTables {
    ProvinceSlot slot[kProvinceSlots]; // indexed by province index
};

// The current provincial table: the header comes from the client's tax-table choice, the rows
// from taxtable_load.
struct ProvincialTaxTable {
    char name[12];
    int32_t provinceIndex;
    int32_t editionCode;
    int32_t taxYear;      // two-digit year of the edition code + 2000
    int32_t editionMonth; // first digit of the edition code
    int32_t rowCount;
    double income[kMaxTaxRows + 1]; // rows 1 to 8
    double rate[kMaxTaxRows + 1];
    double constant[kMaxTaxRows + 1];
};

// The process-wide tax tables, one set per program, owned by the loader. Before any load the
// year constants hold 2026 and every row count is 0.
extern TaxYearConstants g_taxYear;
extern FederalTaxTable g_federalTaxTable;
extern LumpSumRateTable g_lumpSumRates;
extern ProvinceTaxTables g_provinceTaxTables;
extern ProvincialTaxTable g_provincialTaxTable;

// Stores the year as the tax year in force and, for 2012 to 2026, that year's constants; other
// years keep the constants they had. Years below 2024 get no second ceiling or second maximum.
void taxtable_setYearConstants(unsigned taxYear);
// Loads the tables of the year (2025: edition month 7 or -1 the July edition, any other the
// January one; years outside 2013 to 2025 the 2026 tables) and copies the province's rows into
// the current provincial table. A province index outside 1 to 13 leaves it with no rows.
void taxtable_load(int province, unsigned taxYear, int editionMonth);
// Starts province slot `province` with no rows; taxtable_addRow appends to it.
void taxtable_openProvince(int province, double basicAmount, double vacationPercent);
void taxtable_addRow(double income, double rate, double constant);

// Edition code the loader sets for a year and edition month (2025: 725 or 125; other years
// outside 2013 to 2025: 126).
int taxtable_editionCode(unsigned taxYear, int editionMonth);
// Whether a year has compiled-in tables (2013 to 2026). Callers refuse other years with a
// message instead of computing with the last tables loaded.
bool taxtable_hasYear(int taxYear);
