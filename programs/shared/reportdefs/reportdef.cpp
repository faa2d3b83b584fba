/*
 * Holds the field catalogue of the custom payroll reports, reads and writes their definition
 * files, and parses and evaluates their calculations. A field number means something different for
 * each report type, and resolve turns type and number into title, name and width for all the
 * reportcat functions. Pay code and deduction columns come from the global tables, so those must
 * be loaded before the catalogue is asked. A calculation is typed as text, turned into terms by
 * ScanCalcToken, stored in the definition and later worked out by reportcalc_evaluate. Files
 * without a version line use older field numbers, which are converted once, while reading.
 */
#include "reportdef.h"

#include "deductiontable.h"
#include "numtext.h"
#include "paycodetable.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Counted without the line ending: 255 characters are accepted and 256 make the file unreadable.
constexpr size_t kLineLimit = 255;

// The title is also the column's width, so its leading and trailing blanks count and must not be
// trimmed.
struct Entry {
    int number;
    const char* title;
    const char* name;
};

// Fixed entries; pay codes and deductions are made at run time.
const Entry kSummary[] = {
    {1, " EMPL  ", "Employee Number"},      {2, " NAME                      ", "Employee Name"},
    {3, " S.I.N.     ", "S.I.N."},          {4, " BRTH DATE ", "Birth Date"},
    {5, " STRT DATE ", "Start Date"},       {6, " TERM DATE ", "Termination Date"},
    {7, " DEP ", "Department Number"},      {8, " CHEQUE NO. ", "Cheque Number"},
    {9, " CHEQ DATE ", "Cheque Date"},      {46, "   H.P. PAID", "Holiday Pay Paid"},
    {47, "   H.P. WHLD", "Holiday Pay Withheld"}, {48, "   GROSS PAY", "Gross Pay"},
    {49, "     NET PAY", "Net Pay"},        {50, "    ADVANCES", "Advances"},
    {51, "     BONUSES", "Bonus Payments"}, {52, "     COMMISS", "Commissions"},
    {53, "    LUMP SUM", "Lump Sum Payments"}, {54, "     INC TAX", "Income Tax Withheld"},
    {55, "      C.P.P.", "C.P.P."},         {56, "        E.I.", "E.I."},
    {57, "    INS EARN", "Insurable Earnings"}, {58, "     INS WKS", "Insurable Hours"},
};

// Numbers from 26 on are deductions and are resolved before this table is searched.
const Entry kEmployee[] = {
    {1, " EMPL  ", "Employee Number"},
    {2, " NAME                      ", "Employee Name"},
    {3, " ADDRESS                   ", "Address"},
    {4, " CITY AND PROVINCE         ", "City and Province"},
    {5, " POST CD ", "Postal Code"},
    {6, " PHONE NUMBER ", "Phone Number"},
    {7, " S.I.N.      ", "S.I.N."},
    {8, " BRTH DATE ", "Birth Date"},
    {9, " PAY PER ", "Pay Period"},
    {10, "   REG. RATE", "Regular Rate"},
    {11, "    OVT RATE", "Overtime Rate"},
    {12, " TD1 FED ", "TD1 Net - Fed"},
    {13, " TD1 PROV", "TD1 Net - Prov"},
    {14, " HOLIDAY %  ", "Holiday Pay %"},
    {15, " MON FLG ", "Monthly Flag"},
    {16, " PAY CAT ", "Pay Category"},
    {17, " UI XMPT? ", "E.I. Exempt?"},
    {18, " CP XMPT? ", "C.P.P. Exempt?"},
    {19, "     ADVANCE", "Advance"},
    {20, " STRT DATE ", "Start Date"},
    {21, " TERM DATE ", "Termination Date"},
    {22, " COST ACCT ", "Cost Account"},
    {23, " DPT ", "Department Number"},
    {24, " PRSC AREA ", "Prescribed Area"},
    {25, " SNTY ", "Seniority"},
};

const Entry kYearToDate[] = {
    {1, " EMPL  ", "Employee Number"},     {2, " NAME                      ", "Employee Name"},
    {39, "     HP PAID", "Holiday Pay Paid"}, {40, "  HP WITHELD", "Holiday Pay Withheld"},
    {41, "   GROSS PAY", "Gross Pay"},     {42, "     NET PAY", "Net Pay"},
    {43, "   BONUS PAY", "Bonus Payments"}, {44, " COMMISSIONS", "Commissions"},
    {45, " EI EARNINGS", "E.I. Earnings"}, {46, "     INC TAX", "Income Tax Withheld"},
    {47, "         CPP", "C.P.P Withheld"}, {48, "         UIC", "U.I.C Withheld"},
    {73, " DEP", "Department Number"},
};

// Left at its defaults for a number outside the catalogue. A pay code or deduction that is not set
// up differs from that: it has a width and the name "Undefined", but defined stays false.
struct Resolved {
    std::string title, name;
    int width = 0;
    bool defined = false;
};

// Entries count from 1. The result is 12 characters: the name cut or padded on the left to 8, a
// blank and the three-letter suffix, so REG gives "     REG HRS". A code beyond the table or
// without a name gives an empty title, which runTime takes as undefined.
std::string payCodeTitle(int i, const char* suffix) {
    if (i < 1 || i > g_payCodeTable.count || !g_payCodeTable.entry[i].name[0])
        return "";
    char text[24];
    std::snprintf(text, sizeof text, "%8.8s %s", g_payCodeTable.entry[i].name, suffix);
    return text;
}

std::string deductionTitle(int i) {
    if (i < 1 || i > g_deductionTable.count || !g_deductionTable.entry[i].name[0])
        return "";
    char text[24];
    // Cuts long names to 12 characters and right-aligns short ones, to match the width set in
    // runTime.
    std::snprintf(text, sizeof text, "%12.12s", g_deductionTable.entry[i].name);
    return text;
}

Resolved runTime(const std::string& title, const std::string& name) {
    Resolved r;
    // Set even when there is no title, so an undefined column still takes up its 12 places.
    r.width = 12;
    r.title = title;
    r.defined = !title.empty();
    r.name = r.defined ? name : "Undefined";
    return r;
}

Resolved resolve(int type, int n) {
    // Field 0, an unused position in a definition, stops here along with numbers past the end.
    if (n < 1 || n >= reportcat_size(type))
        return {};
    // The width is taken from the title's length. A number not in the table gives an empty result.
    auto fixed = [&](const Entry* table, size_t count) -> Resolved {
        for (size_t i = 0; i < count; ++i)
            if (table[i].number == n)
                return {table[i].title, table[i].name, static_cast<int>(std::strlen(table[i].title)), true};
        return {};
    };
    auto payName = [](int i, const char* suffix) {
        return i >= 1 && i <= g_payCodeTable.count ? std::string(g_payCodeTable.entry[i].name) + suffix : "";
    };
    auto dedName = [](int i) {
        return i >= 1 && i <= g_deductionTable.count ? std::string(g_deductionTable.entry[i].name) : "";
    };
    switch (type) {
    case ReportMonthly:
    case ReportYearly:
        if (n >= 10 && n <= 45) {
            // Hours and amounts alternate, two numbers for each pay code: 10 and 11 both give code
            // 1, 44 and 45 both give code 18. The integer division is what joins the pair.
            const int i = (n - 8) / 2;
            return (n % 2 == 0) ? runTime(payCodeTitle(i, "HRS"), payName(i, " Hrs"))
                                : runTime(payCodeTitle(i, "AMT"), payName(i, " Amt"));
        }
        // Deductions follow the fixed columns: 59 is deduction 1 and 82 is deduction 24.
        if (n >= 59)
            return runTime(deductionTitle(n - 58), dedName(n - 58));
        return fixed(kSummary, std::size(kSummary));
    case ReportEmployee:
        if (n >= 26)
            return runTime(deductionTitle(n - 25), dedName(n - 25));
        return fixed(kEmployee, std::size(kEmployee));
    case ReportYearToDate:
        // Unlike the summaries, the hours of all 18 codes come first and then the amounts: 3 is
        // the hours of code 1 and 21 its amount.
        if (n >= 3 && n <= 20)
            return runTime(payCodeTitle(n - 2, "HRS"), payName(n - 2, " Hrs"));
        if (n >= 21 && n <= 38)
            return runTime(payCodeTitle(n - 20, "AMT"), payName(n - 20, " Amt"));
        // Deductions 1 to 24. Number 73 behind them is the department and comes from the fixed
        // table.
        if (n >= 49 && n <= 72)
            return runTime(deductionTitle(n - 48), dedName(n - 48));
        return fixed(kYearToDate, std::size(kYearToDate));
    default:
        return {};
    }
}

// Reads the next line without its "\n"; false at the end of the file or for a line over the
// limit (then *tooLong is set).
bool nextLine(std::istream& in, std::string& line, bool* tooLong) {
    // A last line without "\n" still counts as a line.
    if (!std::getline(in, line))
        return false;
    // Accepts files with CR LF endings; otherwise the version line would not match and names would
    // keep the CR.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kLineLimit) {
        *tooLong = true;
        return false;
    }
    return true;
}

// These two types share one numbering, and with it the conversion of old field numbers.
bool isSummary(int type) {
    return type == ReportMonthly || type == ReportYearly;
}

} // namespace

const char* reportdef_extension(int type) {
    switch (type) {
    case ReportMonthly:
        return "csm";
    case ReportYearly:
        return "csy";
    case ReportEmployee:
        return "pam";
    case ReportYearToDate:
        return "pym";
    default:
        return "";
    }
}

int reportdef_typeOfMode(const std::string& mode) {
    if (mode == "0")
        return ReportMonthly;
    if (mode == "Y")
        return ReportYearly;
    if (mode == "E")
        return ReportEmployee;
    if (mode == "D")
        return ReportYearToDate;
    return 0;
}

// One more than the highest field number, so it is an exclusive limit: summary fields end at 82,
// employee fields at 50 and year-to-date fields at 73. An unknown type gives 0, so no number is
// valid for it.
int reportcat_size(int type) {
    switch (type) {
    case ReportMonthly:
    case ReportYearly:
        return 83;
    case ReportEmployee:
        return 51;
    case ReportYearToDate:
        return 74;
    default:
        return 0;
    }
}

std::string reportcat_title(int type, int field) {
    return resolve(type, field).title;
}

int reportcat_width(int type, int field) {
    return resolve(type, field).width;
}

// Numbers below 10 are padded so the list lines up, as in " 7. Department Number". A pay code that
// is not set up still gets a line, such as "12. Undefined"; only a number outside the catalogue
// gives an empty text.
std::string reportcat_setupText(int type, int field) {
    const Resolved r = resolve(type, field);
    if (r.name.empty())
        return "";
    char text[64];
    std::snprintf(text, sizeof text, "%2d. %s", field, r.name.c_str());
    return text;
}

bool reportcat_isDefined(int type, int field) {
    return resolve(type, field).defined;
}

// The code depends on the type as well as the field: the department is '@' in the summaries and
// the year-to-date report but 'C' in the employee report. 'G' goes to the date fields and 'A' to
// the employee number. The number is not checked against the catalogue's size.
char reportcat_fieldType(int type, int n) {
    switch (type) {
    case ReportMonthly:
    case ReportYearly:
        if (n == 1)
            return 'A';
        if (n == 4 || n == 5 || n == 6 || n == 9)
            return 'G';
        return n >= 10 ? 'C' : '@';
    case ReportEmployee:
        if (n == 1)
            return 'A';
        if (n == 8 || n == 20 || n == 21)
            return 'G';
        if ((n >= 10 && n <= 13) || n == 19 || n == 22 || n == 23 || n >= 26)
            return 'C';
        return '@';
    case ReportYearToDate:
        if (n == 1)
            return 'A';
        return n == 2 || n == 73 ? '@' : 'C';
    default:
        return '@';
    }
}

// Returns 1 when the file was read and 0 otherwise. The definition is cleared first and filled as
// lines arrive, so after a 0 it may be partly filled and should not be used.
int reportdef_read(int type, const char* path, ReportDefinition* d) {
    *d = ReportDefinition{};
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        return 0;
    const int size = reportcat_size(type);
    if (size == 0)
        return 0;
    std::string line;
    bool tooLong = false;
    if (!nextLine(in, line, &tooLong))
        return 0;
    // The version line is optional. Without it the line just read is already the report's name,
    // and the file counts as older.
    if (line == "v1996" || line == "v2000") {
        d->version = line;
        if (!nextLine(in, line, &tooLong))
            return 0;
    }
    d->name = text_trimmedRight(line);
    const bool older = d->version.empty();
    // Only monthly files have this line. Reading it for another type would take the first field
    // number and shift all that follow.
    if (type == ReportMonthly) {
        if (!nextLine(in, line, &tooLong))
            return 0;
        d->grouping = !line.empty() && line[0] >= '0' && line[0] <= '9' ? line[0] - '0' : 0;
    }
    for (int i = 0; i < kReportFields; ++i) {
        if (!nextLine(in, line, &tooLong))
            return 0;
        // Older summaries had 18 fewer pay code columns, so everything behind them moves up: 28
        // becomes 46, while 27 stays. Text that is not a number gives 0, an empty position.
        int n = std::atoi(line.c_str());
        if (older && isSummary(type) && n > 27)
            n += 18;
        if (older && type == ReportYearToDate && n == 31)
            n = 43;
        // Checked after the conversion, so the limit is that of the current catalogue: an old 64
        // becomes 82 and passes, 65 becomes 83 and is refused.
        if (n < 0 || n >= size)
            return 0;
        d->fields[static_cast<size_t>(i)] = n;
    }
    if (type == ReportEmployee)
        return 1;
    // A file that ends after its fields is complete and has no calculations. An overlong line also
    // ends the reading, so the flag is needed to tell the two apart.
    if (!nextLine(in, line, &tooLong))
        return tooLong ? 0 : 1;
    const int count = std::atoi(line.c_str());
    // Refused before the count is used, as it drives the index into a fixed array. The term count
    // below is checked for the same reason.
    if (count < 0 || count > kReportCalculations)
        return 0;
    d->calculationCount = count;
    for (int c = 0; c < count; ++c) {
        ReportCalculation& calc = d->calculations[static_cast<size_t>(c)];
        if (!nextLine(in, calc.title, &tooLong) || !nextLine(in, line, &tooLong))
            return 0;
        calc.termCount = std::atoi(line.c_str());
        if (calc.termCount < 1 || calc.termCount > kReportTerms)
            return 0;
        for (int t = 0; t < calc.termCount; ++t) {
            ReportTerm& term = calc.terms[static_cast<size_t>(t)];
            std::string op, kind, value, bracket;
            // Every term takes four lines, and a blank one still counts. An empty operator is read
            // as '+', an empty kind or bracket as a blank.
            if (!nextLine(in, op, &tooLong) || !nextLine(in, kind, &tooLong) || !nextLine(in, value, &tooLong) ||
                !nextLine(in, bracket, &tooLong))
                return 0;
            term.op = op.empty() ? '+' : op[0];
            term.kind = kind.empty() ? ' ' : kind[0];
            term.value = num_parse(value);
            term.bracket = bracket.empty() ? ' ' : bracket[0];
            // Field references move with the field numbers, so an old 30 becomes 48, the gross
            // pay. A 'K' term is a constant and must keep its value: K100 stays 100.
            if (older && isSummary(type) && term.kind != 'K' && term.value > 27)
                term.value += 18;
            // Only field references are limited by the catalogue; a constant may be larger, and
            // the value of an 'R' term is not used.
            if (term.kind != 'K' && term.kind != 'R' && (term.value < 0 || term.value >= size))
                return 0;
        }
    }
    return 1;
}

bool reportdef_write(int type, const char* path, const ReportDefinition& d) {
    std::ostringstream out;
    // A definition read from an older file has an empty version but its numbers are already
    // converted. Writing v1996 keeps the next read from adding 18 a second time.
    out << (d.version == "v2000" ? "v2000" : "v1996") << "\n";
    out << d.name << "\n";
    if (type == ReportMonthly)
        out << d.grouping << "\n";
    for (int n : d.fields)
        out << n << "\n";
    if (type != ReportEmployee) {
        out << d.calculationCount << "\n";
        for (int c = 0; c < d.calculationCount && c < kReportCalculations; ++c) {
            const ReportCalculation& calc = d.calculations[static_cast<size_t>(c)];
            // The title is right-aligned to 12 characters; a longer one is not cut.
            out << num_printf("%12s", calc.title.c_str()) << "\n" << calc.termCount << "\n";
            for (int t = 0; t < calc.termCount && t < kReportTerms; ++t) {
                const ReportTerm& term = calc.terms[static_cast<size_t>(t)];
                out << term.op << "\n" << term.kind << "\n" << num_printf("%f", term.value) << "\n" << term.bracket << "\n";
            }
        }
    }
    const std::string target = path ? path : "";
    const std::string bytes = out.str();
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the old definition in a single step. mkstemp fills in the X's, which is why it gets
    // a writable copy ending in a zero.
    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // The mask can only be read by setting it, so it is put back at once. mkstemp creates files
    // for the owner alone; this gives the usual rights, for example 0644 with a mask of 022.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // A short write counts as a failure. The data is synced before the rename, so the final name
    // does not come to stand for contents that are not on disk yet.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    ::close(fd);
    // On failure the temporary file is removed and the earlier definition stays as it was.
    if (!written || std::rename(name.data(), target.c_str()) != 0) {
        ::unlink(name.data());
        return false;
    }
    return true;
}

// Accepts terms joined by + - * /, with brackets one level deep. A term is a field number, K and a
// constant, or a bare R. Returns an empty string on success and a message otherwise, in which case
// out holds the terms read so far. "48-(54+55)" gives +48, -54 with '(' and +55 with ')'.
std::string ScanCalcToken(int type, const std::string& text, const std::string& title, ReportCalculation* out) {
    *out = ReportCalculation{};
    out->title = num_printf("%12s", title.c_str());
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    };
    // Index of the first term in the open bracket, or -1 while none is open.
    int groupStart = -1;
    char op = '+';
    // Calculations may use amount columns but not the leading columns such as number and name, so
    // the lowest field is the first pay code column of the type.
    const int low = type == ReportYearToDate ? 3 : 10;
    const int high = type == ReportYearToDate ? 73 : 82;
    while (true) {
        skipBlanks();
        if (pos < text.size() && text[pos] == '(') {
            // A second '(' before the first is closed is refused: a term has room for one bracket
            // mark, and the evaluation knows one level.
            if (groupStart >= 0)
                return "Invalid calculation";
            groupStart = out->termCount;
            ++pos;
            skipBlanks();
        }
        // Tested before the term is read, so the store further down stays inside the array.
        if (out->termCount == kReportTerms)
            return "Invalid calculation";
        ReportTerm term;
        // The evaluation starts from 0, so the first term has to be added.
        term.op = out->termCount == 0 ? '+' : op;
        if (pos < text.size() && (text[pos] == 'K' || text[pos] == 'R'))
            term.kind = text[pos++];
        if (term.kind != 'R') {
            // A value must begin with a digit, so signs such as "K-5" are refused. Empty text and
            // a trailing operator as in "48+" end here too.
            if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos])))
                return "Invalid calculation";
            const size_t start = pos;
            while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.'))
                ++pos;
            term.value = num_parse(text.substr(start, pos - start));
            if (term.kind == ' ') {
                const int n = static_cast<int>(term.value);
                // A pay code or deduction that is not set up is refused even when its number is in
                // range. The test comes after the range check on a whole number, so fractions are
                // cut first.
                if (n < low || n > high || !reportcat_isDefined(type, n))
                    return "Invalid field number";
            }
        }
        if (groupStart == out->termCount)
            term.bracket = '(';
        out->terms[static_cast<size_t>(out->termCount++)] = term;
        skipBlanks();
        if (pos < text.size() && text[pos] == ')') {
            if (groupStart < 0)
                return "Invalid calculation";
            ReportTerm& last = out->terms[static_cast<size_t>(out->termCount - 1)];
            // A bracket around one term changes nothing and the term cannot carry both marks, so
            // "(48)" is stored as plain 48. Leaving ')' there would close a group that has no
            // start.
            if (out->termCount - 1 == groupStart)
                last.bracket = ' ';
            else
                last.bracket = ')';
            groupStart = -1;
            ++pos;
            skipBlanks();
        }
        if (pos >= text.size())
            break;
        const char c = text[pos];
        // Also catches digits after R, as in "R5", and a second ')'.
        if (c != '+' && c != '-' && c != '*' && c != '/')
            return "Invalid calculation";
        op = c;
        ++pos;
    }
    if (groupStart >= 0 || out->termCount == 0)
        return "Invalid calculation";
    return "";
}

// Rebuilds the typed form from the terms. The first operator is left out, as ScanCalcToken sets it
// to '+' itself.
std::string reportcalc_text(const ReportCalculation& c) {
    std::string text;
    for (int i = 0; i < c.termCount && i < kReportTerms; ++i) {
        const ReportTerm& t = c.terms[static_cast<size_t>(i)];
        if (i > 0)
            text += t.op;
        if (t.bracket == '(')
            text += '(';
        if (t.kind == 'K' || t.kind == 'R')
            text += t.kind;
        // Written without decimals, so field 48 appears as 48 and not as 48.000000.
        if (t.kind != 'R')
            text += num_printf("%.f", t.value);
        if (t.bracket == ')')
            text += ')';
    }
    // Blanks are dropped from the finished text, so it is compact however the calculation was
    // typed.
    std::string out;
    for (char ch : text)
        if (ch != ' ')
            out += ch;
    return out;
}

namespace {

double apply(char op, double left, double right) {
    switch (op) {
    case '-':
        return left - right;
    case '*':
        return left * right;
    case '/':
        // A division by zero gives 0 for this step only; the T4 formula's rule (the whole
        // result 0) is not the custom reports'.
        return right == 0 ? 0 : left / right;
    // An operator other than the three above counts as '+'.
    default:
        return left + right;
    }
}

} // namespace

// Works from left to right without operator precedence: K2+K3*K4 gives (2 + 3) * 4 = 20, not 14.
// Only brackets change the order.
double reportcalc_evaluate(const ReportCalculation& c, const std::function<double(int field)>& fieldValue) {
    auto valueOf = [&](const ReportTerm& t) {
        if (t.kind == 'K')
            return t.value;
        // An 'R' term asks the callback for field 0, so the callback must have an answer for that
        // number too.
        return fieldValue(t.kind == 'R' ? 0 : static_cast<int>(t.value));
    };
    double result = 0;
    const int count = std::min(c.termCount, kReportTerms);
    for (int i = 0; i < count; ++i) {
        const ReportTerm& t = c.terms[static_cast<size_t>(i)];
        double operand = valueOf(t);
        // The group is worked out on its own first, then joined to the result with the operator of
        // its first term. In K10-(K2+K3) the operand grows from 2 to 5 and the result is 10 - 5 =
        // 5.
        if (t.bracket == '(') {
            int j = i + 1;
            for (; j < count; ++j) {
                const ReportTerm& u = c.terms[static_cast<size_t>(j)];
                operand = apply(u.op, operand, valueOf(u));
                if (u.bracket == ')')
                    break;
            }
            // Moves to the closing term so that the group is not counted again. If no ')' was
            // found, the group runs to the last term and the outer loop ends.
            i = j;
        }
        result = apply(t.op, result, operand);
    }
    // A result too large for the report becomes 0, not the limit. The test comes before rounding,
    // so infinities and NaN do not reach it.
    if (!std::isfinite(result) || result > 99999999.0 || result < -99999999.0)
        return 0;
    return num_roundCents(result);
}

// Returns the first message from ScanCalcToken, or an empty string when all went well. After a
// message, calculationCount covers just the calculations before the failing one.
std::string reportdef_fromSetup(int type, const std::string& name, int grouping, const std::vector<int>& fields,
                                const std::vector<SetupCalculation>& calculations, ReportDefinition* out) {
    *out = ReportDefinition{};
    // The numbers from the set-up use the current catalogue; with a version set, reading the file
    // back does not convert them.
    out->version = "v1996";
    out->name = name;
    out->grouping = type == ReportMonthly ? grouping : 0;
    // Positions beyond the given list keep their default, and surplus entries are ignored.
    for (size_t i = 0; i < fields.size() && i < kReportFields; ++i)
        out->fields[i] = fields[i];
    // Employee reports have no calculations, matching what the reader and the writer do.
    if (type == ReportEmployee)
        return "";
    for (size_t i = 0; i < calculations.size() && i < kReportCalculations; ++i) {
        const std::string message =
            ScanCalcToken(type, calculations[i].text, calculations[i].title, &out->calculations[i]);
        if (!message.empty())
            return message;
        ++out->calculationCount;
    }
    return "";
}
