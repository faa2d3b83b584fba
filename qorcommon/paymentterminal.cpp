/*
 * Loads the shop's terminals and methods of payment, copies a terminal's answer into the caller's
 * request and keeps start and end records of an exchange in the terminal log. An exchange runs
 * WriteStart, the link's request, payterm_fillRecord and WriteEnd, in that order, since the last
 * two read the answer the link still holds. The log writer carries the start record's address from
 * WriteStart to WriteEnd, so it serves one exchange at a time. Card kinds turn into positions
 * through invmop_table(), which must have been loaded first.
 */
#include "paymentterminal.h"

#include "datetext.h"
#include "exportframe.h"
#include "posfiles.h"
#include "sessionenvironment.h"
#include "systemlog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void copyText(char* to, size_t size, const std::string& text) {
    std::snprintf(to, size, "%s", text.c_str());
}

// A card text cut to fit keeps its end: the last four digits are what identify the card.
std::string cardTail(const std::string& card, size_t room) {
    return card.size() > room ? card.substr(card.size() - room) : card;
}

const CommonModuleRow& inventory() {
    return *common_moduleRow(4);
}

CInvPayTermLog& logTable() {
    // Owned here: the terminal log's one table object, open only during a write.
    static CInvPayTermLog table;
    return table;
}

// The start and the end record both go through here, so the two agree on who asked for what.
// strnlen bounds the copies because a customer or invoice that fills its array may have no closing
// zero.
void setRequestFields(CInvPayTermLog& t, const PaymentTerminalRequest& request, const std::string& terminalId) {
    t.SetField(IPL_TERMINAL_ID, terminalId.c_str());
    t.SetField(IPL_CUSTOMER, std::string(request.customer, strnlen(request.customer, sizeof request.customer)).c_str());
    t.SetField(IPL_INVOICE, std::string(request.invoice, strnlen(request.invoice, sizeof request.invoice)).c_str());
    const char type[2] = {payterm_typeLetter(request), '\0'};
    t.SetField(IPL_TRANSACTION_TYPE, type);
    const char source[2] = {request.source, '\0'};
    t.SetField(IPL_TRANSACTION_SOURCE, source);
    t.SetField(IPL_USER_LOGIN, g_session.user.c_str());
    t.SetField(IPL_SYSTEM_DATE, date_todayYYMMDD());
}

} // namespace

void payterm_loadMethods() {
    CommonKitBracket kit(4);
    kit.open("invmop", INVMOP_FILE);
    kit.open("invmop_idName", INVMOP_ID_NAME_KEY);
    invmop_checkHeaderSize();
    invmop_loadTable(invmop_table());
}

std::vector<PayTerminalEntry> payterm_loadTerminals() {
    payterm_loadMethods();
    std::vector<PayTerminalEntry> terminals;
    CommonKitBracket kit(4);
    CInvPayTerm file;
    file.OpenFiles(inventory().path.c_str(), inventory().client.c_str());
    // An address of 0 ends the walk, and the size test drops the terminals past the thirtieth in
    // key order.
    for (long a = file.FindKey(INVPAYTERM_ID_KEY, ""); a != 0 && terminals.size() < kPayTermMaxTerminals;
         a = file.FindNextKey(INVPAYTERM_ID_KEY, "")) {
        file.ReadRecord(1);
        PayTerminalEntry e;
        e.id = file.GetField(IPT_ID);
        e.name = file.GetField(IPT_NAME);
        e.address = file.GetField(IPT_ADDRESS);
        e.port = file.GetFieldInt(IPT_PORT);
        terminals.push_back(e);
    }
    file.CloseFiles();
    return terminals;
}

int payterm_positionOf(char cardKind) {
    const int p = invmop_table().positionOfCardKind(cardKind);
    return p > 0 ? p : 1;
}

// Void is tested first: a void request that also has refund set is still 'V'.
char payterm_typeLetter(const PaymentTerminalRequest& request) {
    return request.isVoid ? 'V' : request.refund ? 'R' : 'P';
}

// The strings the link returns are copied at once, because the link reuses the buffers behind them
// on later calls.
void payterm_fillRecord(CPayTerminalLink& link, PaymentTerminalRequest& request, const std::string& terminalId) {
    const double sign = request.refund ? -1.0 : 1.0;
    copyText(request.terminalId, sizeof request.terminalId, terminalId);
    // A void whose answer names no card kind keeps the position its caller preset: the payment
    // it takes back is known, and position 1 would take it off the wrong tender.
    const char kind = link.GetCardKind(-1);
    // A void with no kind and a preset of 3 stays at 3; a sale with no kind, or a void whose
    // preset is below 1, goes through payterm_positionOf.
    if (kind != 0 || !request.isVoid || request.approvedMopPosition < 1)
        request.approvedMopPosition = payterm_positionOf(kind);
    request.approvedAmount = link.GetApprovedAmount(-1) * sign;
    copyText(request.lastAuthorization, sizeof request.lastAuthorization, link.GetAuthorization(-1));
    const int count = std::min(link.ResultCount(), kPayTermMaxTransactions);
    request.transactions = count;
    for (int n = 0; n < count; ++n) {
        // A transaction that was not approved leaves -1 here, and its amount, authorization and
        // card keep what they held before, so readers must look at mopPosition first.
        request.mopPosition[n] = -1;
        if (link.GetResultKind(n) == 0)
            continue;
        request.mopPosition[n] = payterm_positionOf(link.GetCardKind(n));
        request.transactionAmount[n] = link.GetApprovedAmount(n) * sign;
        copyText(request.authorization[n], sizeof request.authorization[n], link.GetAuthorization(n));
        copyText(request.card[n], sizeof request.card[n], cardTail(link.GetFieldValue(302, n), sizeof request.card[n] - 1));
    }
    // An approval sets result; a decline leaves it as it was, so the caller has to start it at 0.
    if (link.GetResultKind(-1) != 0)
        request.result = 1;
}

// The phrases searched for are those the link produces: its status "Terminal Offline or Busy" and
// its texts for codes 11 and 95. Rewording one side silently drops the advice and the Yes
// question. The caller may pass null for ask.
std::string payterm_declinedMessage(const std::string& declined, bool* ask) {
    std::string text = declined;
    bool added = false;
    if (declined.find("Communication Error") != std::string::npos) {
        text += "\n\nThe system has lost communication with the payment terminal. No payment will be processed to "
                "the QOR system. Please contact your system administrator.";
        added = true;
    }
    if (declined.find("Terminal Offline") != std::string::npos) {
        text += "\n\nThe system cannot communicate with the payment terminal. Please verify the terminal is on and "
                "ready to accept transactions.";
        added = true;
    }
    if (declined.find("Semi-Integrated") != std::string::npos) {
        text += "\n\nThe payment terminal is not in Semi-Integrated Mode. Please put terminal in Semi-Integrated mode "
                "or reboot terminal.";
        added = true;
    }
    if (added)
        text += "\n\nPlease click Yes to confirm you've read and dealt with this message";
    if (ask)
        *ask = added;
    return text;
}

CPayTermLogWriter& payterm_logWriter() {
    // Owned here: the library's one terminal log writer.
    static CPayTermLogWriter writer;
    return writer;
}

void CPayTermLogWriter::WriteStart(const PaymentTerminalRequest& request, const std::string& terminalId) {
    CInvPayTermLog& t = logTable();
    CommonKitBracket kit(4);
    t.OpenFiles(inventory().path.c_str(), inventory().client.c_str());
    t.ClearFields();
    setRequestFields(t, request, terminalId);
    t.SetField(IPL_PROGRESS, "0");
    t.SetField(IPL_HB_COUNT, "0");
    m_startTime = date_nowTime(1);
    t.SetField(IPL_START_TIME, m_startTime.c_str());
    // An address of 0 records that the write failed; WriteEnd then adds a new record instead of
    // rewriting this one.
    m_startAddress = t.WriteRecord(true) ? t.GetRecordAddress() : 0;
    t.CloseFiles();
}

void CPayTermLogWriter::WriteEnd(const PaymentTerminalRequest& request, const std::string& terminalId,
                                 CPayTerminalLink& link, int durationSeconds) {
    CInvPayTermLog& t = logTable();
    CommonKitBracket kit(4);
    t.OpenFiles(inventory().path.c_str(), inventory().client.c_str());
    bool rewrite = false;
    t.ClearFields();
    // Reading the start record back keeps what only WriteStart sets, the start time, when the
    // record is written again.
    if (m_startAddress != 0) {
        t.SetRecordAddress(m_startAddress);
        t.ReadRecord(0);
        rewrite = true;
    }
    setRequestFields(t, request, terminalId);
    t.SetFieldInt(IPL_PROGRESS, link.m_progress.load());
    t.SetFieldInt(IPL_HB_COUNT, std::min(999, link.m_heartbeats.load()));
    t.SetField(IPL_END_TIME, date_nowTime(1));
    t.SetFieldInt(IPL_DURATION, std::min(999999, std::max(0, durationSeconds)));
    const double sign = request.refund || request.isVoid ? -1.0 : 1.0;
    const int count = link.ResultCount();
    // No result at all means the exchange never got as far as an answer, for example because the
    // terminal could not be reached; the link's status text then stands in for the transaction's
    // message.
    if (count == 0) {
        t.SetField(IPL_APPROVED, "0");
        t.SetField(IPL_TERMINAL_MESSAGE, link.StatusText());
        t.WriteRecord(!rewrite);
    }
    for (int n = 0; n < count; ++n) {
        const std::string response = link.GetResponseText(n);
        if (n >= kPayTermMaxTransactions) {
            debuglog_writeLine(4, "Payment terminal transaction %d not logged: %s %s", n + 1, link.GetResultText(n),
                               response.c_str());
            continue;
        }
        t.SetFieldInt(IPL_APPROVED, link.GetResultKind(n));
        t.SetFieldInt(IPL_PAYMENT_METHOD, payterm_positionOf(link.GetCardKind(n)));
        t.SetFieldDouble(IPL_AMOUNT, link.GetApprovedAmount(n) * sign, 2);
        t.SetField(IPL_TERMINAL_MESSAGE, link.GetResultText(n));
        t.SetField(IPL_TERMINAL_AUTH, link.GetFieldValue(400, n));
        t.SetField(IPL_TERMINAL_CARD, cardTail(link.GetFieldValue(302, n), 20).c_str());
        t.SetField(IPL_TERMINAL_DATE, link.GetFieldValue(102, n));
        t.SetField(IPL_TERMINAL_TIME, link.GetFieldValue(103, n));
        t.SetField(IPL_TERMINAL_ENTRY_MODE, link.GetFieldValue(306, n));
        t.SetField(IPL_TERMINAL_SEQUENCE, link.GetFieldValue(113, n));
        t.SetField(IPL_TERMINAL_REFERENCE, link.GetFieldValue(112, n));
        t.SetField(IPL_TERMINAL_RESPONSE, response.c_str());
        // With two transactions after a good start record, the first rewrites it and the second is
        // new; without a start record both are new.
        const bool isNew = n > 0 || !rewrite;
        // Fields stay set between rounds, so the ID of the record before must be emptied or the
        // new record would carry it.
        if (isNew)
            t.SetField(IPL_ID, "");
        t.WriteRecord(isNew);
    }
    // Forgotten once used, so that a later end without a start cannot overwrite this record.
    m_startAddress = 0;
    t.CloseFiles();
}
