#pragma once
// The inventory product's point-of-sale files that the shared library's payment terminal and
// cash screen read and write: the methods of payment invmop (with its table loader), the shop's
// terminals invpayterm and the terminal log invpaytermlog. The inventory program writes the
// first two; these tables bind our reading.

#include "ctreedb.h"
#include "subledgerlayouts.h"

#include <string>

// invmop (its layout is subledgerlayouts.h's): data file 36 with its index invmop_idName 37.
enum InvMopFiles { INVMOP_FILE = 36, INVMOP_ID_NAME_KEY = 37 };

// The record class of invmop, created when missing with its index.
class CInvMop : public CQOR_CtreeDB {
public:
    CInvMop();
};

// One method of payment of the table, placed by its MOP ID.
struct InvMopEntry {
    std::string name;
    std::string glAccount;
    std::string usAccount;
    std::string bankDeposit;
    std::string paymentTerminal; // its first letter is a card kind: the method is paid through the terminal
    std::string systemFlag;
    std::string paymentType;
};

struct InvMopTable {
    static constexpr int kMax = 15;
    InvMopEntry entries[kMax + 1]; // 1 to 15; 0 unused
    int highest = 0;
    bool anyTerminal = false;

    // The first position from 1 to the highest whose "Payment Terminal" begins with the letter; 0
    // when none.
    int positionOfCardKind(char letter) const;
};

// The size check of the open invmop file (kit file 36): another record length shows "INVMOP
// Header record Size is Incorrect (<found>)(78)\n\nCall Tessaly Data" and ends the program.
void invmop_checkHeaderSize();
// Walks the open invmop file (36) by its index (37) and fills the table; IDs outside 1 to 15 are
// skipped.
void invmop_loadTable(InvMopTable& table);
// The library's table, as the last load left it.
InvMopTable& invmop_table();

// invpayterm: the shop's payment terminals, data file 38 with its index invpayterm_id 39.
inline constexpr int kInvPayTermLength = 267;
enum InvPayTermField {
    IPT_ID = 1,
    IPT_NAME,
    IPT_MODEL,
    IPT_TERMINAL_ID,
    IPT_ADDRESS,
    IPT_PORT,
    IPT_RESERVED,
};
enum InvPayTermFiles { INVPAYTERM_FILE = 38, INVPAYTERM_ID_KEY = 39 };
extern const FieldTable kInvPayTermRecord;

class CInvPayTerm : public CQOR_CtreeDB {
public:
    CInvPayTerm();
};

// invpaytermlog: one record per terminal transaction, data file 40 with its indexes 41 and 42;
// created when missing.
inline constexpr int kInvPayTermLogLength = 733;
enum InvPayTermLogField {
    IPL_ID = 1,
    IPL_TERMINAL_ID,
    IPL_CUSTOMER,
    IPL_INVOICE,
    IPL_AMOUNT,
    IPL_PAYMENT_METHOD,
    IPL_APPROVED,
    IPL_TRANSACTION_TYPE,
    IPL_TRANSACTION_SOURCE,
    IPL_USER_LOGIN,
    IPL_SYSTEM_DATE,
    IPL_SYSTEM_TIME,
    IPL_TERMINAL_MESSAGE,
    IPL_TERMINAL_AUTH,
    IPL_TERMINAL_CARD,
    IPL_TERMINAL_DATE,
    IPL_TERMINAL_TIME,
    IPL_TERMINAL_ENTRY_MODE,
    IPL_TERMINAL_SEQUENCE,
    IPL_TERMINAL_REFERENCE,
    IPL_TERMINAL_RESPONSE,
    IPL_DURATION,
    IPL_PROGRESS,
    IPL_HB_COUNT,
    IPL_START_TIME,
    IPL_END_TIME,
    IPL_RESERVED,
};
enum InvPayTermLogFiles { INVPAYTERMLOG_FILE = 40, INVPAYTERMLOG_ID_KEY = 41, INVPAYTERMLOG_CUST_INVOICE_KEY = 42 };
extern const FieldTable kInvPayTermLogRecord;

class CInvPayTermLog : public CQOR_CtreeDB {
public:
    CInvPayTermLog();
};
