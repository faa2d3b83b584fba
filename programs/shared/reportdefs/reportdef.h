#pragma once
// User-defined payroll reports: the definition files (".csm", ".csy", ".pam", ".pym") with
// their field catalogues, the calculations (their scanner and evaluator), and the runner that
// writes a definition's report text or spreadsheet.

#include <array>
#include <functional>
#include <string>
#include <vector>

enum ReportDefType { ReportMonthly = 1, ReportYearly = 2, ReportEmployee = 3, ReportYearToDate = 4 };

inline constexpr int kReportFields = 15;
inline constexpr int kReportCalculations = 9;
inline constexpr int kReportTerms = 12;

struct ReportTerm {
    char op = '+';
    char kind = ' '; // 'K' constant, ' ' field, 'R' reads field 0
    char bracket = ' ';
    double value = 0;
};

struct ReportCalculation {
    std::string title; // as stored, "%12s"
    int termCount = 0;
    std::array<ReportTerm, kReportTerms> terms{};
};

struct ReportDefinition {
    std::string version; // "v1996", "v2000", or empty for an older file
    std::string name;
    int grouping = 0; // monthly only: 0, 1 by department, 2 and a page per department
    std::array<int, kReportFields> fields{};
    int calculationCount = 0;
    std::array<ReportCalculation, kReportCalculations> calculations{};
};

// The extension of a type ("csm", "csy", "pam", "pym"); "" for none.
const char* reportdef_extension(int type);
// The type of a setup mode ("0", "Y", "E", "D"); 0 for none.
int reportdef_typeOfMode(const std::string& mode);

// Reads a definition; 1 on success, 0 when the file cannot be opened or lies outside the
// format (more than 9 calculations, a term count outside 1 to 12, a field number outside the
// type's catalogue, a line over 255 characters). An older file (no version line) is brought to
// the current numbering.
int reportdef_read(int type, const char* path, ReportDefinition* definition);
// Writes the definition in the current form ("v1996" unless it was read as "v2000"); false
// when the file cannot be written. A new file replaces the old one only once written whole.
bool reportdef_write(int type, const char* path, const ReportDefinition& definition);

// Field catalogues. Entry 0 is empty; run-time entries (pay codes, deductions) take the loaded
// titles.
int reportcat_size(int type); // 83, 51 or 74
std::string reportcat_title(int type, int field);
int reportcat_width(int type, int field);
// The setup program's text: "%2d. %s" of the number and the setup name, "" for no entry.
std::string reportcat_setupText(int type, int field);
// Whether the setup text names an entry that is not "Undefined".
bool reportcat_isDefined(int type, int field);
// 'A', 'G', 'C' or '@'.
char reportcat_fieldType(int type, int field);

// Scans a calculation text (field numbers or 'K' constants, joined by operators, one level of
// brackets) into terms; "" when it parsed, else the message ("Invalid calculation", "Invalid
// field number"). The title is stored "%12s".
std::string ScanCalcToken(int type, const std::string& text, const std::string& title, ReportCalculation* out);
// The calculation's text rebuilt from its terms, as the setup program shows a loaded one.
std::string reportcalc_text(const ReportCalculation& calculation);

// The value of a calculation: strictly left to right with one level of brackets; a division by
// zero gives 0 for that step; a result beyond 99,999,999 either way gives 0; rounded to cents.
// A term of kind 'R' reads field 0.
double reportcalc_evaluate(const ReportCalculation& calculation, const std::function<double(int field)>& fieldValue);

// What the setup program's Save makes of its lists: the fields in order, each calculation row
// (text and title) scanned; "" when every row parsed, else the first row's message and the
// definition is not to be written.
struct SetupCalculation {
    std::string text, title;
};
std::string reportdef_fromSetup(int type, const std::string& name, int grouping, const std::vector<int>& fields,
                                const std::vector<SetupCalculation>& calculations, ReportDefinition* out);
