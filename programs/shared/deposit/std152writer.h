#pragma once
// The bank's own standard deposit and withdrawal file of 152-character records (a header, one
// detail record per payment, a trailer) and that bank's return report files ("RPT09...").

#include "bankfilewriter.h"

#include <string>

class CStd152Writer : public CBankFileWriter {
public:
    static constexpr int kRecordLength = 152;
    static constexpr int kAccountWidth = 18;

    CStd152Writer();
    ~CStd152Writer() override;

    bool WriteHeader() override;
    bool WriteTrailer() override;
    long long WriteItem(double amount, const char* institution, const char* transit, const char* account,
                        char* date, const char* payee, const char* reference) override;
    void WriteSecondItem(double amount, char first, char second, const char* text, const char* reference) override;
    int ReadReturnFile(const char* path) override;
    bool IsOwnFormat(const char* name, const char* path) override;
    const char* ReturnCodeText(const char* code) override;

private:
    // 20YYDDD
    void WriteDate(const std::string& date, const char* field);

    std::string companyName_;
};
