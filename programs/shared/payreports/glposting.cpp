/*
 * Prints payroll postings to the general ledger in one of three forms: detailed from "payglfld",
 * or from "payglfl" either line by line or summed per account. The entry point opens both files
 * and picks the form by the criteria's type. The writer holds the page state: a row is preceded by
 * a check for a full page, and the lines it uses are counted afterwards. The detailed form selects
 * records through a table of minimum and maximum limits, while the two batch forms select by date
 * range.
 */
#include "glposting.h"

#include "datetext.h"
#include "numtext.h"
#include "report.h"
#include "text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBatchSize = 44;
constexpr int kDetailSize = 68;
constexpr const char* kAmount = "##,###,###.##";

// One selectable field of the detail record. The type chooses how values are compared, and offset
// and width say where the field lies in the record.
struct LimitDef {
    const char* title;
    char type;
    int length;
    int offset;
    int width;
};
// The order matters: callers use the position as the limit's number, and limitValue treats 6 as
// the amount and 7 as the audit number. Offsets must agree with the 68-byte detail record.
const LimitDef kLimits[kGlLimitCount] = {
    {"Employee Number", 'A', 5, 0, 6}, {"Cheque Number", '@', 7, 6, 11}, {"Batch Date", 'G', 6, 17, 7},
    {"Debit Account", 'E', 7, 24, 8},  {"Credit Account", 'E', 7, 32, 8}, {"Product Code", 'A', 7, 40, 8},
    {"Amount", 'C', 9, 48, 8},         {"Audit Number", 'B', 5, 64, 4},
};

// Stops at the first zero byte or at the field's width, as a full field carries no terminator.
std::string textAt(const unsigned char* image, int at, int width) {
    const char* p = reinterpret_cast<const char*>(image + at);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

// Copies byte by byte, so the number may start at any offset, such as the audit number at 64 or
// the batch amount at 8.
template <typename T> T numberAt(const unsigned char* image, int at) {
    T value;
    std::memcpy(&value, image + at, sizeof value);
    return value;
}

// Several codes share a text, and an unknown code gives an empty one, which leaves the column
// blank.
const char* sourceText(int source) {
    switch (source) {
    case 1:
    case 6:
        return "INV-A/R";
    case 2:
    case 4:
        return "INV-A/P";
    case 3:
        return "INV-REC";
    case 5:
        return "INV-INV";
    case 7:
        return "INV-WO.";
    case 8:
        return "INV-STK";
    default:
        return "";
    }
}

// Types above 9 carry the same meaning shifted by 9: 10 prints as "Deb" like 1, and 11 as "Crd"
// like 2. The detailed report also treats them as the end of a group. Types 6 to 9 have no text.
const char* typeText(int type) {
    if (type > 9)
        type -= 9;
    switch (type) {
    case 1:
        return "Deb";
    case 2:
        return "Crd";
    case 3:
        return "Adj";
    case 4:
        return "S.C";
    case 5:
        return "Dsc";
    default:
        return "";
    }
}

// The record's value of limit i as the limit compares it.
std::string limitValue(int i, const unsigned char* record) {
    // The amount is stored in hundredths but limits are compared in whole units, so 12345 is
    // turned into "123.45" first.
    if (i == 6)
        return num_printf("%.2f", numberAt<double>(record, 48) * 0.01);
    if (i == 7)
        return num_printf("%d", numberAt<int32_t>(record, 64));
    return textAt(record, kLimits[i].offset, kLimits[i].width);
}

// <0, 0 or >0 as the value lies below, at or above the limit.
int compareToLimit(int i, const std::string& value, const std::string& limit) {
    const char type = kLimits[i].type;
    // Numbers are compared by value, because as text "9" would sort above "10".
    if (type == 'C' || type == 'B') {
        const double a = num_parse(value), b = num_parse(limit);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Dates are compared as day numbers. As MMDDYY text, 123198 would sort after 010199 although
    // it is the day before.
    if (type == 'G') {
        const int a = date_dayNumber(value.c_str()), b = date_dayNumber(limit.c_str());
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Only as many characters as the limit has are compared, so a limit works as a prefix: a
    // maximum of "40" still admits account "4099".
    return std::strncmp(value.c_str(), limit.c_str(), limit.size());
}

// Holds references to the context and criteria, which must outlive it. The layout, detailed or
// not, is fixed when it is built.
class GlWriter {
public:
    GlWriter(const PayReportContext& c, const GlPostingCriteria& k) : m_c(c), m_k(k), m_detailed(k.type == 'D') {}

    void Heading() {
        if (m_page++)
            report_printf("\r\f");
        report_printf("%s", m_c.company.c_str());
        report_tabTo(m_detailed ? 42 : 32);
        report_printf("G/L POSTING FILE");
        report_tabTo(m_detailed ? 88 : 68);
        report_printf("CLIENT : %s\n", m_c.client.c_str());
        report_printf("RUN DATE : %s", m_c.runDate.c_str());
        report_tabTo(m_detailed ? 45 : 35);
        report_printf("PAYROLL");
        report_tabTo(m_detailed ? 88 : 68);
        report_printf("PAGE%7d\n\n", m_page);
        if (m_detailed) {
            report_printf("EMPL  CHEQUE NO  DATE      DEB ACCT CRD ACCT PR. CODE       AMOUNT  SOURCE TYP");
            report_printf("  TRX NO    AUDIT NO");
            report_printf("\n");
            // These dashes have no newline, so the rule printed next continues on the same line
            // and reaches across the wider detailed layout.
            report_printf("--------------------");
        } else {
            report_printf("ACCOUNT  NAME");
            report_tabTo(37);
            report_printf("TRX DATE        AMOUNT SOURCE  TRX NO TYPE\n");
        }
        report_printf("%s\n", payreport_rule(78).c_str());
        m_lines = 0;
    }

    // Kept apart from the page check so that separating blank lines are counted too.
    void Count(int lines) {
        m_lines += lines;
    }
    void PageIfFull() {
        // A page is full at 52 counted lines; the heading then sets the count back to 0.
        if (m_lines > 51)
            Heading();
    }

    // The amount is passed separately from the record because a summary line shows an account's
    // sum, with the record supplying just the account. Date, source, transaction number and type
    // belong to a single posting and are left out of a summary.
    void BatchLine(const unsigned char* r, double cents, bool summary) {
        PageIfFull();
        const std::string account = textAt(r, 0, 8);
        // Splits the account after four characters, so "4050123" prints as "4050-123". The size
        // test keeps the pointer inside the string when the account is shorter.
        report_printf("%.4s-%s", account.c_str(), account.size() > 4 ? account.c_str() + 4 : "");
        if (!m_c.payAlone) {
            report_tabTo(10);
            report_printf("%s", payreport_glAccountName(m_c, account.c_str()).c_str());
        }
        report_tabTo(36);
        if (summary)
            report_printf("         ");
        else
            report_printf("%s ", payreport_date(textAt(r, 16, 7).c_str()).c_str());
        report_printf("%s", num_formatPicture(kAmount, cents * 0.01));
        const int type = numberAt<int16_t>(r, 24);
        if (!summary) {
            report_tabTo(60);
            report_printf("%s", sourceText(r[40]));
            // A transaction number of zero leaves its column blank.
            if (const int32_t trx = numberAt<int32_t>(r, 28); trx != 0) {
                report_tabTo(68);
                report_printf("%ld", static_cast<long>(trx));
            }
            report_tabTo(75);
            report_printf("%s", typeText(type));
        }
        report_printf("\n");
        Count(1);
        // A posting of type 9 is followed by a blank line, which takes up room on the page and is
        // counted.
        if (!summary && type == 9) {
            report_printf("\n");
            Count(1);
        }
    }

    void Batch(CReportFlatFile& batch) {
        const bool summary = m_k.type == 'S';
        const int startDay = m_k.start.empty() ? 0 : date_dayNumber(m_k.start.c_str());
        const int endDay = m_k.end.empty() ? 0 : date_dayNumber(m_k.end.c_str());
        // The summary needs the records sorted, because it adds up neighbours with the same
        // account. The line-by-line form keeps the file's order.
        std::vector<GlBatchImage> records = payglfl_loadRecords(batch, summary ? 1 : 0);
        auto inRange = [&](const GlBatchImage& r) {
            const int day = date_dayNumber(textAt(r.bytes, 16, 7).c_str());
            return !((startDay && day < startDay) || (endDay && day > endDay));
        };
        Heading();
        if (!summary) {
            for (const GlBatchImage& r : records) {
                if (inRange(r))
                    BatchLine(r.bytes, numberAt<double>(r.bytes, 8), false);
            }
        } else {
            size_t i = 0;
            while (i < records.size()) {
                const std::string account = textAt(records[i].bytes, 0, 8);
                double sum = 0;
                bool any = false;
                // Remembers where the account's group starts, since i has moved past the group by
                // the time its line is printed.
                size_t first = i;
                // The first record matches its own account, so each group moves i forward by at
                // least one and the outer loop ends.
                for (; i < records.size() && textAt(records[i].bytes, 0, 8) == account; ++i) {
                    if (!inRange(records[i]))
                        continue;
                    sum += numberAt<double>(records[i].bytes, 8);
                    any = true;
                }
                // An account with no posting in the date range gets no line, whereas one whose
                // postings cancel out is printed with a zero sum.
                if (any)
                    BatchLine(records[first].bytes, sum, true);
            }
        }
        report_printf("\r\f");
    }

    void Detail(CReportFlatFile& detail) {
        Heading();
        long from = 1;
        // View 'M' starts at the record number kept in the file's header, raised to 1 if it is
        // lower because records count from 1. Any other view starts at the beginning.
        if (m_k.view == 'M')
            from = std::max(1L, detail.HeaderValue(2));
        double total = 0;
        bool skippedHigh = false;
        unsigned char r[kDetailSize];
        for (long n = from; n <= detail.Count() && detail.Read(n, r); ++n) {
            const int type = numberAt<int16_t>(r, 56);
            if (!gllimits_pass(m_k.limits, r)) {
                // Types above 9 close a group with a blank line. When the limits drop such a
                // record, the gap is remembered and printed before the next record that passes, so
                // groups stay apart. For example, if a type 11 record is left out, the next row
                // printed still has a blank line above it.
                if (type > 9)
                    skippedHigh = true;
                continue;
            }
            PageIfFull();
            if (skippedHigh) {
                report_printf("\n");
                Count(1);
                skippedHigh = false;
            }
            const double cents = numberAt<double>(r, 48);
            report_printf("%s", text_skipLeadingZeros(textAt(r, 0, 6).c_str()));
            report_tabTo(7);
            report_printf("%s", textAt(r, 6, 11).c_str());
            report_tabTo(18);
            report_printf("%-9s", payreport_date(textAt(r, 17, 7).c_str()).c_str());
            const std::string debit = textAt(r, 24, 8), credit = textAt(r, 32, 8);
            report_tabTo(28);
            report_printf("%-4.4s-%-3.3s", debit.c_str(), debit.size() > 4 ? debit.c_str() + 4 : "");
            report_tabTo(37);
            report_printf("%-4.4s-%-3.3s", credit.c_str(), credit.size() > 4 ? credit.c_str() + 4 : "");
            report_tabTo(46);
            report_printf("%-7s", text_skipLeadingZeros(textAt(r, 40, 8).c_str()));
            report_tabTo(54);
            report_printf("%s", num_formatPicture(kAmount, cents * 0.01));
            report_tabTo(68);
            report_printf("%s", sourceText(r[58]));
            report_tabTo(76);
            report_printf("%s", typeText(type));
            report_tabTo(82);
            report_printf("%ld", static_cast<long>(numberAt<int32_t>(r, 60)));
            if (const int32_t audit = numberAt<int32_t>(r, 64); audit != 0) {
                report_tabTo(91);
                // Audit numbers are stored in tenths: 1234 prints as 123.4, and zero leaves the
                // column blank.
                report_printf("%s", num_printf("%.1f", audit * 0.1).c_str());
            }
            report_printf("\n");
            Count(1);
            // Only records that pass the limits are summed. The sum stays in hundredths and is
            // scaled once, when it is printed.
            total += cents;
            if (type > 9) {
                report_printf("\n");
                Count(1);
            }
        }
        report_printf("\n");
        report_tabTo(37);
        report_printf("Totals : ");
        report_tabTo(54);
        report_printf("%s\n", num_formatPicture(kAmount, total * 0.01));
        report_printf("\r\f");
    }

private:
    const PayReportContext& m_c;
    const GlPostingCriteria& m_k;
    bool m_detailed;
    int m_page = 0;
    int m_lines = 0;
};

} // namespace

// An index outside the table gives '@', which compareToLimit handles as plain text; the two
// functions below return 0 and an empty title in that case.
char gllimits_type(int i) {
    return i >= 0 && i < kGlLimitCount ? kLimits[i].type : '@';
}

int gllimits_length(int i) {
    return i >= 0 && i < kGlLimitCount ? kLimits[i].length : 0;
}

const char* gllimits_title(int i) {
    return i >= 0 && i < kGlLimitCount ? kLimits[i].title : "";
}

// A record passes when it lies within every limit that is set, both ends included. An empty end is
// no bound. The record must be a full detail record, since the offsets reach up to byte 68.
bool gllimits_pass(const GlLimits& limits, const unsigned char* record) {
    for (int i = 0; i < kGlLimitCount; ++i) {
        const std::string& low = limits.minimum[static_cast<size_t>(i)];
        const std::string& high = limits.maximum[static_cast<size_t>(i)];
        if (low.empty() && high.empty())
            continue;
        const std::string value = limitValue(i, record);
        if (!low.empty() && compareToLimit(i, value, low) < 0)
            return false;
        if (!high.empty() && compareToLimit(i, value, high) > 0)
            return false;
    }
    return true;
}

std::vector<GlBatchImage> payglfl_loadRecords(CReportFlatFile& file, int sorted) {
    std::vector<GlBatchImage> out;
    GlBatchImage r{};
    // The same buffer is filled again for each record and copied into the list. A failed read ends
    // the loading with what has been read so far.
    for (long n = 1; n <= file.Count() && file.Read(n, r.bytes); ++n)
        out.push_back(r);
    if (sorted) {
        std::stable_sort(out.begin(), out.end(), [](const GlBatchImage& a, const GlBatchImage& b) {
            // The comparison stops at the first zero byte, so an account terminated within its
            // field is the whole key. The stable sort keeps postings of the same account in file
            // order.
            return std::strncmp(reinterpret_cast<const char*>(a.bytes), reinterpret_cast<const char*>(b.bytes),
                                kBatchSize) < 0;
        });
    }
    return out;
}

void glposting_generate(const PayReportContext& context, const GlPostingCriteria& criteria) {
    CReportFlatFile batch, detail;
    // Both files have to open whichever form is wanted; if either does not, nothing is printed.
    if (!batch.Open("payglfl", kBatchSize, 1) || !detail.Open("payglfld", kDetailSize, 2))
        return;
    GlWriter writer(context, criteria);
    // Any type other than 'D' goes to the batch report, which in turn tells 'S' for the summary
    // from the rest.
    if (criteria.type == 'D')
        writer.Detail(detail);
    else
        writer.Batch(batch);
}
