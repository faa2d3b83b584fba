/*
 * Turns an issued record, its employee, the company and the split contact into the text of one
 * bulk file and puts it on disk. The check comes first: it returns a sentence for the first value
 * that breaks a rule, or an empty string. The builder tests nothing itself; it cuts names and
 * addresses but writes dates, hours, amounts and phone digits as they come, so it relies on that
 * check having passed. The writer then takes the finished bytes and a path. Nothing is shared
 * between the steps beyond their arguments.
 */
#include "roexml.h"

#include "ansitext.h"
#include "datapath.h"
#include "datetext.h"
#include "numtext.h"
#include "text.h"

#include <QByteArray>
#include <QDate>
#include <QXmlStreamWriter>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The length test comes first so the loop cannot read past the end. Characters after the range are
// not looked at, so callers compare the whole size themselves.
bool allDigits(const std::string& text, size_t from, size_t count) {
    if (text.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// A date of the schema's xs:date as YYYY-MM-DD: a day the calendar has.
bool validIsoDate(const std::string& iso) {
    // isoDate pads short pieces with blanks, so a missing date still has 10 characters; it is the
    // calendar test that turns it away.
    return iso.size() == 10 && QDate::fromString(QString::fromStdString(iso), Qt::ISODate).isValid();
}

// Works on a copy because date_toLongForm rewrites its buffer in place, then slices it 4-2-2:
// "0302C6" gives "2026-03-02". The std::min offsets keep the later pieces at the terminating NUL
// when the buffer is shorter than expected.
std::string isoDate(const std::string& date) {
    char buffer[16];
    text_copyBounded(buffer, date.c_str(), sizeof buffer);
    date_toLongForm(buffer, 0);
    return num_printf("%4.4s-%2.2s-%2.2s", buffer, buffer + std::min<size_t>(4, std::strlen(buffer)),
                      buffer + std::min<size_t>(6, std::strlen(buffer)));
}

// A value as UTF-8 text, cut to the schema's length in characters.
QString value(const std::string& ansi, int maxLength = -1) {
    // Converted before it is cut, so the limit counts characters and an accented letter of two
    // UTF-8 bytes is not split.
    QString text = ui_fromAnsi(ansi);
    if (maxLength >= 0 && text.size() > maxLength)
        text.truncate(maxLength);
    return text;
}

// A one-letter code; empty when none is set, never a NUL character.
QString codeValue(char code) {
    return code ? value(std::string(1, code)) : QString();
}

// Puts each element on its own line with blanks written as character data. That data also finishes
// a start tag left pending by open(), so attributes go in through writer() before the next call
// here. close() ends the innermost open element, whatever its name, so every open() needs its
// close() in nesting order.
class Lines {
public:
    explicit Lines(QByteArray* out) : w_(out) {}
    void open(int indent, const char* name) {
        newline(indent);
        w_.writeStartElement(name);
    }
    void close(int indent) {
        newline(indent);
        w_.writeEndElement();
    }
    void text(int indent, const char* name, const QString& text) {
        newline(indent);
        w_.writeStartElement(name);
        // An empty value keeps its closing tag ("<DT></DT>").
        w_.writeCharacters(text);
        w_.writeEndElement();
    }
    QXmlStreamWriter& writer() { return w_; }
    void newline(int indent) {
        // No break before the first element, so the file starts with its tag.
        if (started_)
            w_.writeCharacters("\n" + QString(indent, ' '));
        started_ = true;
    }

private:
    QXmlStreamWriter w_;
    bool started_ = false;
};

} // namespace

std::string roe_xmlRefusal(const RoeRecord& r, const RoeCompany& c, const RoeContact& contact) {
    const std::string& bn = c.businessNumber;
    // The size is tested first, which makes the fixed positions readable: in "123456789RP0001" the
    // R is at 9, the P at 10 and the last four digits start at 11.
    if (bn.size() != 15 || !allDigits(bn, 0, 9) || bn[9] != 'R' || (bn[10] != 'P' && bn[10] != 'W') ||
        !allDigits(bn, 11, 4))
        return "Business Number must be 9 digits, RP or RW and 4 digits";
    // An unset type passes; the builder writes it as an empty B6.
    if (r.payPeriodType && !std::strchr("BMOSEHWbmosehw", r.payPeriodType))
        return num_printf("Pay Period Type \"%c\" must be one of B, M, O, S, E, H and W", r.payPeriodType);
    if (r.sin.size() != 9 || !allDigits(r.sin, 0, 9))
        return "SIN must be 9 digits";
    const struct {
        const char* label;
        const std::string& date;
    } dates[] = {{"First Day Worked", r.firstDayWorked},
                 {"Last Day Paid for", r.lastDayPaid},
                 {"Last Pay Period", r.finalPayPeriodDate}};
    for (const auto& d : dates)
        if (!validIsoDate(isoDate(d.date)))
            return std::string(d.label) + " \"" + d.date + "\" is not a date";
    // strchr also finds the terminating NUL, so an unset code needs the second test to be refused.
    if (!std::strchr("NUYnuy", r.returning) || !r.returning)
        return num_printf("Returning \"%c\" must be N, U or Y", r.returning);
    if (!r.recallDate.empty() && !validIsoDate(isoDate(r.recallDate)))
        return "Recall Date \"" + r.recallDate + "\" is not a date";
    // Measured on the text roe_xmlText writes, so both formats must stay alike: 9999.4 becomes
    // "9999" and passes, 9999.6 becomes "10000" and is refused.
    const std::string hours = num_printf("%.0f", r.totalHours);
    if (r.totalHours < 0 || hours.size() > 4)
        return "Insurable Hours must be between 0 and 9999";
    for (int p = 0; p < r.earningsCount && p < kRoePeriods; ++p) {
        // Rounded as in the file before it is compared, so the limits apply to the amount written.
        const double amount = num_roundCents(r.periodEarnings[p]);
        if (amount < 0 || amount > 9999999.99)
            return num_printf("Insurable Earnings of period %d must be between 0.00 and 9,999,999.99", p + 1);
    }
    // The contact's telephone of block 16, from the company's phone line.
    if (contact.areaCode.size() != 3 || !allDigits(contact.areaCode, 0, 3) || contact.number.size() != 7 ||
        !allDigits(contact.number, 0, 7))
        return "Company Phone \"" + c.phone + "\" must be 10 digits: area code and number";
    if (contact.extension.size() > 8)
        return "Company Phone extension \"" + contact.extension + "\" must be at most 8 digits";
    return std::string();
}

std::string roe_xmlText(const RoeRecord& r, const RoeEmployee& e, const RoeCompany& c,
                        const RoeContact& contact) {
    QByteArray out;
    Lines x(&out);
    QXmlStreamWriter& w = x.writer();
    x.open(0, "ROEHEADER");
    w.writeAttribute("FileVersion", "W-2.0");
    w.writeAttribute("SoftwareVendor", "Tessaly Data Corp");
    w.writeAttribute("ProductName", "Venmoor Payroll");
    x.open(1, "ROE");
    w.writeAttribute("PrintingLanguage", "E");
    w.writeAttribute("Issue", "S");
    x.text(2, "B5", value(c.businessNumber, 15));
    x.text(2, "B6", codeValue(r.payPeriodType));
    x.text(2, "B8", value(r.sin, 9));
    x.open(2, "B9");
    x.text(4, "FN", value(r.firstName, 20));
    // An absent initial drops the element altogether, unlike the pay period type and recall date,
    // which stay as empty elements.
    if (r.initial && r.initial != ' ')
        x.text(4, "MN", value(std::string(1, r.initial), 4));
    x.text(4, "LN", value(r.lastName, 28));
    x.text(4, "A1", value(e.address, 35));
    x.text(4, "A2", value(e.cityProvince + "," + e.province, 35));
    x.text(4, "PC", value(e.postalCode, 10));
    x.close(2);
    x.text(2, "B10", value(isoDate(r.firstDayWorked)));
    x.text(2, "B11", value(isoDate(r.lastDayPaid)));
    x.text(2, "B12", value(isoDate(r.finalPayPeriodDate)));
    x.text(2, "B13", value(r.occupation, 40));
    x.open(2, "B14");
    x.text(4, "CD", codeValue(r.returning));
    // Without this test an empty date would go through isoDate and come out as blanks and dashes.
    x.text(4, "DT", r.recallDate.empty() ? QString() : value(isoDate(r.recallDate)));
    x.close(2);
    x.text(2, "B15A", value(num_printf("%.0f", r.totalHours)));
    x.open(2, "B15C");
    for (int p = 0; p < r.earningsCount && p < kRoePeriods; ++p) {
        // PP and its AMT share one line, so they bypass the line helper. Number 1 is the latest
        // period, as the record's arrays run backwards.
        x.open(4, "PP");
        w.writeAttribute("nbr", QString::number(p + 1));
        w.writeTextElement("AMT", value(num_printf("%.2f", num_roundCents(r.periodEarnings[p]))));
        w.writeEndElement();
    }
    x.close(2);
    x.open(2, "B16");
    x.text(4, "CD", codeValue(r.reason));
    x.text(4, "FN", value(contact.firstName, 20));
    x.text(4, "LN", value(contact.lastName, 28));
    // The phone parts go in uncut; only roe_xmlRefusal bounds their lengths.
    x.text(4, "AC", value(contact.areaCode));
    x.text(4, "TEL", value(contact.number));
    if (!contact.extension.empty())
        x.text(4, "EXT", value(contact.extension));
    x.close(2);
    x.close(1);
    x.close(0);
    w.writeCharacters("\n");
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

std::string roe_xmlFileName(const RoeEmployee& e) {
    return "ExportROE." + roe_numberText(e.number) + ".BLK";
}

std::string roe_xmlPath(const RoeEmployee& e) {
    return db_dataDirectory() + roe_xmlFileName(e);
}

// The work file lies beside the target, so the rename stays in one file system and replaces an
// earlier file in a single step; until then that file is untouched.
bool roe_writeXmlFile(const std::string& path, const std::string& text) {
    std::string work = path + ".XXXXXX";
    // mkstemp overwrites the X's with the name it chose, so it needs a writable, terminated copy.
    std::vector<char> name(work.begin(), work.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    fchmod(fd, 0600);
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text; the next one goes on from there.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Flushed to disk before the rename, so the final name is not given to data still in memory.
    const bool whole = done == text.size() && fsync(fd) == 0;
    // The order matters: close runs in either case, and the rename is reached only for a whole
    // file.
    if (::close(fd) != 0 || !whole || ::rename(name.data(), path.c_str()) != 0) {
        ::unlink(name.data());
        return false;
    }
    return true;
}
