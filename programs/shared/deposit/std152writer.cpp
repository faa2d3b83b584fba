/*
 * Writes a bank file of fixed 152-character records, a header, one record per payment and a
 * trailer, and reads the bank's return file. WriteHeader has to come first, because it fetches the
 * company name that the payment records repeat. WriteItem adds to the count and total that
 * WriteTrailer prints, and all records draw on one running number. Field contents and widths are
 * given in file order, so the sequence of the write calls is itself the record layout.
 */
#include "std152writer.h"

#include "cpa005writer.h"
#include "numtext.h"

#include "filetext.h"
#include "text.h"

#include <cstdlib>
#include <cstring>

CStd152Writer::CStd152Writer() {
    recordLength_ = kRecordLength;
}

CStd152Writer::~CStd152Writer() = default;

// Writes seven characters, the century and then year and day of the year as one number: 010126
// gives 26 * 1000 + 1 = 26001, so 2026001. The date needs at least four characters, as substr
// throws beyond the end.
void CStd152Writer::WriteDate(const std::string& date, const char* field) {
    WriteText("20", 2);
    WriteNumber(JulianDay(date.c_str()) + 1000 * std::atoi(date.substr(4, 2).c_str()), 5, 1, field);
}

bool CStd152Writer::WriteHeader() {
    if (!Writable() || !CompanyName(companyName_))
        return false;
    // The transmission line is not a record: it takes no record number and has its own length and
    // line end.
    std::string line = std::string("$$AAP") + (fileKind == WithdrawalFile ? 'A' : 'D') + "STD0152[" +
                       (testFlag ? "TEST" : "PROD") + "[NL$$";
    if (!WriteLine(line, "\r\n"))
        return false;
    WriteNumber(recordNumber_++, 6, 1, "Record Number");
    WriteText("A", 1);
    WriteText("HDR", 3);
    WriteText(OriginatorId(), 10);
    WriteText(companyName_, 30);
    WriteText(FileCreationField(), 4);
    WriteDate(creationDate_, "Creation Date");
    WriteText("CAD", 3);
    WriteText("1", 1);
    // The blanks are summed field by field; together they bring the header to 152 characters.
    WriteBlanks(15 + 6 + 8 + 9 + 46 + 2);
    WriteText("N", 1);
    return EndRecord();
}

long long CStd152Writer::WriteItem(double amount, const char* institution, const char* transit, const char* account,
                                   char* date, const char* payee, const char* reference) {
    // Changes the caller's date text in place, even when the item is then refused.
    DecadeToDigit(date);
    if (!Writable())
        return 0;
    long institutionNumber = 0;
    std::string transitText, accountText, payeeText;
    // The limits 10 and 14 are the widths of the amount here and of the total in the trailer.
    long long cents = CheckedCents(amount, reference, 10, 14);
    // All checks come before the first write, so a refused item leaves no partial record and uses
    // up no record number. The first failing check ends the test, and the result 0 tells the
    // caller that nothing was written.
    if (cents == 0 || !CheckInstitution(institution, reference, institutionNumber) ||
        !CheckTransit(transit, reference, transitText) ||
        !CheckAccount(account, kAccountWidth, reference, accountText) ||
        !CheckName(payee, "Payee Name", reference, payeeText))
        return 0;
    ++itemCount_;
    bool debit = fileKind == WithdrawalFile;
    WriteNumber(recordNumber_++, 6, 1, "Record Number");
    WriteText(debit ? "D" : "C", 1);
    WriteNumber(debit ? kDebitTransactionCode : creditTransactionCode, 3, 1, "Transaction Code");
    WriteText(OriginatorId(), 10);
    WriteBlanks(1);
    WriteText(reference ? reference : "", 19);
    WriteText("00", 2);
    WriteNumber(institutionNumber, 4, 1, "Institution Number");
    WriteText(transitText, 5);
    WriteText(accountText, 18);
    WriteBlanks(1);
    WriteNumber(cents, 10, 1, "Amount");
    WriteBlanks(6);
    WriteDate(DateDigits(date), "Payment Date");
    WriteText(payeeText, 30);
    WriteText("E", 1);
    WriteBlanks(1);
    WriteText(companyName_, 15);
    WriteText("CAD", 3);
    WriteBlanks(1);
    WriteText("CAN", 3);
    WriteBlanks(2 + 2);
    WriteText("N", 1);
    if (!EndRecord())
        return 0;
    total_ += cents;
    return cents;
}

// A payment takes a single record in this format, so there is nothing to add.
void CStd152Writer::WriteSecondItem(double, char, char, const char*, const char*) {}

bool CStd152Writer::WriteTrailer() {
    if (!Writable())
        return false;
    // A file holds either debits or credits, so the count and total go to one side and the other
    // side is written as zeros.
    bool debits = fileKind == WithdrawalFile;
    WriteNumber(recordNumber_++, 6, 1, "Record Number");
    WriteText("Z", 1);
    WriteText("TRL", 3);
    WriteText(OriginatorId(), 10);
    WriteNumber(debits ? 0 : itemCount_, 6, 1, "Number of Credits");
    WriteNumber(debits ? 0 : total_, 14, 1, "Total Value of Credits");
    WriteNumber(debits ? itemCount_ : 0, 6, 1, "Number of Debits");
    WriteNumber(debits ? total_ : 0, 14, 1, "Total Value of Debits");
    WriteText(std::string(2 + 6 + 12, '0'), 20);
    WriteBlanks(6 + 63 + 2 + 1);
    return EndRecord();
}

// Returns 0 only when the file cannot be opened; a file without payment lines still gives 1 and an
// empty list.
int CStd152Writer::ReadReturnFile(const char* path) {
    ClearReturnItems();
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    std::string line;
    for (;;) {
        // The last line is handled before the loop ends, so that it counts even without a line
        // end.
        bool last = file_readLine(line, f) != 0;
        if (line.size() >= 10) {
            if (line[0] == '0') {
                returnCreationNumber_ = bank_lineField(line, 15, 4);
                returnDate_ = bank_lineField(line, 25, 8);
            }
            std::string kind = bank_lineField(line, 29, 2);
            if (kind == "D0" || kind == "C0") {
                BankReturnItem item;
                item.raw = line;
                item.code = bank_lineField(line, 180, 4);
                item.reference = text_trimmedRight(bank_lineField(line, 38, 19));
                // The amount has no decimal point in the file: 00001234 and 56 become 1234.56.
                std::string amount = bank_lineField(line, 147, 8) + "." + bank_lineField(line, 155, 2);
                item.amount = num_parse(amount);
                // A code that starts with a blank means the payment was accepted. One starting
                // with 'U' is a returned payment, and its amount is made negative.
                item.approved = item.code[0] == ' ';
                if (item.code[0] == 'U')
                    item.amount = -item.amount;
                AddReturnItem(std::move(item));
            }
        }
        if (last)
            break;
    }
    std::fclose(f);
    return 1;
}

// Decides by the file name alone, without its folder and with case observed; a null name is not
// accepted.
bool CStd152Writer::IsOwnFormat(const char* name, const char*) {
    const char* base = name ? std::strrchr(name, '/') : nullptr;
    base = base ? base + 1 : (name ? name : "");
    return std::strncmp(base, "RPT09", 5) == 0;
}

// Splits a code into its letter and its number and joins their texts: R901 gives "Rejected - NSF".
// With an unlisted letter the reason stands alone, and an unlisted number reads "Unknown".
const char* CStd152Writer::ReturnCodeText(const char* code) {
    static const struct {
        int number;
        const char* reason;
    } kReasons[] = {{900, "Edit Reject"},
                    {901, "NSF"},
                    {902, "Account not found"},
                    {903, "Payment Stopped/Recalled"},
                    {905, "Account Closed"},
                    {907, "No Debit Allowed"},
                    {908, "Funds Not Cleared"},
                    {909, "Currency Mismatch"},
                    {910, "Account Deceased"},
                    {911, "Account Frozen"},
                    {912, "Invalid Account"},
                    {914, "Incorrect Name"},
                    {915, "No Agreement Exists"},
                    {916, "Not in accordance with Agreement"},
                    {919, "Not in accordance with Agreement"},
                    {917, "Agreement Revoked"},
                    {920, "Agreement Revoked"},
                    {918, "No Confirmation"},
                    {921, "No Pre-Notification"},
                    {922, "Customer Initiated Return"},
                    {990, "Institution in Default"}};
    std::string c = code ? code : "";
    for (const char* shared : {"A14", "A50", "A60", "A54"}) {
        if (c == shared)
            return CCpa005Writer::CodeText(shared);
    }
    const char* word = nullptr;
    switch (c.empty() ? '\0' : c[0]) {
    case ' ':
        word = "Valid";
        break;
    case 'E':
        word = "Reversed Payment";
        break;
    case 'P':
        word = "Re-Presented";
        break;
    case 'R':
        word = "Rejected";
        break;
    case 'T':
        word = "T Level - Call RBC";
        break;
    case 'U':
        word = "Returned";
        break;
    case 'W':
        word = "Warning";
        break;
    default:
        break;
    }
    int number = c.size() > 1 ? std::atoi(c.c_str() + 1) : 0;
    const char* reason = "Unknown";
    for (const auto& r : kReasons) {
        if (r.number == number)
            reason = r.reason;
    }
    // The text is kept in the object, so the returned pointer holds only until the next call;
    // callers who need it longer must copy it.
    codeText_ = word ? std::string(word) + " - " + reason : std::string(reason);
    return codeText_.c_str();
}
