/*
 * Writes credit or debit submission files of 1464-character records and reads the matching return
 * files back into items. WriteHeader, WriteItem for each payment and WriteTrailer must run in that
 * order: they share one record buffer, a running record number and the item count, which decides
 * when a record opens and closes. WriteItem checks a payment before WriteSegment lays out its 240
 * characters, and the trailer pads a record left partly filled. A single-client profile changes
 * several fields and the source of the creation number. A refusal sticks, so number fields are
 * written without testing each result and the step's closing check reports the failure.
 */
#include "cpa005writer.h"

#include "datapath.h"
#include "filetext.h"
#include "msgseam.h"
#include "numtext.h"
#include "sessionenvironment.h"
#include "setupinf.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

namespace {

// Owned here: the items the single-client profile wrote since the program started; its ATB
// trace numbers count them across the files of one run.
int g_singleClientItems = 0;

// Any kind other than WithdrawalFile is written as credit.
char kindLetter(int fileKind) {
    return fileKind == CBankFileWriter::WithdrawalFile ? 'D' : 'C';
}

// No trimming is done, so "45 " and an empty setting both fail.
bool threeDigits(const std::string& s) {
    return s.size() == 3 && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

CCpa005Writer::CCpa005Writer() {
    recordLength_ = kRecordLength;
}

CCpa005Writer::~CCpa005Writer() = default;

// Call before WriteHeader, which already branches on the profile. fileKind stays public, and a
// later change to WithdrawalFile would win over the profile's transaction code in WriteSegment.
void CCpa005Writer::SetSingleClientProfile() {
    singleClient_ = true;
    fileKind = DepositFile;
}

std::string CCpa005Writer::SingleClientCreationNumberPath() const {
    if (!settings_[12].empty() && settings_[12][0] == 'Y') {
        std::string folder = db_dataDirectory();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return folder + "autofc.cmn";
    }
    return db_makeFileName("autofc.");
}

// A test file returns before the number file is touched. The settings warning is only shown: the
// number is still returned and the run goes on. An empty result means NextFileCreationNumber has
// already made the refusal.
std::string CCpa005Writer::SingleClientCreationNumber(bool advance) {
    if (testFlag)
        return !settings_[1].empty() && settings_[1][0] == 'R' ? "TEST" : "0000";
    std::string number = NextFileCreationNumber(SingleClientCreationNumberPath().c_str(), advance);
    if (!number.empty() && !g_session.payAlone && setupinf_isEnabled("PAY", "ADEP_COMMON_FC") &&
        (settings_[12].empty() || settings_[12][0] != 'Y'))
        msg_box("Warning.. common file control settings doesn't match.\n\nPlease contact Tessaly Data",
                "Deprecated Setting", MsgOk);
    return number;
}

std::string CCpa005Writer::CreationField() const {
    if (singleClient_ && testFlag)
        return !settings_[1].empty() && settings_[1][0] == 'R' ? "TEST" : "0000";
    return FileCreationField();
}

bool CCpa005Writer::WriteHeader() {
    if (!Writable())
        return false;
    if (!CompanyName(companyName_))
        return false;
    if (singleClient_) {
        // WriteSegment copies this setting as text into a field of 3, so it is checked once here,
        // before anything is written.
        if (!threeDigits(settings_[5]))
            return Refuse("Transaction Code must be 3 digits");
        // Advances the number file; the result is tested only for being empty, as CreationField
        // supplies the text of the record. Tests and rehearsals leave the number unused.
        if (!testFlag && !rehearsal_ && SingleClientCreationNumber(true).empty())
            return false;
        bool routing = !settings_[1].empty() && settings_[1][0] == 'R' && !settings_[18].empty() &&
                       settings_[18][0] == 'Y';
        if (routing && !WriteLine("$$AAPDCPA1464[PROD[NL$$", "\n"))
            return false;
    } else if (bankVariant_ == VariantRoyal) {
        // The letter here is not the one of kindLetter: D in this line means a deposit file, while
        // a record of kind D holds withdrawals.
        std::string line = std::string("$$AAP") + (fileKind == WithdrawalFile ? 'A' : 'D') + "CPA1464[" +
                           (testFlag ? "TEST" : "PROD") + "[NL$$";
        if (!WriteLine(line, "\r\n"))
            return false;
    }
    WriteText("A", 1);
    WriteNumber(recordNumber_++, 9, 1, "Record Number");
    WriteText(OriginatorId(), 10);
    WriteText(CreationField(), 4);
    WriteText("0", 1);
    // Year times 1000 plus day of the year: 031525 gives 25000 + 74 = 25074. The dates must be set
    // first, since substr throws on a text shorter than 4 characters.
    WriteNumber(JulianDay(creationDate_.c_str()) + 1000 * std::atoi(creationDate_.substr(4, 2).c_str()), 5, 1,
                "Creation Date");
    if (singleClient_)
        WriteText(settings_[4], 5);
    else
        WriteNumber(std::atol(settings_[4].c_str()), 5, 1, "Processing Center");
    WriteBlanks(20);
    WriteText("CAD", 3);
    // Both branches add 1406 characters to the 58 before them, making 1464; a change to one field
    // must be balanced by another.
    if (bankVariant_ == VariantCibc) {
        WriteBlanks(1190);
        WriteText("0001", 4);
        WriteText("01", 2);
        WriteNumber(std::atol(settings_[10].c_str()), 9, 1, "Settlement Ins ID");
        WriteText(settings_[11], 12);
        record_.append(189, '0');
    } else {
        WriteBlanks(1406);
    }
    return EndRecord();
}

// Writes the 24 characters that precede the segments, which is why ReadReturnFile starts at offset
// 24.
bool CCpa005Writer::StartRecord(char kind) {
    WriteText(std::string(1, kind), 1);
    WriteNumber(recordNumber_++, 9, 1, "Record Number");
    WriteText(OriginatorId(), 10);
    WriteText(CreationField(), 4);
    return Writable();
}

long long CCpa005Writer::WriteItem(double amount, const char* institution, const char* transit, const char* account,
                                   char* date, const char* payee, const char* reference) {
    // Done before any check, so the caller's buffer is converted even when the payment is refused.
    DecadeToDigit(date);
    if (!Writable())
        return 0;
    long institutionNumber = 0;
    std::string transitText, accountText, payeeText;
    // All checks come before the record is started or the item counted. The widths are those of
    // the amount field in the segment and of the total in the trailer.
    long long cents = CheckedCents(amount, reference, 10, 14);
    if (cents == 0 || !CheckInstitution(institution, reference, institutionNumber) ||
        !CheckTransit(transit, reference, transitText) ||
        !CheckAccount(account, kAccountWidth, reference, accountText) ||
        !CheckName(payee, "Payee Name", reference, payeeText))
        return 0;
    // The count is tested before and after its increment: with six segments to a record, items 1,
    // 7 and 13 open one, and items 6 and 12 close one.
    if (itemCount_ % kSegmentsPerRecord == 0 && !StartRecord(kindLetter(fileKind)))
        return 0;
    ++itemCount_;
    // Counted before WriteSegment, which prints this value as the trace number, so the first item
    // gets 1.
    if (singleClient_ && !rehearsal_)
        ++g_singleClientItems;
    if (!WriteSegment(cents, institutionNumber, transitText, accountText, DateDigits(date), payeeText, reference))
        return 0;
    total_ += cents;
    if (itemCount_ % kSegmentsPerRecord == 0 && !EndRecord())
        return 0;
    return cents;
}

// The field widths must add up to 240, and ReadReturnFile depends on the positions of the amount
// (3), code (62) and reference (150).
bool CCpa005Writer::WriteSegment(long long cents, long institution, const std::string& transit,
                                 const std::string& account, const std::string& date, const std::string& payee,
                                 const char* reference) {
    std::string originator = OriginatorId();
    if (fileKind == WithdrawalFile)
        WriteNumber(kDebitTransactionCode, 3, 1, "Transaction Code");
    else if (singleClient_)
        WriteText(settings_[5], 3);
    else
        WriteNumber(creditTransactionCode, 3, 1, "Transaction Code");
    WriteNumber(cents, 10, 1, "Amount");
    WriteText("0", 1);
    WriteNumber(JulianDay(date.c_str()) + 1000 * std::atoi(date.substr(4, 2).c_str()), 5, 1, "Payment Date");
    WriteNumber(institution, 4, 1, "Institution Number");
    WriteText(transit, 5);
    WriteText(account, 12);
    // The trace takes 9 + 4 + 4 + 5 = 22 characters, the same as the zeros of the other banks.
    // Padding the originator to 10 lets substr(5, 4) yield four characters: "1234567890" gives
    // "6789".
    if (bankVariant_ == VariantAtb) {
        std::string padded = originator;
        padded.resize(10, ' ');
        WriteText("219921990", 9);
        WriteText(CreationField(), 4);
        WriteText(padded.substr(5, 4), 4);
        WriteNumber(singleClient_ ? g_singleClientItems : itemCount_, 5, 1, "Item Trace Number");
    } else {
        record_.append(22, '0');
    }
    WriteText("000", 3);
    WriteText(companyName_, 15);
    WriteText(payee, 30);
    WriteText(companyName_, 30);
    WriteText(originator, 10);
    WriteText(reference ? reference : "", 19);
    // Either branch fills 21 characters, so the fields after it keep their place.
    if (singleClient_ && bankVariant_ == VariantRoyal) {
        record_.append(9, '0');
        WriteBlanks(12);
    } else {
        WriteNumber(std::atol(settings_[8].c_str()), 9, 1, "Returns Ins ID");
        WriteText(settings_[9], 12);
    }
    WriteBlanks(15);
    WriteBlanks(22);
    WriteText(singleClient_ && bankVariant_ != VariantCibc ? "  " : "01", 2);
    record_.append(11, '0');
    return Writable();
}

void CCpa005Writer::WriteSecondItem(double, char, char, const char*, const char*) {}

bool CCpa005Writer::WriteTrailer() {
    if (!Writable())
        return false;
    // After 8 items the open record holds 2 segments, so 4 x 240 = 960 blanks complete it. A full
    // record was already closed by WriteItem, and a file without items has none to close.
    if (itemCount_ % kSegmentsPerRecord != 0) {
        WriteBlanks(kSegmentLength * (kSegmentsPerRecord - itemCount_ % kSegmentsPerRecord));
        if (!EndRecord())
            return false;
    }
    bool debits = fileKind == WithdrawalFile;
    WriteText("Z", 1);
    WriteNumber(recordNumber_++, 9, 1, "Record Number");
    WriteText(OriginatorId(), 10);
    WriteText(CreationField(), 4);
    // The total and count go to the side of the file's kind; the other side gets zeros.
    WriteNumber(debits ? total_ : 0, 14, 1, "Total Value of Debits");
    WriteNumber(debits ? itemCount_ : 0, 8, 1, "Number of Debits");
    WriteNumber(debits ? 0 : total_, 14, 1, "Total Value of Credits");
    WriteNumber(debits ? 0 : itemCount_, 8, 1, "Number of Credits");
    record_.append(14 + 8 + 14 + 8, '0');
    WriteBlanks(1352);
    return EndRecord();
}

// Earlier results are cleared even when the file cannot be opened. The last line is handled before
// the loop ends, and lines under 10 characters are skipped but still counted.
int CCpa005Writer::ReadReturnFile(const char* path) {
    ClearReturnItems();
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    std::string line;
    int lineNumber = 0;
    for (;;) {
        bool last = file_readLine(line, f) != 0;
        ++lineNumber;
        if (line.size() >= 10) {
            char kind = line[0];
            if (kind == 'A') {
                returnCreationNumber_ = bank_lineField(line, 20, 4);
                returnDate_ = bank_lineField(line, 37, 6);
            } else if (kind == 'C' || kind == 'D' || kind == 'G') {
                size_t at = 24;
                // Takes whole segments only and stops at the first that begins with a blank, as
                // the padding of WriteTrailer does.
                for (; at + kSegmentLength <= line.size(); at += kSegmentLength) {
                    char first = line[at];
                    if (first == ' ' || first == '\r' || first == '\n')
                        break;
                    BankReturnItem item;
                    item.raw = line.substr(at, kSegmentLength);
                    // Kind G holds its code and reference at other offsets than C and D.
                    item.code = text_trimmedRight(item.raw.substr(kind == 'G' ? 169 : 62, 3));
                    item.reference = text_trimmedRight(item.raw.substr(kind == 'G' ? 94 : 150, 19));
                    // The amount is in cents without a point: "0000012345" becomes "00000123.45",
                    // or 123.45.
                    std::string amount = item.raw.substr(3, 8) + "." + item.raw.substr(11, 2);
                    item.amount = num_parse(amount);
                    // Any other code, an empty one included, makes the item a rejection.
                    item.approved = item.code == "A01" || item.code == "A04" || item.code == "A07";
                    AddReturnItem(std::move(item));
                }
                // A segment begun but cut off with the line: its payment cannot be read whole.
                if (at < line.size() && at + kSegmentLength > line.size() && line[at] != ' ' && line[at] != '\r' &&
                    line[at] != '\n') {
                    // In a C line of 500 characters the second segment starts at 264 and would end
                    // at 504, so it is lost, yet its reference at 414 is still readable. Cut at
                    // 400, the reference stays empty.
                    const size_t referenceAt = at + (kind == 'G' ? 94 : 150);
                    BankLostItem lost;
                    lost.line = lineNumber;
                    if (referenceAt < line.size())
                        lost.reference = text_trimmedRight(line.substr(referenceAt, 19));
                    lostItems_.push_back(std::move(lost));
                }
            }
        }
        if (last)
            break;
    }
    std::fclose(f);
    return 1;
}

// The first line that does not start with $ decides: it must be an A record of exactly 1464
// characters. An empty line there means no, and the file's name plays no part.
bool CCpa005Writer::IsOwnFormat(const char*, const char* path) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    std::string line;
    bool own = false;
    for (;;) {
        bool last = file_readLine(line, f) != 0;
        if (!line.empty() && line[0] == '$') {
            if (last)
                break;
            continue;
        }
        own = !line.empty() && line[0] == 'A' && line.size() == kRecordLength;
        break;
    }
    std::fclose(f);
    return own;
}

const char* CCpa005Writer::ReturnCodeText(const char* code) {
    return CodeText(code);
}

// Codes must match exactly, case included; null or an unlisted code gives "Unknown Reason". The
// texts are literals, so the caller must not free them.
const char* CCpa005Writer::CodeText(const char* code) {
    static const struct {
        const char* code;
        const char* text;
    } kTexts[] = {{"A14", "Cardholder not on File"},
                  {"A50", "Declined, Card Full?"},
                  {"A60", "Declined, Call Auth Center"},
                  {"A54", "Card Expired"},
                  {"U901", "NSF - Not Sufficient Funds"},
                  {"U902", "Account not found"},
                  {"U903", "Payment Stopped / Recalled"},
                  {"U904", "Not sure, give me a reason"},
                  {"U905", "Account closed"}};
    for (const auto& t : kTexts) {
        if (code && std::strcmp(code, t.code) == 0)
            return t.text;
    }
    return "Unknown Reason";
}
