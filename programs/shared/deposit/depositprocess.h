#pragma once
// The files of a head office's deposit process, common to all clients of a data folder (the
// extension "qor" in place of a client number): the process headers, the store entries each
// store hands over, their payee lines, and the links of payee lines merged into one payment.
// The payables variants of the store and payee files lie in the payables data folder.

#include "ctreedb.h"

#include <string>

enum DepositProcessHeaderField {
    DPH_ID = 1,
    DPH_START_DATE,
    DPH_STATUS,
    DPH_TOTAL_VALUE,
    DPH_STORE_COUNT,
    DPH_WITHDRAWAL_SUBMISSION,
    DPH_WITHDRAWAL_PAYMENT,
    DPH_WITHDRAWAL_FILENAME,
    DPH_WITHDRAWAL_RETURN,
    DPH_WITHDRAWAL_APPROVED,
    DPH_WITHDRAWAL_REJECTED,
    DPH_DEPOSIT_SUBMISSION,
    DPH_DEPOSIT_PAYMENT,
    DPH_DEPOSIT_FILENAME,
    DPH_DEPOSIT_RETURN,
    DPH_DEPOSIT_APPROVED,
    DPH_DEPOSIT_REJECTED,
    DPH_SOURCE_MODULE,
    DPH_RESERVED
};

enum DepositProcessStoreField {
    DPS_ID = 1,
    DPS_HEADER_ID,
    DPS_CLIENT_NUMBER,
    DPS_SOURCE_TYPE,
    DPS_CYCLE_DATE,
    DPS_SUBMISSION_DATE,
    DPS_STATUS,
    DPS_TOTAL_VALUE,
    DPS_PAYEE_COUNT,
    DPS_CLIENT_NAME,
    DPS_TRANSIT,
    DPS_INSTITUTION,
    DPS_BANK_ACCOUNT,
    DPS_RETURN_CODE,
    DPS_RETURN_DESCRIPTION,
    DPS_OVERRIDE_USER,
    DPS_OVERRIDE_REASON,
    DPS_RESERVED
};

enum DepositProcessPayeeField {
    DPE_ID = 1,
    DPE_STORE_HEADER_ID,
    DPE_PAYEE_ID,
    DPE_PAYEE_NAME,
    DPE_CLIENT_NUMBER,
    DPE_STATUS,
    DPE_NET_AMOUNT,
    DPE_CHEQUE_NUMBER,
    DPE_PAYMENT_DATE,
    DPE_TRANSIT,
    DPE_INSTITUTION,
    DPE_BANK_ACCOUNT,
    DPE_RETURN_CODE,
    DPE_RETURN_DESCRIPTION,
    DPE_RESERVED
};

// The return code of a payee line paid into the local account: marked, never in a bank file.
inline constexpr const char* kLocalAccountCode = "L01";

enum DepositProcessLinkField { DPL_TYPE = 1, DPL_LINK_ID, DPL_DETAIL_ID, DPL_RESERVED };

enum DepositProcessStatus {
    DepositNone = 0,
    DepositStoresSignedOff,
    DepositWithdrawalGenerated,
    DepositWithdrawalSubmitted,
    DepositWithdrawalReturned,
    DepositGenerated,
    DepositSubmitted,
    DepositComplete
};

inline constexpr int kDepositProcessHeaderLength = 332;
inline constexpr int kDepositProcessStoreLength = 365;
inline constexpr int kDepositProcessPayeeLength = 259;
inline constexpr int kDepositProcessLinkLength = 41;

extern const FieldTable kDepositProcessHeaderRecord;
extern const FieldTable kDepositProcessStoreRecord;
extern const FieldTable kDepositProcessPayeeRecord;
extern const FieldTable kDepositProcessLinkRecord;

// The text of a header status "0" to "7"; an empty text for any other.
const char* depositProcessStatus_text(int status);

// The cross reference a bank returns unchanged with a payment: "S:", "A:", "E:" or "V:" and the
// record's ID; a merged payment of payee lines "ME:" or "MV:" and the link ID.
std::string depositProcess_crossReference(char kind, const char* id, bool merged = false);

// payadpHead.
class CDepositProcessHeaderFile : public CQOR_CtreeDB {
public:
    static constexpr int kIdKey = 1;
    static constexpr int kStartDateKey = 2;
    explicit CDepositProcessHeaderFile(int dataFile = 1, int firstIndex = 2);

    // In the payroll data folder (or the given one).
    bool Open(const char* folder = "");

    // Makes the header of the start date (MMDDYY) and source-module letter the current record;
    // with create, adds it when there is none. An empty Source Module reads as 'P'.
    bool processHeader_findOrCreate(const char* startDate, char sourceModule, bool create);
    // Sets the current header's status and rewrites it.
    bool processHeader_setStatus(int status);
    int KeyNumber(int key) const { return m_keys[key]; }

private:
    int m_keys[3] = {};
};

// payadpStore, or with payables apadpStore. besideOther gives the payables file's keys the
// descriptions they carry when opened beside the payroll file.
class CDepositProcessStoreFile : public CQOR_CtreeDB {
public:
    static constexpr int kIdKey = 1;
    static constexpr int kHeadIdKey = 2;
    static constexpr int kCycleDateKey = 3;
    explicit CDepositProcessStoreFile(bool payables = false, int dataFile = 4, int firstIndex = 5,
                                      bool besideOther = false);

    // In the payroll data folder, or the payables one for apadpStore, unless a folder is given.
    bool Open(const char* folder = "");
    int KeyNumber(int key) const { return m_firstIndex + key - 1; }

private:
    bool m_payables;
    int m_firstIndex;
};

// payadpEmp, or with payables apadpVend.
class CDepositProcessPayeeFile : public CQOR_CtreeDB {
public:
    static constexpr int kIdKey = 1;
    static constexpr int kStoreIdKey = 2;
    explicit CDepositProcessPayeeFile(bool payables = false, int dataFile = 8, int firstIndex = 9,
                                      bool besideOther = false);

    bool Open(const char* folder = "");
    int KeyNumber(int key) const { return m_firstIndex + key - 1; }

private:
    bool m_payables;
    int m_firstIndex;
};

// payadpLink.
class CDepositProcessLinkFile : public CQOR_CtreeDB {
public:
    explicit CDepositProcessLinkFile(int dataFile = 18, int index = 19);

    bool Open(const char* folder = "");
    bool processLink_exists(const char* linkId, const char* detailId, char type);
    // Adds the link unless it is there already; false only when the write failed.
    bool processLink_add(const char* linkId, const char* detailId, char type);
    // The key of type, Link ID and Detail ID.
    int KeyNumber() const { return m_index; }

private:
    int m_index;
};
