#pragma once
// What the Payment Terminal window decides, apart from its widgets: the shop's terminals and
// methods of payment as loaded from the inventory data folder, the record filled from the
// link's answer, the terminal log's start and end records, and the advice added to a decline.

#include "payterminallink.h"
#include "pointofsale.h"

#include <string>
#include <vector>

struct PayTerminalEntry {
    std::string id;
    std::string name;
    std::string address;
    int port = 0;
};

// The most terminals the window offers, and transactions of one answer that reach the record
// and the log (the rest go to the debug log only).
inline constexpr int kPayTermMaxTerminals = 30;
inline constexpr int kPayTermMaxTransactions = 8;

// Sets the inventory data path, loads the methods of payment into invmop_table() and reads the
// terminals in the order of their ID key; starts the kit for the step when it is not running.
std::vector<PayTerminalEntry> payterm_loadTerminals();
// Opens the method-of-payment files (36, 37) of the current data path, checks them, loads
// invmop_table() and closes them again.
void payterm_loadMethods();
// The position of a card-kind letter among the methods of payment; 1 when none has it.
int payterm_positionOf(char cardKind);

// The transaction type letter of a request: 'V' void, 'R' refund, 'P' purchase.
char payterm_typeLetter(const PaymentTerminalRequest& request);

// Fills the caller's record from the link's last answer (worker step of the window).
void payterm_fillRecord(CPayTerminalLink& link, PaymentTerminalRequest& request, const std::string& terminalId);

// The decline's message as the window shows it; ask is set when the user must confirm with Yes.
std::string payterm_declinedMessage(const std::string& declined, bool* ask);

// The terminal log invpaytermlog of the inventory data folder: opened for each write and closed
// after it, created when missing.
class CPayTermLogWriter {
public:
    // The start record, before the exchange; keeps its address for the end record.
    void WriteStart(const PaymentTerminalRequest& request, const std::string& terminalId);
    // The end record(s) after the exchange: one per transaction, the first rewriting the start
    // record; the log's texts carry no more of a card than its last four digits.
    void WriteEnd(const PaymentTerminalRequest& request, const std::string& terminalId, CPayTerminalLink& link,
                  int durationSeconds);
    long startAddress() const { return m_startAddress; }

private:
    long m_startAddress = 0;
    std::string m_startTime;
};

// The library's one log writer.
CPayTermLogWriter& payterm_logWriter();
