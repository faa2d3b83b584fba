#pragma once
// The Canadian Payments Association Standard 005 file: 1464-character records, an "A" header,
// "C" (credit) or "D" (debit) records of six payment segments each and a "Z" trailer; and the
// return file the bank sends back in the same format.

#include "bankfilewriter.h"

#include <string>

class CCpa005Writer : public CBankFileWriter {
public:
    static constexpr int kRecordLength = 1464;
    static constexpr int kSegmentLength = 240;
    static constexpr int kSegmentsPerRecord = 6;
    static constexpr int kAccountWidth = 12;

    CCpa005Writer();
    ~CCpa005Writer() override;

    bool WriteHeader() override;
    bool WriteTrailer() override;
    long long WriteItem(double amount, const char* institution, const char* transit, const char* account,
                        char* date, const char* payee, const char* reference) override;
    void WriteSecondItem(double amount, char first, char second, const char* text, const char* reference) override;
    int ReadReturnFile(const char* path) override;
    bool IsOwnFormat(const char* name, const char* path) override;
    const char* ReturnCodeText(const char* code) override;
    // The explanations of the CPA return codes, compared as whole texts.
    static const char* CodeText(const char* code);

    // The single-client deposit program's file: deposits only; the transmission line only for a
    // bank format beginning with 'R' with "Include Routing Record" on, ended by a lone LF and
    // always "PROD"; the data centre and the transaction code written as the settings' texts;
    // the returns fields only for the ATB, CIBC, Montreal and Other formats; the settlement
    // code only for CIBC; the ATB trace counting the items of the whole program run; the
    // creation number taken and advanced at every header from the client's creation-number
    // file. Set after ReadSettings.
    void SetSingleClientProfile();
    bool SingleClientProfile() const { return singleClient_; }
    // The single-client creation number: "TEST" or "0000" for a test file, else read from
    // "autofc." and the client, or the data folder's "autofc.cmn" when "File Creation Control"
    // is common, advanced when asked. Empty, with the refusal, when the file cannot be made.
    std::string SingleClientCreationNumber(bool advance);
    // The creation-number file the single-client profile uses.
    std::string SingleClientCreationNumberPath() const;
    // A rehearsal of a single-client file, written to be thrown away so that its refusals are
    // known before anything is written: it takes no creation number (SetFileCreationNumber
    // gives the one it shows) and its items do not count in the run's ATB trace.
    void SetRehearsal(bool on) { rehearsal_ = on; }

private:
    std::string CreationField() const;
    bool StartRecord(char kind);
    bool WriteSegment(long long cents, long institution, const std::string& transit, const std::string& account,
                      const std::string& date, const std::string& payee, const char* reference);

    bool singleClient_ = false;
    bool rehearsal_ = false;
    std::string companyName_;
};
