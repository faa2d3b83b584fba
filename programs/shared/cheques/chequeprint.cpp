/*
 * Prints payroll cheques and pay stubs, on line printers as plain text and on PCL printers by
 * position. cheque_initPrintSettings fills the shared settings and must run before the functions
 * that adjust them; cheque_printPayment then picks a page layout for one payment from those
 * settings and the company's style number. The cheque body, the cheque face and the two stub forms
 * each write their own part. Text written through put and tab is counted in g_lines, while the
 * line-printer parts also return a line count, from which padTo fills up to the next part of the
 * page.
 */
#include "chequeprint.h"

#include "datapath.h"
#include "datetext.h"
#include "deductiondefinition.h"
#include "layoutfile.h"
#include "numtext.h"
#include "payname.h"
#include "paycodeentry.h"
#include "paymicr.h"
#include "payperiod.h"
#include "pcl.h"
#include "report.h"
#include "sessionenvironment.h"
#include "settingsstore.h"
#include "setupinf.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

ChequePrintSettings g_chequePrintSettings;
// Follows the micr setting: cheque_initPrintSettings copies it here and
// cheque_applyPayAloneOptions clears both, so a new place that changes one has to change the
// other.
int g_chequeMicrCopy = 0;
// Counts the stubs of a stub-only run. It starts again at the run's first payment, and with three
// stubs to a page a multiple of three ends the page.
int g_chequeStubCounter = 0;
int g_stubShowPayPeriodStart = 1;

namespace {

// Employee master fields the cheques print.
constexpr int kEmpName = 1;
constexpr int kEmpAddress = 2;
constexpr int kEmpCity = 3;
constexpr int kEmpPostalCode = 4;
constexpr int kEmpProvince = 109;

constexpr const char* kAmountPicture = "**#,###,###.##";
constexpr const char* kYtdPicture = "#,###,###.##";
constexpr const char* kVoid = "VOID-VOID-VOID";

ChequePrintSettings& settings() {
    return g_chequePrintSettings;
}

// Lines written by the stub routine that runs.
int g_lines = 0;

void put(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats through num_vprintf, counts the newlines in the finished text, including those that came
// in with an argument, and hands it to the report writer. Text sent straight to report_printf or
// print_out is not counted, which is why page positions and escape codes go that way.
void put(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = num_vprintf(format, args);
    va_end(args);
    for (char c : text)
        if (c == '\n')
            ++g_lines;
    report_printf("%s", text.c_str());
}

// Text-stream columns count from 0; the writer's count from 1.
void tab(int column) {
    // Going back to a column left of the current one counts as a new line, except while the report
    // is idle. The form stub relies on this: it goes from a value at column 121 to the next label
    // at 103 without writing a newline.
    if (g_reportOutput.mode != ReportModeIdle && column + 1 < g_reportOutput.column)
        ++g_lines;
    report_tabTo(column + 1);
}

void picture(const char* format, double value) {
    num_printPicture(format, value);
}

// Writes blank lines until the count reaches the target. A part that already took as many lines or
// more gets none, so a long stub is never cut, but it pushes down what follows.
void padTo(int lines, int target) {
    for (; lines < target; ++lines)
        put("\n");
}

const char* field(const WorkRecord& w, int n) {
    return w.employeeFields[n];
}

// Gives an empty string when the date can't be converted, so a missing date prints as a blank.
std::string displayDate(const char* date) {
    char out[16];
    return date_toDisplay(date, out, sizeof out) ? std::string(out) : std::string();
}

// Returns null for a date format other than these four, and that null is also the test for whether
// a cheque's date is printed as spaced digits.
const char* legendOf(int code) {
    switch (code) {
    case ChequeDateDDMMYYYY:
        return "DDMMYYYY";
    case ChequeDateMMDDYYYY:
        return "MMDDYYYY";
    case ChequeDateYYYYDDMM:
        return "YYYYDDMM";
    case ChequeDateYYYYMMDD:
        return "YYYYMMDD";
    default:
        return nullptr;
    }
}

bool spacedDateCode(int code) {
    return legendOf(code) != nullptr;
}

// The form stub always shows the company when payroll runs alone.
bool companyOnFormStub() {
    return g_session.payAlone || g_companyHeader.line17First == 0;
}

// Keeps the count within 0 and the table's maximum, so that a negative count lists nothing and a
// too large one can't take the loops past kMaxPayCodes.
int payCodeCount() {
    return std::min(std::max(g_payCodeTable.count, 0), kMaxPayCodes);
}

int deductionCount() {
    return std::min(std::max(g_deductionTable.count, 0), kMaxDeductions);
}

const char* ruleText(const WorkRecord& w, int d) {
    return w.employeeFields[empDeductionCodeField(d)];
}

// The deductions' totals follow the E.I. total, deduction 1 directly after it. They are held as
// text in cents, so 12345 gives 123.45.
double storedDeductionYtd(const WorkRecord& w, int d) {
    return num_parse(w.ytdText[YtdEi + d]) / 100.0;
}

// A deduction is listed for its amount this period or for its stored total, so one that has
// stopped still shows its year to date. The small limit keeps rounding noise from counting as an
// amount.
bool deductionShown(const WorkRecord& w, int d) {
    return std::fabs(w.results.deductionResult[d]) >= 0.00001 || std::fabs(storedDeductionYtd(w, d)) >= 0.00001;
}

// The deductions a stub lists, in their order.
std::vector<int> shownDeductions(const WorkRecord& w) {
    std::vector<int> shown;
    for (int d = 1; d <= deductionCount(); ++d)
        if (deductionShown(w, d))
            shown.push_back(d);
    return shown;
}

// One deduction: name, period amount, its mark and the year to date. columns holds the
// amount's, the mark's and the year to date's column; empty writes them one after the other.
void stub_printDeductionLine(const WorkRecord& w, int d, int nameWidth, const int* columns) {
    const char* rule = ruleText(w, d);
    double amount = w.results.deductionResult[d];
    double ytd = storedDeductionYtd(w, d) + amount;
    // A rule containing C still takes its line on the stub, with both amounts shown as zero.
    if (std::strchr(rule, 'C')) {
        amount = 0;
        ytd = 0;
    }
    char mark = ' ';
    // The first letter in this order wins, whatever its place in the rule: a rule with both A and
    // V prints V. Without any of the five the mark is a blank, which keeps the columns in line.
    for (char c : {'T', 'V', 'A', 'U', 'P'})
        if (std::strchr(rule, c)) {
            mark = c;
            break;
        }
    put("%-*.*s", nameWidth, nameWidth, g_deductionTable.entry[d].name);
    if (columns)
        tab(columns[0]);
    picture("#####.##", amount);
    if (columns)
        tab(columns[1]);
    put("%c", mark);
    if (columns)
        tab(columns[2]);
    picture("######.##", ytd);
}

// One printed pay line: hours x rate is its amount, so a code paid at several rates prints a line
// a rate; when that leaves no room (18 lines), lines of no pay make way first and then such a
// code prints merged, without a rate.
struct StubPayLine {
    int code;
    double hours;
    double rate;
    double amount;
    bool showRate;
};

constexpr std::size_t kStubPayLineSlots = 18;

// Builds two lists side by side: merged has one line a code from the period's totals, split has
// one line a rate for codes paid at several rates. Callers print the lines in the order returned,
// in two columns of nine.
std::vector<StubPayLine> stubPayLines(const WorkRecord& w) {
    const WorkResults& r = w.results;
    const PayTransaction& t = w.payTransaction;
    const int codes = payCodeCount();
    std::vector<StubPayLine> merged, split;
    bool anySplit = false;
    for (int c = 1; c <= codes; ++c) {
        merged.push_back({c, r.hoursByPayCode[c], r.rateByPayCode[c], r.wagesByPayCode[c], true});
        std::vector<StubPayLine> byRate;
        for (int n = 1; n <= r.lineCount && n <= kPayTransactionLines; ++n) {
            // Left out are lines of another code, lines marked as deductions and lines with
            // neither hours nor amount. The transaction's arrays count from 0 and the result's
            // from 1, hence n - 1 beside n.
            if (t.payCode[n - 1] != c || r.deductionLineMark[n] ||
                (std::fabs(r.lineHours[n]) < 0.00001 && std::fabs(r.lineAmount[n]) < 0.00001))
                continue;
            // Lines at the same rate join: rates of 20, 20 and 30 make two printed lines, the
            // first with the hours and amounts of both lines at 20. The rates are compared
            // exactly, so the slightest difference makes a separate line.
            auto same = std::find_if(byRate.begin(), byRate.end(),
                                     [&](const StubPayLine& l) { return l.rate == t.rate[n - 1]; });
            if (same == byRate.end()) {
                byRate.push_back({c, r.lineHours[n], t.rate[n - 1], r.lineAmount[n], true});
            } else {
                same->hours += r.lineHours[n];
                same->amount = num_roundCents(same->amount + r.lineAmount[n]);
            }
        }
        // With a single rate, or no line at all, the code's totals are printed instead, so an
        // amount that belongs to no transaction line isn't lost.
        if (byRate.size() > 1) {
            anySplit = true;
            split.insert(split.end(), byRate.begin(), byRate.end());
        } else {
            split.push_back(merged.back());
        }
    }
    if (!anySplit)
        return merged;
    auto paid = [](const StubPayLine& l) {
        return std::fabs(l.hours) >= 0.00001 || std::fabs(l.amount) >= 0.00001;
    };
    // Tries split first and merged second, each whole and then without its unpaid lines. With 17
    // codes, one of them paid at three rates, split has 19 lines; dropping one unpaid code brings
    // it to 18 and the rates stay visible.
    for (std::vector<StubPayLine>* lines : {&split, &merged}) {
        if (lines->size() > kStubPayLineSlots)
            lines->erase(
                std::remove_if(lines->begin(), lines->end(), [&](const StubPayLine& l) { return !paid(l); }),
                lines->end());
        if (lines->size() <= kStubPayLineSlots) {
            if (lines == &merged)
                for (StubPayLine& l : merged)
                    l.showRate = std::count_if(split.begin(), split.end(),
                                               [&](const StubPayLine& s) { return s.code == l.code; }) < 2;
            return *lines;
        }
    }
    // Reached when more than 18 codes were paid even after merging; the list goes back whole and
    // the stubs print its first 18 lines.
    return merged;
}

// Before posting, the stored total lacks this payment, so the amount is added: 1000 stored and 200
// now prints 1200. After posting the stored total already holds it, and adding again would count
// it twice.
double ytdWith(const WorkRecord& w, int field, double amount, int flags) {
    return w.ytdAmount[field] + ((flags & StubAfterPosting) ? 0 : amount);
}

// Vacation withheld raises the accrued total, and vacation paid lowers it when the payment kind is
// not 0. With 500 stored, 40 withheld and 100 paid, kind 0 prints 540 and another kind 440. After
// posting the stored total is printed as it is.
double vacationAccruedYtd(const WorkRecord& w, int flags) {
    if (flags & StubAfterPosting)
        return w.ytdAmount[YtdVacationAccrued];
    double added = w.results.vacationWithheld;
    if (w.paymentKind != 0)
        added -= w.results.vacationPaid;
    return w.ytdAmount[YtdVacationAccrued] + added;
}

// The stub shows a negative net as zero, while the cheque prints the void text in its place.
double shownNet(const WorkRecord& w) {
    return w.results.netPay < 0 ? 0 : w.results.netPay;
}

// The stub at a row: default font, the row's position, back to the line's start.
void stubAtRow(int row, const char* number, const WorkRecord& w, const char* message, int last) {
    print_resetFont();
    print_moveTo(row, 0);
    report_printf("\r");
    stub_printText(number, w, message, last, 0);
}

// Switches bold on or off in the pitch the stub is using, 17 when compressed and 10 otherwise.
// Without PCL fonts it sends nothing, so plain text stays free of escape codes.
void boldHeading(bool pclFonts, bool compressed, bool on) {
    if (pclFonts)
        print_setFont(compressed ? 17 : 10, on ? 1 : 0, 0, "courier");
}

} // namespace

// Takes off trailing slashes of either kind but keeps a lone one, so that the root folder does not
// become an empty path.
std::string stub_dataFolder() {
    std::string folder = db_dataDirectory();
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// Points the layout reader at the data folder and puts a fresh copy of the form there, replacing
// an existing one. The source path is relative, so it depends on the process's working directory.
void stub_refreshTemplate() {
    const std::string folder = stub_dataFolder();
    layout_setFolder(folder.c_str());
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::path(folder) / "paystubs.pcl";
    // A failed copy leaves the form as it was; the layout reader then finds what there is.
    if (std::filesystem::copy_file("resource/paystubs.pcl.dfl", target,
                                   std::filesystem::copy_options::overwrite_existing, ec)) {
        // The process mask can be read only by setting it, so it is set to 0 and put straight
        // back. The copy then gets the usual rights of a new file whatever those of its source: a
        // mask of 022 gives 0644.
        mode_t mask = umask(0);
        umask(mask);
        ::chmod(target.c_str(), 0666 & ~mask);
    }
}

// Wipes the settings and fills them from the company header and the MICR settings. The other
// functions that change settings build on this, so calling it after them undoes their work.
void cheque_initPrintSettings() {
    std::memset(&g_chequePrintSettings, 0, sizeof g_chequePrintSettings);
    ChequePrintSettings& s = settings();
    s.dateFormat = g_companyHeader.dateFormatNumber;
    s.copies = 1;
    s.laser = g_companyHeader.laserOption ? 1 : 0;
    // MICR cheques are drawn by position, so finding MICR settings also switches on the PCL style.
    // Without them the face lines stay empty and the borders off.
    if (paymicr_read() == 1) {
        s.micr = 1;
        s.pclStyle = 1;
        for (int i = 1; i <= kMicrFaceLines; ++i)
            text_copyBounded(s.faceLine[i], g_micrSettings.company[i], sizeof s.faceLine[i]);
        s.printBorders = g_micrSettings.printBorders;
        s.twoSignatureLines = g_micrSettings.twoSignatureLines;
    }
    g_chequeMicrCopy = s.micr;
}

// These options can only switch something on; a disabled option leaves what is already set. The
// duplicate also needs the caller's consent.
void cheque_applySetupOptions(bool withDuplicate) {
    ChequePrintSettings& s = settings();
    if (setupinf_isEnabled("PAY", "PRN_DATE_FMT"))
        s.dateLegend = 1;
    if (setupinf_isEnabled("PAY", "CHQ_PCLSTYLE"))
        s.pclStyle = 1;
    if (setupinf_isEnabled("PAY", "CHQ_ON_TOP"))
        s.chequeOnTop = 1;
    if (setupinf_isEnabled("PAY", "CHQ_2COPIES"))
        s.copies = 2;
    if (withDuplicate && setupinf_isEnabled("PAY", "CHQ_DUPLICATE"))
        s.duplicate = 1;
}

// Has to come after cheque_applySetupOptions, which could otherwise switch the PCL style on again.
// The cheque's place on the page is overwritten from the company header, so an earlier setup
// option for it no longer counts.
void cheque_applyPayAloneOptions() {
    ChequePrintSettings& s = settings();
    s.micr = 0;
    s.pclStyle = 0;
    s.chequeOnTop = g_companyHeader.line17Second ? 1 : 0;
    g_chequeMicrCopy = 0;
}

// Only the first letter is looked at, and it must be a capital Y: "Yes" shows the start date,
// while "yes", an empty value or null hides it.
void stub_readShowPayPeriodStart(CSettingsStore& store) {
    const char* value = store.GetValue(5, "STUBS", "", "ShowPPStart", "Yes");
    g_stubShowPayPeriodStart = value && value[0] == 'Y' ? 1 : 0;
}

// Covers 0 to 99 and gives an empty text outside that range. The result sits in one static buffer
// that the next call overwrites, so a caller joining two numbers has to copy the first.
const char* number_toWords(int k) {
    static const char* const kSmall[] = {"ZERO",    "ONE",     "TWO",       "THREE",    "FOUR",
                                         "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                         "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                         "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static const char* const kTens[] = {"TWENTY", "THIRTY", "FORTY", "FIFTY",
                                        "SIXTY",  "SEVENTY", "EIGHTY", "NINETY"};
    static char words[32];
    if (k < 0 || k > 99) {
        words[0] = '\0';
    } else if (k < 20) {
        text_copyBounded(words, kSmall[k], sizeof words);
    } else if (k % 10 == 0) {
        text_copyBounded(words, kTens[k / 10 - 2], sizeof words);
    } else {
        // The tens table starts at twenty, hence the 2 taken off: 42 uses entry 4 - 2 = 2, FORTY,
        // followed by TWO.
        std::snprintf(words, sizeof words, "%s %s", kTens[k / 10 - 2], kSmall[k % 10]);
    }
    return words;
}

// Spells an amount from one dollar up to just under a million; outside that it returns an empty
// text, so neither a negative net nor one below a dollar has words. The pointer leads to a static
// string and holds until the next call.
const char* amount_toWords(double amount) {
    static std::string words;
    words.clear();
    // Written as a negated comparison so that a value that is not a number also ends up here.
    if (!(amount >= 1.0) || amount >= 1000000.0)
        return words.c_str();
    long n = static_cast<long>(amount);
    // Splits the dollars into parts number_toWords can take: 123456 becomes 1 hundred thousand, 23
    // thousand, 4 hundred and 56.
    long h = n / 100000, th = (n % 100000) / 1000, hu = (n % 1000) / 100, r = n % 100;
    if (h > 0)
        words += std::string(number_toWords(static_cast<int>(h))) + " HUNDRED ";
    if (th > 0)
        words += number_toWords(static_cast<int>(th));
    if (h > 0 || th > 0)
        words += " THOUSAND ";
    if (hu > 0)
        words += std::string(number_toWords(static_cast<int>(hu))) + " HUNDRED ";
    if (r > 0)
        words += std::string(number_toWords(static_cast<int>(r))) + " ";
    words += "DOLLARS";
    char cents[32];
    // The cast cuts off decimals, and the factor just above 100 makes up for binary fractions that
    // fall short. The cents of 4.35 come out as 0.3499999..., which times 100 would be cut to 34;
    // times 100.001 it is 35.0003 and gives 35.
    std::snprintf(cents, sizeof cents, " AND %02d CENTS", static_cast<int>((amount - n) * 100.001));
    words += cents;
    return words.c_str();
}

// The period starts one day after the date payperiod_previousDate gives for it. Without a period
// date the result is empty. The date is copied into the static buffer first, because the day is
// added in place; the next call overwrites it.
const char* payperiod_startDate(int frequency, const char* payPeriodDate) {
    static char start[16];
    start[0] = '\0';
    if (!payPeriodDate || !*payPeriodDate)
        return start;
    text_copyBounded(start, payperiod_previousDate(frequency, payPeriodDate), sizeof start);
    date_addDays(start, 1);
    return start;
}

// Takes a date of six characters, month, day and year, and prints its digits with a blank between
// them in the order the format asks for. Another format or a shorter date prints nothing.
void cheque_printDate(const char* date) {
    const int code = settings().dateFormat;
    if (!spacedDateCode(code) || !date || std::strlen(date) < 6)
        return;
    const char m1 = date[0], m2 = date[1], d1 = date[2], d2 = date[3], y2 = date[5];
    char y1 = date[4];
    // The tens digit of the year may be a letter, A to J for 0 to 9: C less 17 is the character 2,
    // so "0315C4" prints the year as 2 0 2 4.
    if (y1 >= 'A' && y1 <= 'J')
        y1 = static_cast<char>(y1 - 17);
    switch (code) {
    case ChequeDateDDMMYYYY:
        report_printf("%c %c %c %c 2 0 %c %c", d1, d2, m1, m2, y1, y2);
        break;
    case ChequeDateMMDDYYYY:
        report_printf("%c %c %c %c 2 0 %c %c", m1, m2, d1, d2, y1, y2);
        break;
    case ChequeDateYYYYDDMM:
        report_printf("2 0 %c %c %c %c %c %c", y1, y2, d1, d2, m1, m2);
        break;
    default:
        report_printf("2 0 %c %c %c %c %c %c", y1, y2, m1, m2, d1, d2);
        break;
    }
}

// The letters stand two columns apart, the same spacing as the digits of cheque_printDate, so they
// line up beneath them. Positioned from column 63 they land on 63, 65 and so on to 77; otherwise
// row and column are ignored and the text goes out where the printer stands.
void cheque_printDateLegend(int positioned, int row, int column) {
    const char* legend = legendOf(settings().dateFormat);
    if (!legend)
        return;
    for (int i = 0; i < 8; ++i) {
        if (positioned) {
            print_moveTo(row, column + 2 * i);
            report_printf("%c", legend[i]);
        } else {
            put("%c ", legend[i]);
        }
    }
}

void cheque_printNumbers(const char* number, int onTop) {
    const ChequePrintSettings& s = settings();
    // Takes the horizontal dot first, while print_moveToDots wants the vertical one first.
    auto at = [number](int x, int y) {
        print_moveToDots(y, x);
        report_printf("%10.10s", number);
    };
    if (s.micr) {
        print_out("\033(8U\033(s8.00h12.00v0s0b3T");
        at(1960, 0);
        at(1960, onTop ? 0 : 1040);
        at(1960, 2040);
    } else {
        // Without MICR the number goes beside the cheque, 60 dots down when that is on top and
        // 1100 when a stub comes first. A duplicate in PCL style gets it once more at 2100.
        at(1960, onTop ? 60 : 1100);
        if (s.duplicate && s.pclStyle)
            at(1960, 2100);
    }
}

// Draws the fixed parts of a cheque on blank stock, with t as its top row; cheque_printLaserBody
// then fills in date, amount and payee at rows counted from the same t. The two have to move
// together, or the amount leaves its box.
void cheque_printFace(const char* number, int t, int withMicrLine) {
    const ChequePrintSettings& s = settings();
    if (withMicrLine) {
        // Works on copies, since the hyphens are replaced by the letter that prints as the dash of
        // the MICR font. In that font A and C likewise print as the symbols enclosing the transit
        // and account numbers.
        std::string onUs = g_micrSettings.onUs, transit = g_micrSettings.transit;
        for (std::string* text : {&onUs, &transit})
            for (char& c : *text)
                if (c == '-')
                    c = 'D';
        print_out("\033(0Q\033(s1p12.00v0s0b0T");
        print_moveTo(t + 17, 15);
        print_moveBy(10, 1);
        // The cheque number is filled with zeros to six digits, so 123 goes out as C000123C.
        report_printf("%c%06d%c", 'C', std::atoi(number), 'C');
        print_moveTo(t + 17, 27);
        print_moveBy(10, 1);
        report_printf("%c%s%c", 'A', transit.c_str(), 'A');
        // A shorter account number is moved right by blanks, nine characters getting three, so
        // that its closing symbol stays in the same place.
        if (onUs.size() < 12)
            report_printf("%-*s", static_cast<int>(12 - onUs.size()), "");
        report_printf("%s%c", onUs.c_str(), 'C');
        // Leaves the MICR font before ordinary text follows, which would otherwise print in it.
        print_out("\033(8U");
        print_resetFont();
    }
    print_drawBox(t + 9, 62, 2, 16, 0, -1);
    if (s.faceLine[1][0]) {
        print_setFont(6, 0, 0, "times");
        // A second signature line takes row t + 14, so the company name above the signatures moves
        // up from t + 13 to t + 11.
        print_moveTo(s.twoSignatureLines ? t + 11 : t + 13, 51);
        report_printf("%s", s.faceLine[1]);
    }
    if (s.twoSignatureLines) {
        print_drawLine(t + 14, 51, 27, 0, 1);
        print_moveTo(t + 13, 48);
        report_printf("PER");
    }
    print_drawLine(t + 16, 51, 27, 0, 1);
    print_moveTo(t + 15, 48);
    report_printf("PER");
    // A face without the MICR line is marked across the signature line so that it can't pass for a
    // cheque.
    if (!withMicrLine) {
        print_setFont(10, 1, 0, "times");
        print_moveTo(t + 15, 53);
        report_printf("N O T  N E G O T I A B L E");
    }
    if (s.printBorders)
        print_drawBox(t, 0, 17, 79, 3, 0);
    print_resetFont();
    print_moveTo(t + 4, 57);
    report_printf("DATE");
    print_setFont(8, 0, 0, "times");
    cheque_printDateLegend(1, t + 5, 63);
    print_setFont(12, 1, 0, "courier");
    print_moveTo(t, 2);
    // The print position moves down only after a line that was printed, so an empty line leaves no
    // gap in the address.
    for (int i = 1; i <= 5; ++i)
        if (s.faceLine[i][0]) {
            report_printf("%s", s.faceLine[i]);
            print_moveBy(35, 1);
        }
    print_setFont(9, 0, 0, "times");
    print_moveTo(t, 37);
    for (int i = 1; i <= 4; ++i) {
        const char* line = g_micrSettings.bank[i];
        const char* postal = g_micrSettings.bank[5];
        // The fourth bank line shares its row with the fifth entry, the postal code, and is
        // printed when either of them is filled.
        if (i == 4 && (line[0] || postal[0])) {
            report_printf("%s %s", line, postal);
            print_moveBy(35, 1);
        } else if (i < 4 && line[0]) {
            report_printf("%s", line);
            print_moveBy(35, 1);
        }
    }
    print_resetFont();
    print_moveTo(t + 6, 1);
    report_printf("PAY");
    const char* const order[] = {"TO", "THE", "ORDER", "OF"};
    for (int i = 0; i < 4; ++i) {
        print_moveTo(t + 11 + i, 2);
        report_printf("%s", order[i]);
    }
}

// Writes the variable parts of a cheque, counted from top row t. A payment by deposit has no
// cheque, so nothing is printed for it.
void cheque_printLaserBody(int t, const WorkRecord& w) {
    const ChequePrintSettings& s = settings();
    if (w.paidByDeposit)
        return;
    print_setFont(10, 1, 0, "courier");
    print_moveTo(t + 4, 63);
    cheque_printDate(w.chequeDate);
    // With MICR the legend is already on the page, drawn by cheque_printFace at the same place.
    if (s.dateLegend && !s.micr) {
        print_moveTo(t + 5, 63);
        cheque_printDateLegend(0, t + 5, 63);
    }
    const double net = w.results.netPay;
    // Kept as a string of its own, because amount_toWords reuses its buffer.
    const std::string words = amount_toWords(net);
    print_resetFont();
    // More than 75 characters would not fit the line in the default font, so long amounts are set
    // in small type.
    if (words.size() > 75)
        print_setFont(8, 0, 0, "times");
    print_moveTo(t + 6, 8);
    report_printf("%s", words.c_str());
    print_setFont(10, 1, 0, "courier");
    print_moveTo(t + 10, 62);
    // A negative net voids the cheque; its words are empty already, as amount_toWords starts at
    // one dollar.
    if (net < 0)
        report_printf("%s", kVoid);
    else
        picture(kAmountPicture, net);
    print_moveTo(t + 11, 8);
    if (field(w, kEmpName)[0]) {
        print_setFont(11, 1, 0, "times");
        report_printf("%s", field(w, kEmpName));
        print_moveBy(50, 1);
    }
    if (field(w, kEmpAddress)[0]) {
        print_setFont(10, 0, 0, "times");
        report_printf("%s", field(w, kEmpAddress));
        print_moveBy(35, 1);
    }
    if (field(w, kEmpCity)[0]) {
        print_setFont(10, 0, 0, "times");
        report_printf("%s", field(w, kEmpCity));
        report_printf(", %s", field(w, kEmpProvince));
        report_printf(" %s", field(w, kEmpPostalCode));
        print_moveBy(35, 1);
    }
}

// Writes the cheque line by line for preprinted forms and returns the lines used. The branches for
// date format and long words spread their newlines differently but come to the same 12, so a
// newline added to one has to be matched in the others. A deposit returns 0, and the caller then
// pads the cheque's whole space with blank lines.
int cheque_printImpactBody(const char* number, const WorkRecord& w) {
    const ChequePrintSettings& s = settings();
    if (w.paidByDeposit)
        return 0;
    const bool spaced = spacedDateCode(s.dateFormat);
    tab(70);
    put("%10.10s\n\n", number);
    if (spaced) {
        tab(65);
        cheque_printDate(w.chequeDate);
        if (s.dateLegend) {
            put("\n");
            tab(65);
            cheque_printDateLegend(0, 0, 0);
            put("\n");
        } else {
            put("\n\n");
        }
    } else {
        put("\n\n");
    }
    const std::string words = amount_toWords(w.results.netPay);
    // The newline comes before words of up to 73 characters and after longer ones, so long words
    // start a line higher and the line count stays the same.
    if (words.size() <= 73)
        put("\n");
    tab(4);
    put("%s", words.c_str());
    if (words.size() > 73)
        put("\n");
    auto amount = [&w] {
        if (w.results.netPay < 0)
            put("%s", kVoid);
        else
            picture(kAmountPicture, w.results.netPay);
    };
    if (spaced) {
        put("\n");
        tab(64);
        amount();
        put("\n");
    } else {
        put("\n\n");
        tab(52);
        put("%s", displayDate(w.chequeDate).c_str());
        tab(64);
        amount();
    }
    put("\n\n");
    tab(7);
    put("%-25.25s\n", field(w, kEmpName));
    tab(7);
    put("%s\n", field(w, kEmpAddress));
    tab(7);
    put("%s, %s %s\n", field(w, kEmpCity), field(w, kEmpProvince), field(w, kEmpPostalCode));
    return 12;
}

// Prints the text stub: two heading lines and 16 body lines. On a laser or PCL printer it passes
// over to stub_printForm for the one-stub style, for deposits unless payroll runs alone, and for
// stubs printed after posting. Callers therefore have to expect the form's line count too.
int stub_printText(const char* number, const WorkRecord& w, const char* message, int last, int flags) {
    const ChequePrintSettings& s = settings();
    const int style = g_companyHeader.line12Number;
    if ((s.laser || s.pclStyle) &&
        (style == ChequeStyleOneStub || (w.paidByDeposit && !g_session.payAlone) || (flags & StubAfterPosting)))
        return stub_printForm(number, w, message, flags);
    message = message ? message : "";
    const WorkResults& r = w.results;
    const std::vector<StubPayLine> payLines = stubPayLines(w);
    const int codes = static_cast<int>(payLines.size());
    const int deductions = deductionCount();
    const bool textOnly = flags & StubTextOnly;
    const bool pclFonts = s.pclStyle && !textOnly;
    // Small type is needed once a second column comes into play, for more than 9 pay lines, or for
    // more than 10 deductions; the PCL style always has it.
    const bool compressed = s.pclStyle || codes > 9 || deductions > 10;

    if (g_companyHeader.line17First == 0)
        put("%s %s", g_companyHeader.companyName, g_companyHeader.city);
    tab(58);
    put("Cheque: %9s\n", number);
    put("%s", text_skipLeadingZeros(w.employee));
    tab(8);
    put("%-40.40s", field(w, kEmpName));
    tab(55);
    put("Pay Period: %s\n", displayDate(w.payPeriodDate[0] ? w.payPeriodDate : w.chequeDate).c_str());

    const std::vector<int> shown = shownDeductions(w);
    std::size_t next = 0;
    // Deductions have 12 lines to themselves. With more than 12 in the table two go on a line,
    // which makes room for 24, even if few of them are shown.
    const bool twoPerLine = deductions > 12;
    const int deductionColumn = compressed ? 77 : 49;

    for (int line = 0; line <= 15; ++line) {
        // Small type is switched on and off again within the line, so whatever follows the stub
        // starts at the normal pitch.
        if (compressed && !textOnly)
            print_out("\033&k2S");
        if (line == 0) {
            boldHeading(pclFonts, compressed, true);
            put("Pay Code----Hours------Rate-----Total");
            if (codes > 9) {
                tab(38);
                put("Pay Code----Hours------Rate-----Total");
            }
            tab(compressed ? 77 : 48);
            put("Deduction---Total-------YTD");
            if (deductions > 12) {
                tab(105);
                put("Deduction----Total------YTD");
            }
            boldHeading(pclFonts, compressed, false);
        } else if (line <= 9) {
            for (int slot : {line, line + 9}) {
                if (slot > codes)
                    continue;
                const StubPayLine& p = payLines[static_cast<std::size_t>(slot - 1)];
                if (slot > 9)
                    tab(38);
                put("%-9.9s ", g_payCodeTable.entry[p.code].name);
                put("%7.2f ", p.hours);
                if (p.showRate)
                    put("%9.3f  ", p.rate);
                else
                    put("%11s", "");
                picture("#####.##", p.amount);
            }
        } else if (line == 10) {
            boldHeading(pclFonts, compressed, true);
            put("-------------Period---Year to Date");
            tab(38);
            put("----------------Period---Year to Date");
            boldHeading(pclFonts, compressed, false);
        } else if (line == 11) {
            put("%s ", "GROSS    ");
            picture("######.##", r.gross);
            tab(22);
            picture(kYtdPicture, ytdWith(w, YtdGross, r.gross, flags));
            tab(38);
            put("%s ", "VACATION PD ");
            picture("######.##", r.vacationPaid);
            tab(63);
            picture(kYtdPicture, ytdWith(w, YtdVacationPaid, r.vacationPaid, flags));
        } else if (line == 12) {
            put("%s ", "TAX      ");
            picture("######.##", r.incomeTax);
            tab(22);
            picture(kYtdPicture, ytdWith(w, YtdIncomeTax, r.incomeTax, flags));
            tab(38);
            put("%s ", "VACATION ACR");
            picture("######.##", r.vacationWithheld);
            tab(63);
            picture(kYtdPicture, vacationAccruedYtd(w, flags));
        } else if (line == 13) {
            put("%s ", "CPP      ");
            picture("######.##", r.cppContribution);
            tab(22);
            picture(kYtdPicture, ytdWith(w, YtdCpp, r.cppContribution, flags));
            if (std::fabs(r.advanceRepayment) > 0.0) {
                tab(38);
                put("%s ", "ADVANCE     ");
                picture("######.##", r.advanceRepayment);
            }
        } else if (line == 14) {
            put("%s ", "E.I.     ");
            picture("######.##", r.eiPremium);
            tab(22);
            picture(kYtdPicture, ytdWith(w, YtdEi, r.eiPremium, flags));
        } else {
            // A reversal shows its amount without a year to date.
            if (r.reversal) {
                put("%s ", "REVERSAL ");
                picture("######.##", shownNet(w));
            } else {
                put("%s ", "NET PAY  ");
                picture("######.##", shownNet(w));
                tab(22);
                picture(kYtdPicture, ytdWith(w, YtdNet, r.netPay, flags));
            }
            tab(38);
            put("%s", message);
        }
        if (line >= 1 && line <= 12) {
            // next runs on from line to line: with two to a line and five shown, the lines hold
            // deductions 1 and 2, 3 and 4, then 5.
            for (int slot = 0; slot < (twoPerLine ? 2 : 1) && next < shown.size(); ++slot, ++next) {
                tab(slot == 0 ? deductionColumn : 105);
                stub_printDeductionLine(w, shown[next], 9, nullptr);
            }
        }
        if (compressed && !textOnly)
            print_out("\033&k0S");
        // The last stub of a page ends it with a form feed instead of a newline.
        put(line == 15 && last ? "\r\f" : "\n");
    }
    return 18;
}

// Prints the full-page stub and returns its line count. g_lines starts at zero for the page and
// gets the earlier count added back at the end, so both the caller's total and the returned number
// are right.
int stub_printForm(const char* number, const WorkRecord& w, const char* message, int flags) {
    const int before = g_lines;
    g_lines = 0;
    message = message ? message : "";
    const WorkResults& r = w.results;
    // When payroll runs alone, or for text only, no form is drawn and the text goes out by itself.
    // Otherwise the template is refreshed first, because that also sets the folder layout_print
    // reads from; font and line spacing follow, to match the rows of the form.
    if (!g_session.payAlone && !(flags & StubTextOnly)) {
        stub_refreshTemplate();
        layout_print("paystubs.pcl", 1, db_client().c_str());
        print_setFont(17, 0, 0, "courier");
        print_printf("\033&l%.4fC", 6.5);
    }
    const bool company = companyOnFormStub();
    put("\n\n");
    const std::string cityLine = std::string(field(w, kEmpCity)) + "  " + field(w, kEmpProvince);
    const char* companyLines[] = {g_companyHeader.companyName, g_companyHeader.address, g_companyHeader.city,
                                  g_companyHeader.postalCode};
    const char* employeeLines[] = {field(w, kEmpName), field(w, kEmpAddress), cityLine.c_str(),
                                   field(w, kEmpPostalCode)};
    for (int i = 0; i < 4; ++i) {
        if (company) {
            tab(70);
            put("%s", companyLines[i]);
        }
        tab(103);
        put("%s\n", employeeLines[i]);
    }
    put("\n");
    tab(103);
    put("Employee ID");
    tab(121);
    put("%s", text_skipLeadingZeros(w.employee));
    // No newline precedes this label: stepping back from column 121 is itself the change of line.
    tab(103);
    put("Cheque/Stub");
    tab(121);
    put("%ld\n", std::atol(number));
    tab(103);
    put("Payment Date");
    tab(121);
    put("%s", displayDate(w.chequeDate).c_str());
    if (w.payPeriodDate[0]) {
        if (g_stubShowPayPeriodStart) {
            tab(103);
            put("Pay Period Start");
            tab(121);
            put("%s", displayDate(payperiod_startDate(w.payFrequency, w.payPeriodDate)).c_str());
        }
        put("\n");
        tab(103);
        put("%s", g_stubShowPayPeriodStart ? "Pay Period End" : "Pay Period");
        tab(121);
        put("%s", displayDate(w.payPeriodDate).c_str());
    } else {
        put("\n\n");
    }
    put("\n\n\n");

    const std::vector<StubPayLine> payLines = stubPayLines(w);
    // Nine lines are written however few codes there are, which keeps the deductions below at a
    // fixed row of the form.
    for (int line = 1; line <= 9; ++line) {
        for (int slot : {line, line + 9}) {
            if (slot > static_cast<int>(payLines.size()))
                continue;
            const StubPayLine& p = payLines[static_cast<std::size_t>(slot - 1)];
            tab(slot > 9 ? 70 : 1);
            put("%s", g_payCodeTable.entry[p.code].name);
            tab(slot > 9 ? 97 : 30);
            put("%9.2f", p.hours);
            if (p.showRate) {
                tab(slot > 9 ? 111 : 44);
                put("%9.3f", p.rate);
            }
            tab(slot > 9 ? 125 : 58);
            picture("#####.##", p.amount);
        }
        put("\n");
    }
    put("\n\n\n");

    const std::vector<int> shown = shownDeductions(w);
    static constexpr int kFirst[] = {30, 44, 57};
    static constexpr int kSecond[] = {98, 112, 124};
    int lines = 0;
    // Two deductions to a line, left then right. Five of them take three lines and padTo adds
    // nine, so the totals always start below 12 lines unless more than 24 are shown.
    for (std::size_t i = 0; i < shown.size(); i += 2) {
        tab(1);
        stub_printDeductionLine(w, shown[i], 20, kFirst);
        if (i + 1 < shown.size()) {
            tab(69);
            stub_printDeductionLine(w, shown[i + 1], 20, kSecond);
        }
        put("\n");
        ++lines;
    }
    padTo(lines, 12);
    put("\n\n\n");

    struct Total {
        std::string label;
        double amount;
        bool hasYtd;
        double ytd;
    };
    std::string grossLabel = "GROSS";
    // A lump sum goes before a bonus when a payment is marked as both.
    if (w.lumpSum)
        grossLabel += " - Lump Sum";
    else if (w.extraPayment)
        grossLabel += " - Bonus";
    const Total totals[] = {
        {grossLabel, r.gross, true, ytdWith(w, YtdGross, r.gross, flags)},
        {"TAX", r.incomeTax, true, ytdWith(w, YtdIncomeTax, r.incomeTax, flags)},
        {"CPP", r.cppContribution, true, ytdWith(w, YtdCpp, r.cppContribution, flags)},
        {"E.I.", r.eiPremium, true, ytdWith(w, YtdEi, r.eiPremium, flags)},
        {r.reversal ? "REVERSAL" : "NET PAY", shownNet(w), !r.reversal, ytdWith(w, YtdNet, r.netPay, flags)},
        {"", 0, false, 0},
        {"VACATION PAID", r.vacationPaid, true, ytdWith(w, YtdVacationPaid, r.vacationPaid, flags)},
        {"VACATION ACCRUED", r.vacationWithheld, true, vacationAccruedYtd(w, flags)},
        {"ADVANCE", r.advanceRepayment, false, 0},
    };
    for (const Total& t : totals) {
        // An entry without a label still gets its newline and serves as the blank row between the
        // net and the vacation lines.
        if (!t.label.empty()) {
            tab(1);
            put("%s", t.label.c_str());
            tab(78);
            picture(kYtdPicture, t.amount);
            if (t.hasYtd) {
                tab(121);
                picture(kYtdPicture, t.ytd);
            }
        }
        put("\n");
    }
    put("\n");
    tab(4);
    put("%s\n", message);
    // After posting the page is left open, and ending it is up to the caller.
    if (!(flags & StubAfterPosting))
        put("\r\f");
    const int written = g_lines;
    g_lines = before + written;
    return written;
}

// Prints one payment, number index of count, index starting at 1. Styles above 20 are stubs
// without cheques; the rest go by printer: line by line without the PCL style, by position with
// it, and with a drawn face when MICR is on.
void cheque_printPayment(const WorkRecord& w, int index, int count, const char* message) {
    const ChequePrintSettings& s = settings();
    const int style = g_companyHeader.line12Number;
    char number[24];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(w.chequeNumber));
    message = message ? message : "";
    g_lines = 0;
    // Text stubs go line by line: the printer is told that a line feed also returns.
    if (index == 1 && (s.laser || s.pclStyle))
        print_out("\033&k2G");

    if (style > 20) {
        if (index == 1)
            g_chequeStubCounter = 0;
        ++g_chequeStubCounter;
        const int counter = g_chequeStubCounter;
        bool last = false;
        // The page ends after a single stub, after the third of three, or with the last payment,
        // so that a part-filled page is still ejected. On a line printer it stays false and the
        // stubs simply follow each other.
        if (s.laser || s.pclStyle)
            last = style == ChequeStyleOneStub || (style == ChequeStyleThreeStubs && counter % 3 == 0) ||
                   index == count;
        if (!s.pclStyle) {
            int lines = stub_printText(number, w, message, last, 0);
            // An 18-line stub gets three blank lines, which puts the next one 21 lines further on.
            if (!last && lines <= 20)
                padTo(lines, 21);
        } else if (!s.micr) {
            int row = counter % 3 == 0 ? 42 : counter % 2 == 0 ? 20 : 0;
            stubAtRow(row, number, w, message, last);
        } else {
            // Blank cheque stock holds no stub-only page; the form stub is its own page.
            stub_printForm(number, w, message, 0);
        }
        return;
    }

    if (!s.pclStyle) {
        // Either order fills 42 lines: a cheque of 20 and a stub of 22, or a stub of 21 and a
        // cheque of 21. Changing one target without the other shifts the following payments on
        // continuous paper.
        if (s.chequeOnTop) {
            padTo(cheque_printImpactBody(number, w), 20);
            padTo(stub_printText(number, w, message, 0, 0), 22);
        } else {
            padTo(stub_printText(number, w, message, 0, 0), 21);
            padTo(cheque_printImpactBody(number, w), 21);
        }
        // A laser page has room below those 42 lines, which takes a second stub that also ends the
        // page.
        if (s.laser && !w.paidByDeposit)
            stub_printText(number, w, message, 1, 0);
        return;
    }

    if (!s.micr) {
        // A copy count of zero or less still prints one page.
        for (int copy = 1; copy <= std::max(1, s.copies); ++copy) {
            cheque_printNumbers(number, s.chequeOnTop);
            // With the cheque on top its body starts at row 0 and the stub at 20; otherwise the
            // stub is at 0 and the cheque at 19.
            if (s.chequeOnTop) {
                cheque_printLaserBody(0, w);
                stubAtRow(20, number, w, message, 0);
            } else {
                stubAtRow(0, number, w, message, 0);
                cheque_printLaserBody(19, w);
            }
            print_resetFont();
            print_moveTo(42, 0);
            if (s.duplicate) {
                cheque_printLaserBody(40, w);
                // The duplicate's page ends like every other page.
                report_printf("\r\f");
            } else if (!w.paidByDeposit) {
                // Without a duplicate cheque the bottom part carries a second stub, and that one
                // ends the page.
                stubAtRow(42, number, w, message, 1);
            }
        }
        return;
    }

    if (w.paidByDeposit) {
        stub_printForm(number, w, message, 0);
        return;
    }
    cheque_printNumbers(number, s.chequeOnTop);
    cheque_printFace(number, 19, 1);
    // Both stubs leave the page open, since the cheque between them is filled in afterwards; the
    // form feed below ends it.
    stubAtRow(0, number, w, message, 0);
    stubAtRow(41, number, w, message, 0);
    cheque_printLaserBody(19, w);
    report_printf("\f\r");
}
