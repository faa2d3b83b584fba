/*
 * Turns key=value text into one payroll payment and prints its deductions and net pay. Parsing
 * fills an OnePaymentInput; computing loads the tax tables, pay codes and deductions into
 * process-wide tables, builds a WorkRecord from the input and runs the calculation frame on it.
 * The tables must be filled before the record, which takes its deduction rules from them. A
 * message handler and a tax analyzer are installed around the run to catch refusals and the two
 * tax totals, then the earlier ones are put back. Those totals serve to split the single income
 * tax figure into federal and provincial parts.
 */
#include "onepayment.h"

#include "calcframe.h"
#include "deductiondefinition.h"
#include "msgseam.h"
#include "numtext.h"
#include "paycodeentry.h"
#include "taxanalyzer.h"
#include "taxtable.h"
#include "workfields.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

namespace {

// Quebec is not in the list, so parsing refuses QC. The error text for a bad province spells out
// the same codes, so the two must change together.
const char* const kProvinces[] = {"AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "SK", "YT"};

// The client's deductions that the tool's keys fill, in the order of its deduction table.
enum ToolDeduction { DeductRrsp = 1, DeductUnionDues = 2, DeductTaxableBenefits = 3 };

// Carriage returns count as blanks here, so input with Windows line ends parses like any other.
std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The whole text must be used up by the number, so "12abc" fails. On failure *value keeps what it
// held.
bool readAmount(const std::string& text, double* value) {
    if (text.empty())
        return false;
    const char* end = nullptr;
    errno = 0;
    double v = num_parse(text.c_str(), &end);
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v))
        return false;
    // Hexadecimal and exponent forms are no amounts a clerk writes.
    if (text.find_first_of("xXpPeEnN") != std::string::npos)
        return false;
    *value = v;
    return true;
}

// Decimal whole numbers only: "12.0" fails because parsing stops at the point. The limit of a
// million either way keeps the cast to int from overflowing; the caller applies the narrower range
// of each key.
bool readInteger(const std::string& text, int* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || v < -1000000 || v > 1000000)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// A Date text MMDDYY with the decade letter of the years 2000 to 2079.
void writeDateText(char (&text)[8], int year, int month, int day) {
    int yy = year % 100;
    // March 15, 2025 gives yy = 25, tens 'A' + 2 = 'C' and units '5', so the text is "0315C5". A
    // year outside the lettered range gets two plain digits, as 1999 gives "99".
    char tens = static_cast<char>(year >= 2000 && year < 2080 ? 'A' + yy / 10 : '0' + yy / 10);
    char units = static_cast<char>('0' + yy % 10);
    // The double remainder brings even a negative month or day into 0 to 99, so the text is always
    // six characters and fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "%02d%02d%c%c", (month % 100 + 100) % 100, (day % 100 + 100) % 100, tens,
                  units);
}

// The tax step's grid values, which give the provincial part of the period's income tax.
class TaxPartsRecorder : public TaxAnalyzer {
public:
    // Called back while calc_computePayment runs. Other grids are ignored by title, and if the
    // totals are shown more than once the last values stay.
    void showGrid(const std::string& title, const std::vector<AnalyzerRow>& rows) override {
        if (title != "Tax Totals - Analyzer")
            return;
        for (const AnalyzerRow& row : rows) {
            if (row.label == "t1")
                t1 = row.value;
            else if (row.label == "t2")
                t2 = row.value;
        }
        seen = true;
    }
    // Tells a grid with zero taxes from no grid at all; without it the two would look alike after
    // the run.
    bool seen = false;
    double t1 = 0, t2 = 0;
};

// The table is cleared first so that nothing of an earlier payment remains. Entries count from 1,
// and code 1 is the one buildRecord puts on the time sheet line.
void setPayCodes() {
    std::memset(&g_payCodeTable, 0, sizeof g_payCodeTable);
    g_payCodeTable.count = 1;
    PayCodeEntry& regular = g_payCodeTable.entry[1];
    std::snprintf(regular.name, sizeof regular.name, "%s", "Regular Time");
    regular.hoursFlag = 'Y';
    regular.wagesFlag = 'Y';
    regular.activeFlag = 'Y';
    regular.type = 'S';
}

void setDeductions() {
    struct Definition {
        const char* name;
        const char* rule;
    };
    static const Definition definitions[] = {{"RRSP", "P"}, {"Union Dues", "U"}, {"Taxable Benefits", "T"}};
    std::memset(&g_deductionTable, 0, sizeof g_deductionTable);
    g_deductionTable.count = 3;
    // Table entries count from 1 and the definitions from 0, hence d - 1. The order of the
    // definitions must match ToolDeduction, whose values index the same table.
    for (int d = 1; d <= 3; ++d) {
        DeductionDefinition& e = g_deductionTable.entry[d];
        std::snprintf(e.id, sizeof e.id, "%02d", d);
        std::snprintf(e.name, sizeof e.name, "%s", definitions[d - 1].name);
        std::snprintf(e.defaultRule, sizeof e.defaultRule, "%s", definitions[d - 1].rule);
        e.activeFlag = 'Y';
    }
}

// Employee amounts are stored as text in dollars with two decimals, unlike the year-to-date fields
// below.
void setNumberField(WorkRecord* w, int field, double value) {
    work_setEmployeeField(w, field, num_fixed(value, 2).c_str());
}

// Year-to-date amounts are stored as text in whole cents: 1234.56 becomes "123456". Rounding
// removes the binary remainder that multiplying by 100 can leave.
void setYtd(WorkRecord* w, int field, double dollars) {
    work_setYtdField(w, field, num_fixed(std::round(dollars * 100), 0).c_str());
}

// Takes the rule from g_deductionTable, so setDeductions must have run before.
void setDeduction(WorkRecord* w, int d, double amount) {
    setNumberField(w, empDeductionAmountField(d), amount);
    work_setEmployeeField(w, empDeductionCodeField(d), g_deductionTable.entry[d].defaultRule);
}

// The employee's master and year-to-date fields, the time sheet and the dates.
void buildRecord(WorkRecord* w, const OnePaymentInput& in) {
    work_clear(w);
    work_setEmployeeNumber(w, "00001");
    char periods[16];
    std::snprintf(periods, sizeof periods, "%d", in.periods);
    work_setEmployeeField(w, EmpPayPeriod, periods);
    work_setEmployeeField(w, EmpPayCategory, "S");
    setNumberField(w, EmpRegularRate, in.gross);
    setNumberField(w, EmpTd1Federal, in.federalClaim);
    setNumberField(w, EmpTd1Provincial, in.provincialClaim);
    work_setEmployeeField(w, EmpMonthlyFlag, "N");
    work_setEmployeeField(w, EmpCppExempt, in.cppExempt ? "Y" : "N");
    work_setEmployeeField(w, EmpEiExempt, in.eiExempt ? "Y" : "N");
    setDeduction(w, DeductRrsp, in.rrsp);
    setDeduction(w, DeductUnionDues, in.unionDues);
    setDeduction(w, DeductTaxableBenefits, in.taxableBenefits);

    setYtd(w, YtdCppEarnings, in.ytdPensionable);
    setYtd(w, YtdEiEarnings, in.ytdInsurable);
    // One year-to-date field holds both contributions: 3000.00 and 100.00 are stored together as
    // "310000".
    setYtd(w, YtdCpp, in.ytdCpp + in.ytdCpp2);
    setYtd(w, YtdEi, in.ytdEi);
    setYtd(w, YtdGross, in.ytdGross);

    char date[8];
    // The input has no day, so the middle of the pay month stands for both dates of the record and
    // for the time sheet's period date.
    writeDateText(date, in.year, in.month, 15);
    PayTransaction t{};
    std::snprintf(t.employee, sizeof t.employee, "%s", w->employee);
    std::snprintf(t.periodDate, sizeof t.periodDate, "%s", date);
    t.eiMarker = -1;
    // Regular pay becomes one line of 1 hour at a rate equal to the gross, so the line's product
    // is the gross itself. For a bonus, or a gross of 0, the line count stays 0.
    if (in.bonus == 0 && in.gross != 0) {
        t.payCode[0] = 1;
        t.hours[0] = 1;
        t.rate[0] = in.gross;
        t.lineCount = 1;
    }
    work_setPayTransaction(w, t, 1);
    work_setDates(w, date, date);
    work_setPayFrequencyFromEmployee(w);

    if (in.bonus != 0) {
        // A bonus is issued on its own, with no insurable hours and no deductions.
        w->extraPayment = 1;
        // An override is a flag with a value, so a forced 0 can be told from no override.
        w->overrideFlag[CheqOvGrossAmount] = 1;
        w->overrideValue[CheqOvGrossAmount] = in.bonus;
        w->overrideFlag[CheqOvInsurableHours] = 1;
        w->overrideValue[CheqOvInsurableHours] = 0;
        // Any rrsp, union_dues or taxable_benefits given along with a bonus is overridden by 0
        // here, although buildRecord has already stored it in the employee's fields.
        for (int d = 1; d <= g_deductionTable.count; ++d) {
            w->overrideFlag[CheqOvDeduction1 + d - 1] = 1;
            w->overrideValue[CheqOvDeduction1 + d - 1] = 0;
        }
    }
}

// Adding +0.0 turns negative zero into plain zero and leaves other values, negative ones included,
// as they are.
double positive(double value) {
    return value + 0.0; // no "-0.00"
}

} // namespace

bool onepayment_parse(std::istream& in, OnePaymentInput* input, std::string* error) {
    *input = OnePaymentInput{};
    // Keys already met; a repeat is refused even when its value is the same.
    std::set<std::string> seen;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so the number in an error message matches the input.
        ++lineNumber;
        std::string text = trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            *error = "line " + std::to_string(lineNumber) + ": expected key=value";
            return false;
        }
        std::string key = trim(text.substr(0, eq));
        std::string value = trim(text.substr(eq + 1));
        if (!seen.insert(key).second) {
            *error = "line " + std::to_string(lineNumber) + ": " + key + " given twice";
            return false;
        }

        struct AmountKey {
            const char* key;
            double OnePaymentInput::*field;
        };
        // Each row ties a key to the member it fills, so a new amount needs only a member and a
        // row here.
        static const AmountKey amounts[] = {
            {"gross", &OnePaymentInput::gross},
            {"bonus", &OnePaymentInput::bonus},
            {"taxable_benefits", &OnePaymentInput::taxableBenefits},
            {"federal_claim", &OnePaymentInput::federalClaim},
            {"provincial_claim", &OnePaymentInput::provincialClaim},
            {"rrsp", &OnePaymentInput::rrsp},
            {"union_dues", &OnePaymentInput::unionDues},
            {"ytd_pensionable", &OnePaymentInput::ytdPensionable},
            {"ytd_cpp", &OnePaymentInput::ytdCpp},
            {"ytd_cpp2", &OnePaymentInput::ytdCpp2},
            {"ytd_insurable", &OnePaymentInput::ytdInsurable},
            {"ytd_ei", &OnePaymentInput::ytdEi},
            {"ytd_gross", &OnePaymentInput::ytdGross},
        };
        struct IntegerKey {
            const char* key;
            int OnePaymentInput::*field;
            int low, high;
        };
        // As above, with the inclusive range that is both checked and quoted in the error text.
        static const IntegerKey integers[] = {
            {"year", &OnePaymentInput::year, 0, 9999},
            {"month", &OnePaymentInput::month, 1, 12},
            {"periods", &OnePaymentInput::periods, -1000, 1000},
            {"cpp_exempt", &OnePaymentInput::cppExempt, 0, 1},
            {"ei_exempt", &OnePaymentInput::eiExempt, 0, 1},
        };

        std::string bad =
            "line " + std::to_string(lineNumber) + ": bad value for " + key + ": '" + value + "'";
        bool known = false;
        if (key == "province") {
            known = true;
            if (std::find(std::begin(kProvinces), std::end(kProvinces), value) == std::end(kProvinces)) {
                *error = bad + " (one of AB BC MB NB NL NS NT NU ON PE SK YT)";
                return false;
            }
            input->province = value;
        }
        for (const AmountKey& a : amounts) {
            if (key != a.key)
                continue;
            known = true;
            if (!readAmount(value, &(input->*a.field))) {
                *error = bad;
                return false;
            }
        }
        for (const IntegerKey& k : integers) {
            if (key != k.key)
                continue;
            known = true;
            int v = 0;
            if (!readInteger(value, &v) || v < k.low || v > k.high) {
                *error = bad + " (a whole number from " + std::to_string(k.low) + " to " +
                         std::to_string(k.high) + ")";
                return false;
            }
            input->*k.field = v;
        }
        if (!known) {
            *error = "line " + std::to_string(lineNumber) + ": unknown key " + key;
            return false;
        }
    }
    // Only the province and the month are required; other keys left out keep their default of 0.
    if (input->province.empty()) {
        *error = "province is missing";
        return false;
    }
    // A given month lies in 1 to 12, so 0 can only mean that the key was absent.
    if (input->month == 0) {
        *error = "month is missing";
        return false;
    }
    if (input->bonus != 0 && input->gross != 0) {
        *error = "a bonus is paid on its own: give either gross or bonus";
        return false;
    }
    return true;
}

bool onepayment_compute(const OnePaymentInput& input, OnePaymentResult* result, std::string* error) {
    *result = OnePaymentResult{};
    std::string messages;
    // Answers OK to each message so the run goes on unattended, and gathers the texts one per
    // line. It refers to a local string, so it must be replaced before this function returns.
    MessageHandler previous = msg_setHandler([&messages](const std::string& text, const std::string&, int) {
        messages += messages.empty() ? text : "\n" + text;
        return static_cast<int>(AnswerOk);
    });

    // The index goes straight into kProvinceNames, so the province must be a code that
    // onepayment_parse accepts.
    int province = taxtable_provinceIndex(input.province.c_str());
    // The tables in force on the pay date: the loader takes the July edition of 2025 for edition
    // month 7 only, so every later month of that year asks for it by 7.
    const unsigned year = static_cast<unsigned>(input.year);
    const int editionMonth = input.year == 2025 && input.month >= 7 ? 7 : input.month;
    // The tax-table choice as the pay run reads it from the client's file, then the load.
    std::memset(&g_provincialTaxTable, 0, sizeof g_provincialTaxTable);
    std::snprintf(g_provincialTaxTable.name, sizeof g_provincialTaxTable.name, "%s",
                  kProvinceNames[province].code);
    g_provincialTaxTable.provinceIndex = province;
    g_provincialTaxTable.editionCode = taxtable_editionCode(year, editionMonth);
    g_provincialTaxTable.taxYear = input.year;
    g_provincialTaxTable.editionMonth = editionMonth;
    taxtable_load(province, year, editionMonth);
    setPayCodes();
    setDeductions();

    auto w = std::make_unique<WorkRecord>();
    buildRecord(w.get(), input);
    TaxPartsRecorder parts;
    // The recorder lives on this stack frame, so the previous analyzer must be back in place
    // before returning.
    TaxAnalyzer* previousAnalyzer = calc_setAnalyzer(&parts);
    // Must follow buildRecord, which clears the record. Without this flag the tax steps hand over
    // no grid and the provincial part would stay 0.
    w->analyzer = 1;
    calc_computePayment(w.get());
    calc_setAnalyzer(previousAnalyzer);
    msg_setHandler(previous);

    // Any message counts as a refusal, including one raised while the tables load; *result is then
    // left at zeros.
    if (!messages.empty()) {
        *error = messages;
        return false;
    }

    const WorkResults& r = w->results;
    result->cpp2 = r.cppSecond;
    // cppContribution covers both contributions: 350.00 with a second one of 50.00 leaves 300.00
    // for the first.
    result->cpp = num_roundCents(r.cppContribution - r.cppSecond);
    result->ei = r.eiPremium;
    // The engine keeps the period's income tax whole. Its provincial part is the annual
    // provincial tax spread over the periods; a bonus, taxed as the difference of two averaged
    // years, is split in the proportion of the parts of its averaging. Never more than the tax.
    double provincial = 0;
    // With a tax of 900, t1 = 6000 and t2 = 3000, the provincial part is 900 * 3000 / 9000 = 300.
    // Two zero parts would divide by zero, so they leave it at 0.
    if (parts.seen && w->extraPayment != 0) {
        if (parts.t1 + parts.t2 > 0)
            provincial = num_roundCents(r.incomeTax * parts.t2 / (parts.t1 + parts.t2));
    } else if (parts.seen && r.payFrequency > 0) {
        // An annual provincial tax of 2600 over 26 periods gives 100.
        provincial = num_roundCents(parts.t2 / r.payFrequency);
    }
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds cross.
    provincial = std::clamp(provincial, 0.0, std::max(r.incomeTax, 0.0));
    result->provincialTax = provincial;
    // Taken as the remainder, so the two parts add up to the engine's tax to the cent.
    result->federalTax = num_roundCents(r.incomeTax - provincial);
    result->net = r.netPay;
    return true;
}

std::string onepayment_format(const OnePaymentResult& result) {
    return num_printf("cpp=%.2f\ncpp2=%.2f\nei=%.2f\nfederal_tax=%.2f\nprovincial_tax=%.2f\nnet=%.2f\n",
                      positive(result.cpp), positive(result.cpp2), positive(result.ei),
                      positive(result.federalTax), positive(result.provincialTax), positive(result.net));
}

// Errors go to err only, and out stays empty unless the payment was calculated.
int onepayment_main(std::istream& in, std::ostream& out, std::ostream& err) {
    OnePaymentInput input;
    std::string error;
    if (!onepayment_parse(in, &input, &error)) {
        err << "paycalc: " << error << "\n";
        return 2;
    }
    OnePaymentResult result;
    if (!onepayment_compute(input, &result, &error)) {
        err << "paycalc: " << error << "\n";
        return 1;
    }
    out << onepayment_format(result);
    return 0;
}
