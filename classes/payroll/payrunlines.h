#pragma once
// Records of the pay run's output files as the GL and bank-reconciliation writers read them:
// a line of the GL distribution detail "payglfld" (68 bytes) and a cheque of the cheque list
// "paychl" (40 bytes). Numbers are little-endian.

#include <string>

inline constexpr int kGlDetailLineSize = 68;
inline constexpr int kChequeListRecordSize = 40;
inline constexpr int kChequeListStatusAt = 31; // the status character, set alone by a status change

struct GlDetailLine {
    std::string party;     // employee number on payroll lines, or "EMPLR"
    std::string reference; // the cheque number on payroll lines
    std::string date;
    std::string debitAccount;
    std::string creditAccount;
    std::string productText; // product code, or a cheque text
    double amountCents = 0;
    int subType = 0;  // 1 on payroll lines
    int lineType = 0; // 9 on payroll lines
    int postingMark = 0;
    int auditNumber = 0;
};

struct ChequeListRecord {
    std::string chequeNumber;
    std::string employee;
    double amount = 0; // minus the amount in cents
    std::string date;
    char status = '0'; // '0' Outstanding, '1' Cashed, '2' Canceled, '3' Deferred
    std::string bankAccount;
};

GlDetailLine gldetail_unpack(const unsigned char* image);
void gldetail_pack(const GlDetailLine& line, unsigned char* image);
ChequeListRecord chequelist_unpack(const unsigned char* image);
void chequelist_pack(const ChequeListRecord& record, unsigned char* image);
