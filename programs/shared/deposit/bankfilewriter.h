#pragma once
// Bank files of direct-deposit payments: one writer object writes one submission file, or reads
// one return file of its bank format. CCpa005Writer and CStd152Writer are the two formats.
//
// Nothing reaches the caller's path until the file is whole: the records go to a temporary file
// beside it, which CloseOutput renames into place after the trailer. A refusal (a field that
// does not fit, a bad account, a name the bank cannot read) leaves its message in Error(),
// removes the temporary file and makes every later write fail.

#include "paydepos.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One payment found in a return file.
struct BankReturnItem {
    int approved = 0;      // 1 approved, 0 rejected
    double amount = 0.0;   // dollars; negative for a returned debit of the 152-byte file
    std::string reference; // the originator's cross reference, trailing blanks removed
    std::string code;      // the return code, at most 4 characters
    std::string raw;       // the 240-character segment, or the whole line of a 152-byte return
};

// A payment a return line held only in part (the line cut inside its segment): not read as an
// item, reported instead. The reference is what the line still holds of it, possibly empty.
struct BankLostItem {
    int line = 0; // counted from 1
    std::string reference;
};

// Turns a cross reference into the text the return report prints for it.
using BankReferenceMapper = std::function<std::string(const std::string& reference)>;

class CBankFileWriter {
public:
    enum FileKind { DepositFile = 0, WithdrawalFile = 1 };
    enum BankVariant { VariantRoyal = 0, VariantAtb = 1, VariantCibc = 2, VariantMontreal = 3, VariantOther = 4 };
    static constexpr int kDebitTransactionCode = 470;

    CBankFileWriter();
    virtual ~CBankFileWriter();
    CBankFileWriter(const CBankFileWriter&) = delete;
    CBankFileWriter& operator=(const CBankFileWriter&) = delete;

    // The header (and, where the format has one, the transmission line).
    virtual bool WriteHeader() = 0;
    // Closes the last logical record and writes the trailer.
    virtual bool WriteTrailer() = 0;
    // One payment. The date's decade letter is turned into its digit in the caller's buffer.
    // Returns the cents written (at least 1), computed once so that the caller's totals equal
    // the file's; 0 when the payment is refused.
    virtual long long WriteItem(double amount, const char* institution, const char* transit, const char* account,
                                char* date, const char* payee, const char* reference) = 0;
    // A second item kind that nothing in the system writes.
    virtual void WriteSecondItem(double amount, char first, char second, const char* text, const char* reference) = 0;
    // Fills the return items and counters; 0 when the file cannot be opened, else 1.
    virtual int ReadReturnFile(const char* path) = 0;
    // True when the downloaded file is a return file of this format.
    virtual bool IsOwnFormat(const char* name, const char* path) = 0;
    // The explanation of a return code.
    virtual const char* ReturnCodeText(const char* code) = 0;

    // Empties the settings, dates, counters and return items; the test flag keeps its value.
    void Reset();
    // Creation date and payment date (MMDDYY, decade letter allowed).
    void SetDates(const char* creationDate, const char* paymentDate);
    // Reads the 18 lines of a bank settings file; false, nothing changed, when it cannot be read.
    bool ReadSettings(const char* path);
    // Starts the temporary file beside the path; false when it cannot be created.
    bool OpenOutput(const char* path);
    // After the trailer: flushes the file to disk and renames it over the path. False (and
    // nothing at the path) after a refusal or when the file cannot be completed.
    bool CloseOutput();
    // The number this file uses, read from the creation-number file ("0001\n" when missing);
    // with advance set the next one (0001 to 9998 in turn) is written back. A test file never
    // touches the file. Empty, with a refusal, when the file cannot be read or created.
    std::string NextFileCreationNumber(const char* path, bool advance);
    void SetFileCreationNumber(const char* number);
    // "TEST" (bank variant 0) or "0000" for a test file, else the creation number.
    std::string FileCreationField() const;
    // Day of the year of a date text MMDDYY whose decade letter was turned into its digit.
    static int JulianDay(const char* date);
    void ClearReturnItems();
    // Prints the rejections, then the approvals, then the items lost in cut lines ("Not
    // Processed", only when there are some); nothing when the file cannot be created.
    bool WriteReturnReport(const char* path, const BankReferenceMapper& mapper = {});

    // Set by the caller.
    int fileKind = DepositFile;
    int testFlag = 0;
    // The credit transaction code (settings line 5, 200 when it reads as zero); a caller may
    // replace it after ReadSettings.
    int creditTransactionCode = 0;

    int BankVariant() const { return bankVariant_; }
    int RecordNumber() const { return recordNumber_; }
    int ItemCount() const { return itemCount_; }
    long long Total() const { return total_; }
    const std::string& Setting(int line) const;
    const std::string& Error() const { return error_; }
    bool Refused() const { return refused_; }

    // Return results.
    const std::vector<BankReturnItem>& ReturnItems() const { return returnItems_; }
    const std::vector<BankLostItem>& LostItems() const { return lostItems_; }
    int ItemsRead() const { return itemsRead_; }
    int ItemsApproved() const { return itemsApproved_; }
    int ItemsRejected() const { return itemsRejected_; }
    double ReturnTotal() const { return returnTotal_; }
    const std::string& ReturnCreationNumber() const { return returnCreationNumber_; }
    const std::string& ReturnDate() const { return returnDate_; }

protected:
    // Field writers into the current record; a record reaches the file only through EndRecord.
    void WriteText(const char* text, int width);
    void WriteText(const std::string& text, int width) { WriteText(text.c_str(), width); }
    // Right-justified, zero- (zero flag 1) or blank-padded. A value too wide for its field is
    // a refusal naming the field, never a wider field.
    bool WriteNumber(long long value, int width, int zero, const char* field = "Number");
    void WriteBlanks(int width) { record_.append(static_cast<size_t>(width), ' '); }
    // Checks the record's length against the format's and writes it with CR LF.
    bool EndRecord();
    // The transmission line, which has no fixed length.
    bool WriteLine(const std::string& text, const char* end);
    // Makes the refusal: the message kept, the temporary file removed, nothing more written.
    bool Refuse(const std::string& message);
    bool Writable() const { return output_ && !refused_; }

    // Checks of one payment, each refusal naming the cross reference and the field. The cents
    // of the amount, or 0 when refused.
    long long CheckedCents(double amount, const char* reference, int amountWidth, int totalWidth);
    bool CheckAccount(const char* account, int width, const char* reference, std::string& out);
    bool CheckTransit(const char* transit, const char* reference, std::string& out);
    bool CheckInstitution(const char* institution, const char* reference, long& out);
    bool CheckName(const char* name, const char* field, const char* reference, std::string& out);
    // The date's decade letter turned into its digit, in place.
    static void DecadeToDigit(char* date);
    // The caller's date text as it is used: at most 6 characters, decade letter a digit.
    static std::string DateDigits(const char* date);

    std::string OriginatorId() const;
    // The company name (line 3) as the bank may read it; refused when it holds other bytes.
    bool CompanyName(std::string& out);
    void AddReturnItem(BankReturnItem item);

    int recordLength_ = 0; // 1464 or 152, set by the format
    int bankVariant_ = VariantRoyal;
    int recordNumber_ = 1;
    int itemCount_ = 0;
    long long total_ = 0;
    std::string fileCreationNumber_;
    std::string creationDate_, paymentDate_;
    BankSettingsLines settings_;
    std::string record_;
    std::string codeText_;

    int itemsRead_ = 0, itemsApproved_ = 0, itemsRejected_ = 0;
    double returnTotal_ = 0.0;
    std::string returnCreationNumber_, returnDate_;
    std::vector<BankReturnItem> returnItems_;
    std::vector<BankLostItem> lostItems_;

private:
    void DiscardOutput();

    FILE* output_ = nullptr;
    std::string outputPath_, temporaryPath_;
    std::string error_;
    bool refused_ = false;
};

// Reads a line of a return file from an offset: characters past the line's end read as blanks.
std::string bank_lineField(const std::string& line, size_t offset, size_t width);

// The bank fields as the writers take them (blanks around them aside): an account of digits, at
// most width of them (12 in the CPA 005 file, 18 in the 152-byte file), a transit of 5 digits,
// an institution of 3 or 4. Checked again when an entry is handed over, so that no entry
// reaches a writer that refuses it.
bool bank_accountValid(const std::string& account, int width);
bool bank_transitValid(const std::string& transit);
bool bank_institutionValid(const std::string& institution);
