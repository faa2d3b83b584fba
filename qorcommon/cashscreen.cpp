/*
 * Keeps the amounts of a sale's tenders, numbered from 1 to at most 15, and works out totals,
 * change and acceptance without any widgets. Amounts are copied from the record at construction
 * and changed in the model; recalculating writes the totals and change to the record, but the
 * tender amounts go back only during the acceptance checks. Position 2 is always the on-account
 * tender, whatever its name. Sums are rounded to the cent, and comparisons allow a small tolerance
 * for floating point.
 */
#include "cashscreen.h"

#include "datetext.h"
#include "msgseam.h"
#include "numtext.h"
#include "textcase.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

bool beginsBlind(const std::string& text, const char* prefix) {
    return text_startsWithNoCase(text, prefix);
}

} // namespace

double cashscreen_roundToNickel(double change) {
    const std::string text = num_fixed(change, 2);
    if (text.empty())
        return change;
    const int digit = text.back() - '0';
    const int m = digit % 5;
    double rounded = change;
    if (m == 1 || m == 2)
        rounded -= m * 0.01;
    else if (m == 3 || m == 4)
        rounded += (5 - m) * 0.01;
    return num_roundCents(rounded);
}

// The first tender with letter 'C' becomes the cash tender and the first with 'Q' the cheque
// tender. Without a 'C' the cash tender stays position 1; without a 'Q' the cheque tender stays 0.
CCashScreenModel::CCashScreenModel(CashScreenRecord* record, const InvMopTable& methods)
    : m_record(record), m_methods(methods) {
    m_count = std::max(0, std::min(record->tenders, 15));
    bool cashFound = false;
    for (int p = 1; p <= m_count; ++p) {
        m_amounts[p] = record->amount[p];
        const char letter = TenderLetter(p);
        if (letter == 'C' && !cashFound) {
            m_cash = p;
            cashFound = true;
        }
        if (letter == 'Q' && m_cheque == 0)
            m_cheque = p;
    }
}

// The first source that answers wins: position, terminal kind, one-letter payment type, then the
// start of the name regardless of case.
char CCashScreenModel::TenderLetter(int p) const {
    if (p == 2)
        return '2';
    if (p < 1 || p > 15)
        return 0;
    const InvMopEntry& e = m_methods.entries[p];
    if (!e.paymentTerminal.empty())
        return e.paymentTerminal[0];
    if (e.paymentType.size() == 1 && std::strchr("CDEFQ", e.paymentType[0]))
        return e.paymentType[0];
    const std::string name = Name(p);
    // "Cash C" must be tested before the plain "Cash" below, or a name such as "Cash Card" would
    // count as cash.
    if (beginsBlind(name, "Debit") || beginsBlind(name, "Cash C"))
        return 'D';
    if (beginsBlind(name, "Visa"))
        return 'V';
    if (beginsBlind(name, "Master"))
        return 'M';
    if (beginsBlind(name, "Amex"))
        return 'A';
    if (beginsBlind(name, "Finance"))
        return 'F';
    if (beginsBlind(name, "Cash"))
        return 'C';
    if (beginsBlind(name, "Cheq") || beginsBlind(name, "Check"))
        return 'Q';
    return 0;
}

bool CCashScreenModel::PaidByTerminal(int p) const {
    return p != 2 && p >= 1 && p <= 15 && !m_methods.entries[p].paymentTerminal.empty();
}

bool CCashScreenModel::Offered(int p) const {
    return p >= 1 && p <= m_count && m_record->notOffered[p] == 0;
}

std::string CCashScreenModel::Name(int p) const {
    if (p < 1 || p > 15)
        return {};
    // The length is bounded by the array, since a name that fills it has no terminating zero.
    return std::string(m_record->name[p], strnlen(m_record->name[p], sizeof m_record->name[p]));
}

double CCashScreenModel::TotalTendered() const {
    double total = 0;
    for (int p = 1; p <= m_count; ++p)
        total += m_amounts[p];
    return num_roundCents(total);
}

double CCashScreenModel::Owing() const {
    return num_roundCents(m_record->amountDue - TotalTendered());
}

// Change is what the tenders exceed the amount due by, never negative. It is rounded to 5 cents
// only when the change type is the cash tender; the record then holds both the exact change and
// the rounded one to hand back.
void CCashScreenModel::Recalculate() {
    const double total = TotalTendered();
    const double cash = num_roundCents(m_amounts[m_cash]);
    double change = total - m_record->amountDue;
    if (change < 0.00001)
        change = 0;
    m_change = num_roundCents(change);
    m_changeToReturn = m_change;
    m_rounded = false;
    if (changeType != 0 && changeType == m_cash) {
        m_changeToReturn = cashscreen_roundToNickel(m_changeToReturn);
        m_rounded = true;
    }
    m_record->totalTendered = total;
    m_record->cashTendered = cash;
    m_record->change = m_change;
    m_record->changeToReturn = m_changeToReturn;
}

void CCashScreenModel::SetTenderLine(int p) {
    // A line with a terminal id or authorization belongs to one card transaction and is left
    // alone; the tender's plain line is reused, so a second entry replaces the first.
    for (CashPaymentLine& l : m_lines)
        if (l.position == p && l.terminalId.empty() && l.authorization.empty()) {
            l.amount = m_amounts[p];
            return;
        }
    CashPaymentLine line;
    line.position = p;
    line.amount = m_amounts[p];
    AddLine(line);
}

bool CCashScreenModel::AddLine(const CashPaymentLine& line) {
    // Removed lines keep their place (their number is the row's key) with an amount of 0.
    if (static_cast<int>(m_lines.size()) >= kMaxLines)
        return false;
    m_lines.push_back(line);
    return true;
}

// Each check returns at its first refusal, so their order decides which message the clerk sees.
// The change must be brought up to date before the checks that use it.
bool CCashScreenModel::ValidateAccept(const std::string& invoiceDate) {
    for (int p = 1; p <= m_count; ++p)
        if (std::fabs(m_amounts[p]) > 9999999) {
            msg_box("Payment amount is outside permissible range", "Error", MsgOk);
            return false;
        }
    Recalculate();
    if (m_change != 0 && changeType == 0) {
        msg_box("Please select a Change Type", "Change", MsgOk);
        return false;
    }
    const double total = TotalTendered();
    const double due = m_record->amountDue;
    if (total < due - 0.00001) {
        msg_box("Payment amount is insufficient", "Payment Insufficient", MsgOk);
        return false;
    }
    // A credit needs an exact match. With -50 due, a tender of -20 passes the test above, as -20
    // is not below -50, and is stopped here.
    if (due < 0 && std::fabs(total - due) >= 0.00001) {
        msg_box("Payment amount is insufficient", "Credit Invoice", MsgOk);
        return false;
    }
    if (m_amounts[2] != 0 && m_change != 0 && m_count >= 2) {
        if (msg_choose("Having an amount \"On Account\" and returning Change is not a valid scenario\n\nIgnore and "
                       "Continue?",
                       "Warning", {"Yes", "No"}, 0) != 0)
            return false;
    }
    for (int p = 1; p <= m_count; ++p)
        m_record->amount[p] = m_amounts[p];
    // The record gets what the sale keeps: 100 in cash for 85 due is stored as 85. The model's own
    // amount stays 100, so accepting again after a refused date does not take the change off
    // twice.
    if (m_change != 0 && changeType >= 1 && changeType <= m_count)
        m_record->amount[changeType] = num_roundCents(m_amounts[changeType] - (total - due));
    if (invoiceDate.empty()) {
        msg_box("Please enter a valid Invoice Date", "Date", MsgOk);
        return false;
    }
    std::snprintf(m_record->invoiceDate, sizeof m_record->invoiceDate, "%s", invoiceDate.c_str());
    date_setToday();
    const int today = date_dayNumber(date_today());
    const int day = date_dayNumber(invoiceDate.c_str());
    if (day > today &&
        msg_choose("Invoice date is in the future, Re-enter date?", "Invoice Date", {"Yes", "No"}, 0) == 0)
        return false;
    // A date 30 days back passes unasked, one 31 days back is questioned. "Yes" means the date is
    // entered again, so it refuses.
    if (day < today - 30 &&
        msg_choose("Invoice date is in the past, Re-enter date?", "Invoice Date", {"Yes", "No"}, 0) == 0)
        return false;
    return true;
}
