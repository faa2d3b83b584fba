/*
 * Builds fixed-length bank deposit files and the report on items a bank returned. Output goes to a
 * temporary file beside the target, and CloseOutput renames it into place, so an unfinished file
 * never stands under the real name. Between OpenOutput and CloseOutput, WriteText and WriteNumber
 * append fields to record_, and EndRecord checks its length and writes it. A failed check or write
 * goes through Refuse, which keeps the first message and throws the output away. Return items are
 * collected by AddReturnItem and printed by WriteReturnReport, apart from that output.
 */
#include "bankfilewriter.h"

#include "bankname.h"
#include "numtext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Lets the char pointer arguments be null: they count as empty text.
const char* text(const char* s) {
    return s ? s : "";
}

std::string trimmedBlanks(const char* s) {
    std::string t = text(s);
    size_t first = t.find_first_not_of(' ');
    // Text of blanks alone must leave here, because substr throws when its start is npos.
    if (first == std::string::npos)
        return "";
    return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The largest value a field of this many digits holds.
long long widthLimit(int width) {
    // Width 3 gives 999. Powers stop at 18 digits, which still fit in a long long, so a wider
    // field gets the 18-digit limit.
    long long limit = 1;
    for (int i = 0; i < width && i < 18; ++i)
        limit *= 10;
    return limit - 1;
}

// A new file beside the path, created exclusively, never through a link; the office's group
// shares what the deposit programs write as it shares the rest of the data folder.
FILE* createBeside(const std::string& path, std::string& temporary) {
    // mkstemp needs the six X at the end and replaces them in this buffer. Staying in the target's
    // folder keeps the later rename within one file system.
    std::string pattern = path + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    // The umask can only be read by setting it, so it is set and put back at once. mkstemp makes
    // the file private to its owner; with a mask of 022 the mode becomes 0644.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* f = fdopen(fd, "wb+");
    if (!f) {
        // Without a stream nothing else would close the descriptor or remove the file.
        close(fd);
        unlink(pattern.c_str());
        return nullptr;
    }
    temporary = pattern;
    return f;
}

// Flushes, syncs and closes the temporary file and renames it over the path.
bool finishBeside(FILE* f, const std::string& temporary, const std::string& path) {
    bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // fclose stands before ok so that the stream is closed even after a failed flush or sync.
    ok = std::fclose(f) == 0 && ok;
    // The rename replaces an existing file in one step, after the data has been synced; on failure
    // the old file at path stays.
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

} // namespace

std::string bank_lineField(const std::string& line, size_t offset, size_t width) {
    // Starts as blanks, so a short line gives a padded field: offset 8 and width 5 on a line of 10
    // characters give two characters and three blanks.
    std::string field(width, ' ');
    if (offset < line.size())
        line.copy(field.data(), std::min(width, line.size() - offset), offset);
    return field;
}

// Width is a maximum: fewer digits pass, as do blanks around them, but not blanks or dashes
// between them.
bool bank_accountValid(const std::string& account, int width) {
    const std::string t = trimmedBlanks(account.c_str());
    return allDigits(t) && static_cast<int>(t.size()) <= width;
}

bool bank_transitValid(const std::string& transit) {
    const std::string t = trimmedBlanks(transit.c_str());
    return allDigits(t) && t.size() == 5;
}

bool bank_institutionValid(const std::string& institution) {
    const std::string t = trimmedBlanks(institution.c_str());
    return allDigits(t) && (t.size() == 3 || t.size() == 4);
}

CBankFileWriter::CBankFileWriter() {
    Reset();
}

CBankFileWriter::~CBankFileWriter() {
    DiscardOutput();
}

// An open output, its error state and testFlag are not touched here.
void CBankFileWriter::Reset() {
    ClearReturnItems();
    fileKind = DepositFile;
    recordNumber_ = 1;
    itemCount_ = 0;
    total_ = 0;
    bankVariant_ = VariantRoyal;
    creditTransactionCode = 0;
    fileCreationNumber_.clear();
    creationDate_.clear();
    paymentDate_.clear();
    for (std::string& line : settings_)
        line.clear();
}

void CBankFileWriter::SetDates(const char* creationDate, const char* paymentDate) {
    creationDate_ = DateDigits(creationDate);
    paymentDate_ = DateDigits(paymentDate);
}

bool CBankFileWriter::ReadSettings(const char* path) {
    // Read into a local first, so a failed read leaves the settings in use as they were.
    BankSettingsLines lines;
    if (!paydepinfo_readFile(path, lines))
        return false;
    settings_ = lines;
    switch (settings_[1].empty() ? ' ' : settings_[1][0]) {
    case 'A':
        bankVariant_ = VariantAtb;
        break;
    case 'C':
        bankVariant_ = VariantCibc;
        break;
    case 'M':
        bankVariant_ = VariantMontreal;
        break;
    case 'O':
        bankVariant_ = VariantOther;
        break;
    default:
        bankVariant_ = VariantRoyal;
    }
    // atoi gives 0 for an empty or non-numeric line, and 0 is then replaced by 200.
    creditTransactionCode = std::atoi(settings_[5].c_str());
    if (creditTransactionCode == 0)
        creditTransactionCode = 200;
    return true;
}

const std::string& CBankFileWriter::Setting(int line) const {
    // Static because a reference is returned: a line number outside 1 to kBankSettingsLines still
    // yields a string that lasts.
    static const std::string none;
    return line >= 1 && line <= kBankSettingsLines ? settings_[static_cast<size_t>(line)] : none;
}

// Gives up any output still open and clears the earlier refusal and its message, so a new file
// starts with a clean state. The target itself is left alone until CloseOutput.
bool CBankFileWriter::OpenOutput(const char* path) {
    DiscardOutput();
    refused_ = false;
    error_.clear();
    if (!path || !*path)
        return false;
    output_ = createBeside(path, temporaryPath_);
    if (!output_)
        return false;
    outputPath_ = path;
    return true;
}

bool CBankFileWriter::CloseOutput() {
    if (!Writable())
        return false;
    // Text left in record_ means a record was begun without EndRecord, and the whole file is
    // refused.
    if (!record_.empty())
        return Refuse("The bank file " + outputPath_ + " ended inside a record");
    FILE* f = output_;
    // finishBeside closes the stream whether it succeeds or not, so the member is cleared first;
    // otherwise DiscardOutput would close it a second time.
    output_ = nullptr;
    if (finishBeside(f, temporaryPath_, outputPath_))
        return true;
    error_ = "Could not write " + outputPath_ + "\n\n" + std::strerror(errno);
    refused_ = true;
    return false;
}

// May be called with nothing open. It also drops a half-built record, so that its text cannot run
// into the next file.
void CBankFileWriter::DiscardOutput() {
    if (output_) {
        std::fclose(output_);
        output_ = nullptr;
        unlink(temporaryPath_.c_str());
    }
    record_.clear();
}

bool CBankFileWriter::Refuse(const std::string& message) {
    // The first message is kept, since later failures mostly follow from it. The result is false
    // throughout, so callers can return this call directly.
    if (!refused_)
        error_ = message;
    refused_ = true;
    DiscardOutput();
    return false;
}

// Returns the number now in the file and, with advance, stores its successor for the next run:
// "0001" is returned and "0002" stored. After 9998 the count starts again at 1. Test mode neither
// reads nor changes the file.
std::string CBankFileWriter::NextFileCreationNumber(const char* path, bool advance) {
    if (testFlag) {
        fileCreationNumber_.clear();
        return FileCreationField();
    }
    std::string name = text(path);
    FILE* f = std::fopen(name.c_str(), "rb");
    // Only a file that does not exist is created. Any other open error is refused, so an
    // unreadable counter is not replaced by 0001.
    if (!f && errno == ENOENT) {
        // Created once; a folder that takes no file stops the bank file here.
        std::string temporary;
        FILE* created = createBeside(name, temporary);
        bool ok = created && std::fputs("0001\n", created) >= 0 && finishBeside(created, temporary, name);
        f = ok ? std::fopen(name.c_str(), "rb") : nullptr;
    }
    if (!f) {
        Refuse("Could not create file creation number file " + name);
        return "";
    }
    char line[16] = {};
    if (!std::fgets(line, sizeof line, f))
        line[0] = '\0';
    std::fclose(f);
    std::string number(line, strcspn(line, "\r\n"));
    if (advance) {
        int next = std::atoi(number.c_str()) + 1;
        if (next > 9998)
            next = 1;
        char out[16];
        std::snprintf(out, sizeof out, "%04d\n", next);
        std::string temporary;
        FILE* w = createBeside(name, temporary);
        // With advance, the number is given out only once its successor is stored, so a failed
        // write cannot lead to the same number being used again.
        if (!w || std::fputs(out, w) < 0 || !finishBeside(w, temporary, name)) {
            Refuse("Could not create file creation number file " + name);
            return "";
        }
    }
    fileCreationNumber_ = number;
    return number;
}

void CBankFileWriter::SetFileCreationNumber(const char* number) {
    fileCreationNumber_ = text(number);
}

std::string CBankFileWriter::FileCreationField() const {
    if (testFlag)
        return bankVariant_ == VariantRoyal ? "TEST" : "0000";
    return fileCreationNumber_;
}

void CBankFileWriter::WriteText(const char* value, int width) {
    std::string t = text(value);
    // Pads with blanks or cuts without a message: "AB" in width 4 becomes "AB" and two blanks, and
    // "ABCDE" becomes "ABCD".
    t.resize(static_cast<size_t>(width), ' ');
    record_ += t;
}

bool CBankFileWriter::WriteNumber(long long value, int width, int zero, const char* field) {
    char buffer[48];
    // The width given to printf is only a minimum, so 1234 in width 3 comes out whole and the
    // length test below refuses it. For 42 in width 5, zero 1 gives "00042" and any other value
    // pads with blanks.
    std::snprintf(buffer, sizeof buffer, zero == 1 ? "%0*lld" : "%*lld", width, value);
    if (static_cast<int>(std::strlen(buffer)) > width)
        return Refuse(std::string(field) + " " + buffer + " does not fit in " + std::to_string(width) +
                      " digits");
    record_ += buffer;
    return true;
}

bool CBankFileWriter::EndRecord() {
    if (!Writable())
        return false;
    // The length is compared before the line end is added, so recordLength_ does not count the CR
    // and LF. recordNumber_ is not advanced here.
    if (static_cast<int>(record_.size()) != recordLength_)
        return Refuse("Record " + std::to_string(recordNumber_) + " of the bank file is " +
                      std::to_string(record_.size()) + " characters, not " + std::to_string(recordLength_));
    record_ += "\r\n";
    bool ok = std::fwrite(record_.data(), 1, record_.size(), output_) == record_.size();
    record_.clear();
    if (!ok)
        return Refuse("Could not write " + outputPath_ + "\n\n" + std::strerror(errno));
    return true;
}

// Writes past record_ and its length check, for lines that are already complete; the caller gives
// the line end.
bool CBankFileWriter::WriteLine(const std::string& line, const char* end) {
    if (!Writable())
        return false;
    std::string out = line + end;
    if (std::fwrite(out.data(), 1, out.size(), output_) != out.size())
        return Refuse("Could not write " + outputPath_ + "\n\n" + std::strerror(errno));
    return true;
}

// Gives the amount in whole cents, or 0 once it has refused the file. The total is only tested;
// total_ is not changed here, so adding the result is left to the caller.
long long CBankFileWriter::CheckedCents(double amount, const char* reference, int amountWidth, int totalWidth) {
    // Written as a negation so that NaN, which fails every comparison, is refused together with
    // zero and negative amounts.
    if (!(amount > 0.0)) {
        char message[128];
        std::snprintf(message, sizeof message, "Deposit amount not positive for %s", text(reference));
        Refuse(message);
        return 0;
    }
    double rounded = amount;
    num_roundCents(&rounded);
    // Rounds instead of cutting: 19.99 times 100 is slightly below 1999 in binary, and a plain
    // cast would give 1998.
    long long cents = std::llround(rounded * 100.0);
    // A tiny positive amount such as 0.004 can round to no cents; it counts as 1, which keeps 0 as
    // the sign of a refusal.
    if (cents < 1)
        cents = 1;
    // With a width of 8 the largest amount is 99999999 cents, or 999,999.99.
    if (cents > widthLimit(amountWidth)) {
        std::string shown = num_formatPicture("#,###,###,###,###.##", rounded);
        shown.erase(0, shown.find_first_not_of(' '));
        Refuse("Amount " + shown + " too large for the bank file for " + text(reference));
        return 0;
    }
    if (total_ + cents > widthLimit(totalWidth)) {
        Refuse(std::string("Total of the bank file too large at ") + text(reference));
        return 0;
    }
    return cents;
}

bool CBankFileWriter::CheckAccount(const char* account, int width, const char* reference, std::string& out) {
    // out receives the trimmed text even when it is refused, and leading zeros stay because it
    // remains text.
    out = trimmedBlanks(account);
    if (bank_accountValid(out, width))
        return true;
    return Refuse("Account Number \"" + out + "\" not valid for " + text(reference));
}

bool CBankFileWriter::CheckTransit(const char* transit, const char* reference, std::string& out) {
    out = trimmedBlanks(transit);
    if (bank_transitValid(out))
        return true;
    return Refuse("Transit Number \"" + out + "\" not valid for " + text(reference));
}

bool CBankFileWriter::CheckInstitution(const char* institution, const char* reference, long& out) {
    std::string t = trimmedBlanks(institution);
    if (bank_institutionValid(t)) {
        // As a number the institution loses its leading zeros: "0004" becomes 4. A refusal leaves
        // out unchanged.
        out = std::atol(t.c_str());
        return true;
    }
    return Refuse("Institution Number \"" + t + "\" not valid for " + text(reference));
}

bool CBankFileWriter::CheckName(const char* name, const char* field, const char* reference, std::string& out) {
    if (!bank_mapName(text(name), out))
        return Refuse(std::string(field) + " \"" + text(name) + "\" holds a character the bank cannot read, for " +
                      text(reference));
    return true;
}

bool CBankFileWriter::CompanyName(std::string& out) {
    if (!bank_mapName(settings_[3], out))
        return Refuse("Client Name \"" + settings_[3] + "\" of the bank settings holds a character the bank "
                      "cannot read");
    return true;
}

std::string CBankFileWriter::OriginatorId() const {
    return fileKind == WithdrawalFile ? settings_[17] : settings_[2];
}

void CBankFileWriter::DecadeToDigit(char* date) {
    if (date && std::strlen(date) >= 5 && date[4] >= 'A' && date[4] <= 'J')
        date[4] = static_cast<char>(date[4] - 17);
}

// Does the same as DecadeToDigit on a copy, which is also cut to six characters; null gives an
// empty string.
std::string CBankFileWriter::DateDigits(const char* date) {
    std::string d = std::string(text(date)).substr(0, 6);
    if (d.size() >= 5 && d[4] >= 'A' && d[4] <= 'J')
        d[4] = static_cast<char>(d[4] - 17);
    return d;
}

int CBankFileWriter::JulianDay(const char* date) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::string d = DateDigits(date);
    // Fills a short date with zeros so that the substr calls below cannot start past its end.
    d.resize(6, '0');
    int month = std::atoi(d.substr(0, 2).c_str());
    int day = std::atoi(d.substr(2, 2).c_str());
    int year = std::atoi(d.substr(4, 2).c_str());
    // Guards the table index; an empty date has month 0 and returns day 0.
    if (month < 1 || month > 12)
        return day;
    int julian = day + before[month - 1];
    // The leap day counts only after February: "030124" is 1 + 59 + 1 = 61, while "022924" is 29 +
    // 31 = 60.
    if (month > 2 && year % 4 == 0)
        ++julian;
    return julian;
}

void CBankFileWriter::ClearReturnItems() {
    returnItems_.clear();
    lostItems_.clear();
    itemsRead_ = itemsApproved_ = itemsRejected_ = 0;
    returnTotal_ = 0.0;
    returnCreationNumber_.clear();
    returnDate_.clear();
}

void CBankFileWriter::AddReturnItem(BankReturnItem item) {
    // The counts and the total are kept in step with returnItems_ here, so items should be added
    // through this method.
    ++itemsRead_;
    if (item.approved)
        ++itemsApproved_;
    else
        ++itemsRejected_;
    returnTotal_ += item.amount;
    returnItems_.push_back(std::move(item));
}

bool CBankFileWriter::WriteReturnReport(const char* path, const BankReferenceMapper& mapper) {
    std::string temporary;
    std::string target = text(path);
    FILE* f = target.empty() ? nullptr : createBeside(target, temporary);
    if (!f)
        return false;
    std::string out;
    // One pass for each group, rejections first; both headings are printed even when a group is
    // empty, unlike the section for lost items.
    for (int approved = 0; approved <= 1; ++approved) {
        out += approved ? "Approvals\n" : "Rejections\n";
        out += "Reference                                   Amount  Code  Explanation\n";
        out += std::string(100, '-') + "\n";
        for (const BankReturnItem& item : returnItems_) {
            if ((item.approved != 0) != (approved != 0))
                continue;
            std::string reference = mapper ? mapper(item.reference) : item.reference;
            char line[512];
            // "%-40.40s" both pads and cuts the reference to 40 columns, so a long one cannot push
            // the amount out of line.
            std::snprintf(line, sizeof line, "%-40.40s%s%6.6s", reference.c_str(),
                          num_formatPicture("###,###.##", item.amount), item.code.c_str());
            out += line;
            // Rejections always get their explanation, approvals only when the code starts with
            // 'U'.
            if (!item.approved || (!item.code.empty() && item.code[0] == 'U'))
                out += std::string("  ") + ReturnCodeText(item.code.c_str());
            out += "\n";
        }
        out += "\r\f";
    }
    if (!lostItems_.empty()) {
        out += "Not Processed\n";
        out += "Reference                                 Line\n";
        out += std::string(100, '-') + "\n";
        for (const BankLostItem& lost : lostItems_) {
            // An empty reference is caught before the mapper, which therefore never receives one
            // from this list.
            std::string reference = lost.reference.empty()  ? std::string("(reference cut off)")
                                    : mapper                ? mapper(lost.reference)
                                                            : lost.reference;
            char line[512];
            std::snprintf(line, sizeof line, "%-40.40s%6d  cut short, not processed\n", reference.c_str(), lost.line);
            out += line;
        }
        out += "\r\f";
    }
    if (std::fwrite(out.data(), 1, out.size(), f) != out.size()) {
        // finishBeside is not reached on this path, so the stream and the temporary file are
        // cleared up here; an earlier report at the target stays.
        std::fclose(f);
        unlink(temporary.c_str());
        return false;
    }
    return finishBeside(f, temporary, target);
}
