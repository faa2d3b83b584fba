#pragma once
// What the cash screen decides, apart from its widgets: the tender letters, the amounts applied
// to each tender and the payment lines, the totals and the change with its 5-cent rounding, and
// the acceptance checks. The window (cashscreendlg.h) holds the widgets and asks the clerk.

#include "pointofsale.h"
#include "posfiles.h"

#include <string>
#include <vector>

// One line of the payments list; a tender paid through the terminal has a line per approved
// transaction, any other tender at most one.
struct CashPaymentLine {
    int position = 0;
    double amount = 0;
    std::string terminalId;
    std::string authorization;
    std::string card;
};

// The change to return rounded to 5 cents by the last digit of its "%.2f" form.
double cashscreen_roundToNickel(double change);

class CCashScreenModel {
public:
    static constexpr int kMaxLines = 15;

    CCashScreenModel(CashScreenRecord* record, const InvMopTable& methods);

    CashScreenRecord& record() { return *m_record; }
    int tenderCount() const { return m_count; }
    bool has(int flag) const { return (m_record->flags & flag) != 0; }

    // The tender letter of position p: '2' on account, a card kind when paid through the
    // terminal, else a payment type or a name's letter; 0 for none.
    char TenderLetter(int p) const;
    bool PaidByTerminal(int p) const;
    bool Offered(int p) const;
    std::string Name(int p) const;
    int cashTender() const { return m_cash; }
    int chequeTender() const { return m_cheque; }

    double amount(int p) const { return m_amounts[p]; }
    void setAmount(int p, double value) { m_amounts[p] = value; }
    // The amount still owing: the amount due less the total tendered, to the cent.
    double Owing() const;
    double TotalTendered() const;

    // The change type chosen (a tender position), 0 for none.
    int changeType = 0;

    // Recalculates the totals and the change and writes them into the record.
    void Recalculate();
    double change() const { return m_change; }
    double changeToReturn() const { return m_changeToReturn; }
    bool changeRounded() const { return m_rounded; }

    std::vector<CashPaymentLine>& lines() { return m_lines; }
    // Sets the one line of a tender not paid through the terminal to its present amount.
    void SetTenderLine(int p);
    // Adds a line of its own; false when the window has no room for more.
    bool AddLine(const CashPaymentLine& line);

    // The acceptance checks in order, each refusal told through the message seam; on success the
    // tender amounts (less the change on the change tender) and the invoice date are in the record.
    bool ValidateAccept(const std::string& invoiceDate);

private:
    CashScreenRecord* m_record;
    const InvMopTable& m_methods;
    int m_count = 0;
    int m_cash = 1;
    int m_cheque = 0;
    double m_amounts[16] = {};
    double m_change = 0;
    double m_changeToReturn = 0;
    bool m_rounded = false;
    std::vector<CashPaymentLine> m_lines;
};
