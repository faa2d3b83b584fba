/*
 * Runs the payment window: a button for each tender, an invoice summary, the list of payments and
 * the totals. A tender button puts an amount into the model, either the whole amount owing, a
 * typed value or what the payment terminal approved, and then the lists are rebuilt from the
 * record. Once the amount due is covered, a timer presses the accepting button by itself, and the
 * acceptance checks run just as for a click. The closing buttons leave 1 for accepted or 2 for
 * going back in a static result, which the export returns to its caller.
 */
#include "cashscreendlg.h"

#include "combobox.h"
#include "datetext.h"
#include "exportframe.h"
#include "input.h"
#include "lookupedit.h"
#include "msgseam.h"
#include "numtext.h"
#include "paymentterminal.h"
#include "paymentterminaldlg.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "resources.h"
#include "styledbutton.h"
#include "taskstatusbar.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace {

constexpr const char* kMoneyPicture = "#,###,###.##";

// Null, for a letter without a picture, leaves the button without an icon.
const char* tenderIcon(char letter) {
    switch (letter) {
    case '2':
        return "pay_ledger.ico";
    case 'A':
        return "cc_amex.ico";
    case 'C':
        return "pay_cash.ico";
    case 'D':
        return "cc_debit.ico";
    case 'E':
        return "pay_transfer.ico";
    case 'F':
        return "pay_finance.ico";
    case 'M':
        return "cc_master.ico";
    case 'Q':
        return "pay_cheque.ico";
    case 'V':
        return "cc_visa.ico";
    default:
        return nullptr;
    }
}

// Builds the table shared by the invoice, payments and totals lists. Column 0 is hidden, 1 holds
// the label, 2 the amount and 3 the small picture that removes a payment.
CReportCtrl* summaryList(QWidget* parent, const char* id) {
    auto* list = new CReportCtrl(parent);
    list->setObjectName(id);
    struct Column {
        const char* title;
        int type;
        int width;
    };
    for (const Column& c : {Column{"", '@', 0}, Column{"Key", '@', 145}, Column{"Value", 'C', 87},
                            Column{".", '@', 14}}) {
        CReportColumnDef def;
        def.title = c.title;
        def.type = c.type;
        def.width = c.width;
        list->AddColumn(def);
    }
    // The widths are pixels here.
    list->setColumnWidth(1, 145);
    list->setColumnWidth(2, 87);
    list->setColumnWidth(3, 14);
    list->setColumnHidden(0, true);
    list->setOwnerDrawnCells(1); // the payment lines' bold names and small card texts
    list->horizontalHeader()->hide();
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// The leading blanks of the formatted amount are cut off; a text of blanks only is kept as it is.
// The row key is given only for payment lines, where a click has to lead back to the model's line.
void addSummaryRow(CReportCtrl* list, const std::string& key, double value, int rowKey = -1) {
    const int row = list->InsertRow(-1, "");
    list->SetCellText(row, 1, key.c_str());
    std::string amount = num_formatPicture(kMoneyPicture, value);
    amount.erase(0, amount.find_first_not_of(' ') == std::string::npos ? 0 : amount.find_first_not_of(' '));
    list->SetCellText(row, 2, amount.c_str());
    if (rowKey >= 0)
        list->SetRowKey(row, rowKey);
}

} // namespace

CashScreenTimings& CCashScreenDlg::timings() {
    // Owned by the window: its waits, changed only by tests.
    static CashScreenTimings t;
    return t;
}

int& CCashScreenDlg::resultValue() {
    // Owned by the cash screen: the result the closing buttons set, 2 until then.
    static int result = 2;
    return result;
}

CCashScreenDlg::CCashScreenDlg(CashScreenRecord* record, const InvMopTable& methods, QWidget* parent)
    : CQOR_Dialog(5008, parent), m_model(record, methods), m_record(record) {
    setObjectName("CCashScreenDlg");
    setWindowTitle("Payment Options");
    setFont(QFont("Tahoma", 10));
    bottomBandHeight = 55;
    // Rounded once here so that the model's cent-rounded totals can equal it and the amount owing
    // can reach exactly 0.
    m_record->amountDue = num_roundCents(m_record->amountDue);
    m_record->flags &= ~CASHSCREEN_CLEARED;
    const bool noSummary = m_model.has(CASHSCREEN_NOSUMMARY);
    const bool deposit = m_model.has(CASHSCREEN_DEPOSIT);
    const QFont tenderFont("Tahoma", 12);

    m_changeLabel = new QLabel("Change Type", this);
    m_changeLabel->setGeometry(300, 14, 85, 22);
    m_changeType = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_changeType->setObjectName("5014");
    m_changeType->setGeometry(385, 10, 120, 26);
    m_moreMenu = new QMenu(this);

    int y = 55;
    bool terminalSeen = false;
    const int n = m_model.tenderCount();
    for (int p = 1; p <= n; ++p) {
        const char letter = m_model.TenderLetter(p);
        const bool byTerminal = m_model.PaidByTerminal(p);
        auto* button = new CStyledButton(" " + m_model.Name(p), this);
        button->setObjectName(QString::number(6200 + p));
        button->SetFlat(1, 0);
        button->SetImageAlign(CStyledButton::AlignLeft, 0);
        button->setFont(tenderFont);
        button->setStyleSheet("text-align: left;");
        button->setGeometry(25, y, 180, 33);
        auto* edit = new CLookupEdit(this);
        edit->setObjectName(QString::number(6300 + p));
        edit->SetType('C', 0);
        edit->SetMaxLength(12);
        edit->setGeometry(207, y, 85, 33);
        edit->SetValueDouble(m_model.amount(p), 2);
        m_buttons[p] = button;
        m_edits[p] = edit;
        connect(button, &QPushButton::clicked, this, [this, p] { OnTender(p); });
        // An on-account amount that came with the record is dropped in both the model and the
        // field, so it cannot count towards the total.
        if (p == 2 && m_model.has(CASHSCREEN_NOONACCOUNT)) {
            button->setEnabled(false);
            m_model.setAmount(2, 0);
            edit->SetValueDouble(0, 2);
        }
        // Change can be given only in an offered tender that is neither paid by terminal nor on
        // account. The tender's position is the item's number.
        if (m_model.Offered(p) && !byTerminal && p != 2)
            m_changeType->AddItemNumber(p, m_model.Name(p));
        // An offered tender without a letter gets no button of its own and is reached through the
        // More menu instead.
        if (m_model.Offered(p) && letter == 0)
            m_moreMenu->addAction(QString::fromStdString(m_model.Name(p)), this, [this, p] { OnTender(p); });
        // All terminal tenders share the first one's button, since the terminal request reports
        // which tender was used. Only a shown button moves y on, so hidden ones leave no gap in
        // the column.
        const bool hidden = !m_model.Offered(p) || letter == 0 || (byTerminal && terminalSeen);
        if (hidden) {
            button->hide();
        } else {
            y += 35;
            ++m_shownButtons;
        }
        // The first terminal tender gives its button to all cards. Terminal mode also makes
        // Recalculate lock the way back while payments are listed.
        if (byTerminal && !terminalSeen) {
            terminalSeen = true;
            m_terminalMode = true;
            button->setText(" Debit / Credit Card");
            button->SetIcons(res_loadIcon("pay_credit.ico", 32), CStyledButton::GrayIcon, QIcon());
        } else if (const char* icon = tenderIcon(letter)) {
            button->SetIcons(res_loadIcon(icon, 32), CStyledButton::GrayIcon, QIcon());
        }
        // The fields are never typed into here; they mirror the model's amounts, and OnTender asks
        // for values in a question box.
        edit->hide();
        edit->setEnabled(false);
    }
    m_more = new QPushButton("More...", this);
    m_more->setObjectName("5095");
    m_more->setFlat(true);
    m_more->setMenu(m_moreMenu);
    m_more->setGeometry(25, y, 180, 26);
    m_more->setVisible(!m_moreMenu->actions().isEmpty());

    m_group = new QGroupBox("Payment Summary", this);
    m_group->setObjectName("5010");
    m_group->setGeometry(257, 45, 258, 420);
    m_invoice = summaryList(this, "5092");
    m_invoice->setGeometry(261, 65, 250, 150);
    m_payments = summaryList(this, "5093");
    m_payments->setGeometry(261, 225, 250, 140);
    m_payments->SetImageList({res_loadIcon("blank.ico", 16), res_loadIcon("cancel.ico", 16)});
    m_totals = summaryList(this, "5094");
    m_totals->setGeometry(261, 372, 250, 91);
    // Only a click on the picture column removes a payment. The row key, not the row number, is
    // passed on, because removed lines are missing from the list.
    connect(m_payments, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 3)
            RemoveLine(m_payments->GetRowKey(index.row()));
    });
    if (noSummary) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_group, m_invoice, m_changeLabel, m_changeType})
            w->hide();
    }
    // The change always goes back in cash.
    const int cashItem = m_changeType->findText(QString::number(m_model.cashTender()));
    m_changeType->setCurrentIndex(cashItem);
    // When the cash tender is not among the items the index is -1 and the change type becomes 0,
    // which ValidateAccept refuses as soon as there is change.
    m_model.changeType = cashItem >= 0 ? m_model.cashTender() : 0;
    m_changeType->setEnabled(false);

    const int width = noSummary ? 220 : 520;
    // Ten shown buttons ask for 500 and get the minimum of 530; twelve ask for 570 and get it.
    const int height = std::max(530, 35 * m_shownButtons + 150);
    setFixedSize(width, height);
    m_first = new QPushButton(this);
    m_first->setObjectName("5012");
    m_second = new QPushButton(this);
    m_second->setObjectName("5013");
    // Centres two buttons of 100 with a gap of 10: the left edge is 155 in the wide window and 5
    // in the narrow one.
    const int left = (width - 200 - 10) / 2;
    m_first->setGeometry(left, height - 51, 100, 25);
    m_second->setGeometry(left + 110, height - 51, 100, 25);
    connect(m_first, &QPushButton::clicked, this, [this] { OnClosingButton(ButtonFirst); });
    connect(m_second, &QPushButton::clicked, this, [this] { OnClosingButton(ButtonSecond); });

    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    connect(m_statusTimer, &QTimer::timeout, this, [this] { fireTimer(TimerStatus); });
    m_acceptTimer = new QTimer(this);
    m_acceptTimer->setSingleShot(true);
    connect(m_acceptTimer, &QTimer::timeout, this, [this] { fireTimer(TimerAccept); });
    m_status = dialog_addStatusBar(this, this);

    // Must come after the lists, timers and closing buttons exist, since it fills the first,
    // restarts the accept timer and may disable a button.
    Recalculate();
    if (m_model.has(CASHSCREEN_OKCANCEL)) {
        m_first->setText("&OK");
        m_second->setText("Ca&ncel");
    } else if (m_model.has(CASHSCREEN_PREVIOUSACCEPT)) {
        m_first->setText("&Previous");
        m_second->setText("&Accept");
    }

    auto* dateLabel = new QLabel("Invoice Date", this);
    dateLabel->setGeometry(25, 14, 84, 22);
    m_date = new CQOR_Input(this);
    m_date->setObjectName("5018");
    m_date->SetFormat('G', 6, 4);
    m_date->setGeometry(110, 10, 95, 26);
    date_setToday();
    const std::string date(m_record->invoiceDate, strnlen(m_record->invoiceDate, sizeof m_record->invoiceDate));
    m_date->SetValue(date.empty() ? std::string(date_today()) : date);
    if (m_model.has(CASHSCREEN_LOCKDATE))
        m_date->setEnabled(false);

    // A deposit puts the whole amount due on account. This needs a position 2, hence at least two
    // tenders.
    if (deposit && n > 1) {
        m_model.setAmount(2, m_record->amountDue);
        m_edits[2]->SetValueDouble(m_record->amountDue, 2);
        m_model.SetTenderLine(2);
        Recalculate();
    }
    // The other tenders are locked for a deposit, so the on-account amount set above cannot be
    // changed through them.
    if (deposit)
        for (int p = 1; p <= n; ++p) {
            m_edits[p]->setEnabled(false);
            if (p != 2)
                m_buttons[p]->setEnabled(false);
        }
    ShowNoTenderStatus();
}

QString CCashScreenDlg::statusText() const {
    return m_status ? m_status->currentMessage() : QString();
}

// Starting the single-shot timer again restarts its wait, so each new message gets its full time
// before it is cleared.
void CCashScreenDlg::ShowNoTenderStatus() {
    m_status->showMessage(m_model.Owing() == 0 ? "* Amount Owing is Zero, press \"Accept\" to Continue *"
                                               : "* Select one or more Payment Methods *");
    m_statusTimer->start(timings().statusMs);
}

// The hint to select the tender again is left out for terminal payments, because selecting one
// again starts a further transaction and does not modify the amount.
void CCashScreenDlg::ShowStatus(int p) {
    const std::string name = m_model.Name(p);
    const std::string text =
        m_model.PaidByTerminal(p)
            ? num_printf("* Applied %.2f to %s *", m_model.amount(p), name.c_str())
            : num_printf("* Applied %.2f to %s  -  Select %s again to Modify Amount *", m_model.amount(p), name.c_str(),
                         name.c_str());
    m_status->showMessage(QString::fromStdString(text));
    m_statusTimer->start(timings().statusMs);
}

// The model writes the record first, and all three lists are then emptied and rebuilt from it.
// Every change of an amount has to end here, or the lists, the accept timer and the back button
// would be out of date.
void CCashScreenDlg::Recalculate() {
    m_model.Recalculate();
    // Without the summary nothing below runs, the accept timer included, so the clerk closes the
    // window by hand.
    if (m_model.has(CASHSCREEN_NOSUMMARY))
        return;
    const CashScreenRecord& r = *m_record;
    m_invoice->setUpdatesEnabled(false);
    m_invoice->DeleteRows(RPT_ALL);
    addSummaryRow(m_invoice, "Sub Total", r.subTotal);
    if (r.showHst) {
        addSummaryRow(m_invoice, "HST", r.hst);
    } else {
        addSummaryRow(m_invoice, "PST", r.pst);
        addSummaryRow(m_invoice, "GST", r.gst);
    }
    addSummaryRow(m_invoice, "Total Invoice", r.invoiceTotal);
    addSummaryRow(m_invoice, "Deposits", r.deposits);
    m_invoice->setUpdatesEnabled(true);

    m_payments->setUpdatesEnabled(false);
    m_payments->DeleteRows(RPT_ALL);
    const auto& lines = m_model.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const CashPaymentLine& l = lines[i];
        // An amount of 0 marks a removed line, which stays in the vector but is not shown.
        if (l.amount == 0 || l.position <= 0)
            continue;
        const std::string name = m_model.Name(l.position);
        const std::string key = l.card.empty() ? num_printf("<b>%s</b>", name.c_str())
                                               : num_printf("<b>%s</b>  <sub>%s</sub>", name.c_str(), l.card.c_str());
        addSummaryRow(m_payments, key, l.amount, static_cast<int>(i));
        m_payments->SetItemImage(m_payments->CountRows(RPT_ALL) - 1, 3, 1);
    }
    m_payments->setUpdatesEnabled(true);

    m_totals->setUpdatesEnabled(false);
    m_totals->DeleteRows(RPT_ALL);
    addSummaryRow(m_totals, "Total Tendered", r.totalTendered);
    addSummaryRow(m_totals, "Amount Owing", num_roundCents(r.amountDue - r.totalTendered));
    addSummaryRow(m_totals, num_printf("Change %s", m_model.changeRounded() ? "Rounded" : "Amount "),
                  m_model.changeToReturn());
    m_totals->setUpdatesEnabled(true);

    // Stopped on each change and started again only while the tenders cover the amount due, so
    // removing a payment also cancels a pending automatic accept.
    m_acceptTimer->stop();
    if (r.totalTendered >= r.amountDue - 0.00001)
        m_acceptTimer->start(timings().acceptMs);
    // Going back is shut while payments are listed, except for a deposit. The clerk must first
    // remove each one through RemoveLine, which voids terminal transactions.
    if (m_terminalMode) {
        QPushButton* back = m_model.has(CASHSCREEN_PREVIOUSACCEPT) ? m_first : m_second;
        back->setEnabled(m_payments->CountRows(RPT_ALL) == 0 || m_model.has(CASHSCREEN_DEPOSIT));
    }
}

// Handles both the buttons and the More menu. A tender that has an amount may still be chosen when
// nothing is owing, so that its amount can be lowered or cleared.
void CCashScreenDlg::OnTender(int p) {
    if (p < 1 || p > m_model.tenderCount())
        return;
    if (m_model.has(CASHSCREEN_DEPOSIT)) {
        if (m_record->deposits != 0)
            msg_box("Your deposit scenario doesn't allow for this!", "Deposit", MsgOk);
        return;
    }
    // Absolute values let a credit work the same way: with -50 due and -50 tendered, 0 remains and
    // a new tender is refused.
    const double remaining = std::fabs(m_record->amountDue) - std::fabs(m_model.TotalTendered());
    if (m_model.amount(p) == 0 && remaining <= 0) {
        msg_box("No amount left", "Cannot overpay", MsgOk);
        return;
    }
    if (m_model.PaidByTerminal(p)) {
        PayByTerminal();
        return;
    }
    const double owing = m_model.Owing();
    // Cash is always asked for, since the customer may hand over more than is owing, and so is a
    // tender that already has an amount. Any other tender takes the whole amount owing at once.
    if (p == m_model.cashTender() || m_model.amount(p) != 0 || owing == 0) {
        // The present amount is added back because the answer replaces it. With 100 due and 40
        // already on this tender, 60 is owing and 100 is offered.
        const double byDefault = std::fabs(owing) + std::fabs(num_roundCents(m_model.amount(p)));
        if (m_model.has(CASHSCREEN_CALLBACK) && m_record->callback)
            m_record->callback(p);
        const std::string caption = m_model.Name(p);
        // Repeats until the answer is usable. An empty answer leaves the tender as it was, and
        // only cash may go above the offered amount, the excess being change.
        for (;;) {
            _questionBox_setDefault(num_fixed(byDefault, 2).c_str());
            const std::string answer = _questionBox("Amount Received", caption.c_str(), 'C', 10, 0,
                                                    m_model.has(CASHSCREEN_KEYPAD) ? 768 : 0);
            if (answer.empty())
                return;
            const double value = num_roundCents(num_parse(answer));
            if (p != m_model.cashTender() && std::fabs(value) > byDefault + 0.00001) {
                msg_box("Cannot pay more than amount owing", "Over payment", MsgOk);
                continue;
            }
            m_model.setAmount(p, value);
            break;
        }
    } else {
        // The amount owing keeps its sign, so on a credit the tender becomes negative too.
        m_model.setAmount(p, owing);
    }
    m_edits[p]->SetValueDouble(m_model.amount(p), 2);
    // SetTenderLine copies the amount from the model, so setAmount must have run before it.
    m_model.SetTenderLine(p);
    ShowStatus(p);
    Recalculate();
}

// Takes no position: the clerk's button stands for all cards, and each transaction in the request
// names its own tender when the terminal window returns.
void CCashScreenDlg::PayByTerminal() {
    const double owing = m_model.Owing();
    if (owing == 0) {
        msg_box("No amount left owing", "Payment Terminal", MsgOk);
        return;
    }
    PaymentTerminalRequest request{};
    request.amount = owing;
    request.source = m_record->source;
    request.amountChangeable = 1;
    // The precision limits the read to the record's field, which may be filled to its end without
    // a terminating zero.
    std::snprintf(request.invoice, sizeof request.invoice, "%.*s", int(sizeof m_record->invoice), m_record->invoice);
    std::snprintf(request.customer, sizeof request.customer, "%.*s", int(sizeof m_record->customer),
                  m_record->customer);
    if (!paymentTerminal_show(&request, this))
        return;
    const int n = m_model.tenderCount();
    // One visit can bring several transactions. Approvals of 40 and 60 on the same tender add up
    // to 100 there, but each gets its own line so that it can be voided by itself.
    for (int t = 0; t < request.transactions && t < kPayTermMaxTransactions; ++t) {
        const int position = request.mopPosition[t];
        if (position < 1 || position > n)
            continue;
        m_model.setAmount(position, num_roundCents(m_model.amount(position) + request.transactionAmount[t]));
        m_edits[position]->SetValueDouble(m_model.amount(position), 2);
        CashPaymentLine line;
        line.position = position;
        line.amount = request.transactionAmount[t];
        line.terminalId = request.terminalId;
        line.authorization = request.authorization[t];
        line.card = request.card[t];
        m_model.AddLine(line);
        ShowStatus(position);
    }
    Recalculate();
}

// The number is the row key, which is the line's index in the model. A plain tender is simply set
// to 0, while a terminal payment has to be voided at the terminal first.
void CCashScreenDlg::RemoveLine(int number) {
    auto& lines = m_model.lines();
    if (number < 0 || number >= static_cast<int>(lines.size()))
        return;
    CashPaymentLine& line = lines[static_cast<size_t>(number)];
    if (line.position == 2 && m_model.has(CASHSCREEN_DEPOSIT))
        return;
    if (!line.terminalId.empty()) {
        PaymentTerminalRequest request{};
        request.amount = line.amount;
        request.amountChangeable = 0;
        request.isVoid = 1;
        request.source = m_record->source;
        std::snprintf(request.invoice, sizeof request.invoice, "%.*s", int(sizeof m_record->invoice),
                      m_record->invoice);
        std::snprintf(request.customer, sizeof request.customer, "%.*s", int(sizeof m_record->customer),
                      m_record->customer);
        std::snprintf(request.terminalId, sizeof request.terminalId, "%s", line.terminalId.c_str());
        std::snprintf(request.authorization[0], sizeof request.authorization[0], "%s", line.authorization.c_str());
        std::snprintf(request.card[0], sizeof request.card[0], "%s", line.card.c_str());
        // Filled in with the line's tender and read again after the window returns, because the
        // amount is taken off the position the request then holds.
        request.approvedMopPosition = line.position;
        // A void that does not go through leaves the line and the tender's amount unchanged.
        if (!paymentTerminal_show(&request, this))
            return;
        const int position = request.approvedMopPosition;
        if (position >= 1 && position <= m_model.tenderCount()) {
            // Subtracted and not set to 0, since the tender may have other transactions: voiding
            // 40 of 100 leaves 60.
            m_model.setAmount(position, num_roundCents(m_model.amount(position) - request.approvedAmount));
            m_edits[position]->SetValueDouble(m_model.amount(position), 2);
        }
    } else {
        m_model.setAmount(line.position, 0);
        m_edits[line.position]->SetValue("0.00");
    }
    // The line is zeroed and not erased, as erasing would shift the indexes that the other rows
    // use as keys. Recalculate then leaves it out of the list.
    lines[static_cast<size_t>(number)].amount = 0;
    Recalculate();
}

// The flags give the two buttons their meaning: with OK and Cancel the first accepts, with
// Previous and Accept the second does. If both flags are set, OK and Cancel wins, as it does for
// the captions.
void CCashScreenDlg::OnClosingButton(int id) {
    const bool okCancel = m_model.has(CASHSCREEN_OKCANCEL);
    const bool previousAccept = m_model.has(CASHSCREEN_PREVIOUSACCEPT);
    const bool accepts = (id == ButtonFirst && okCancel) || (id == ButtonSecond && previousAccept && !okCancel);
    const bool goesBack = (id == ButtonFirst && previousAccept && !okCancel) || (id == ButtonSecond && okCancel);
    if (accepts) {
        // A refused check leaves the window open with all amounts as they were.
        if (!m_model.ValidateAccept(m_date->GetValue()))
            return;
        resultValue() = 1;
    } else if (goesBack) {
        resultValue() = 2;
    }
    m_acceptTimer->stop();
    m_statusTimer->stop();
    QDialog::done(resultValue() == 1 ? QDialog::Accepted : QDialog::Rejected);
}

// Called by both timers with their number; a call from elsewhere also stops the timer concerned,
// so it does not fire a second time.
void CCashScreenDlg::fireTimer(int id) {
    if (id == TimerStatus) {
        m_statusTimer->stop();
        m_status->clearMessage();
    } else if (id == TimerAccept) {
        m_acceptTimer->stop();
        // Goes through the accepting button's own path, so an automatic accept can still be
        // refused by ValidateAccept.
        OnClosingButton(m_model.has(CASHSCREEN_OKCANCEL) ? ButtonFirst : ButtonSecond);
    }
}

// Draws the two black rules that part the lists, one just below the invoice and one just above the
// totals. They follow the lists' geometry, so moving a list moves its rule.
void CCashScreenDlg::paintEvent(QPaintEvent* event) {
    CQOR_Dialog::paintEvent(event);
    if (m_model.has(CASHSCREEN_NOSUMMARY))
        return;
    QPainter painter(this);
    painter.fillRect(m_invoice->x(), m_invoice->geometry().bottom() + 3, m_invoice->width(), 2, Qt::black);
    painter.fillRect(m_totals->x(), m_totals->y() - 5, m_totals->width(), 2, Qt::black);
}

int cashscreen_run(CashScreenRecord* record, QWidget* parent) {
    CCashScreenDlg dialog(record, invmop_table(), parent);
    dialog.exec();
    return CCashScreenDlg::resultValue();
}

// Returns 1 when the payment was accepted and 2 in all other cases, a null record or missing flags
// included. Exceptions end here, so none crosses the C interface.
extern "C" int _cashscreen_show(CashScreenRecord* record) {
    if (!record)
        return 2;
    try {
        common_sessionSetUp(SetUpControlFile);
        // Lives until the function returns, so it spans the loading of the methods and the whole
        // run of the window.
        CommonKitBracket kit(4);
        payterm_loadMethods();
        // Without one of these flags the closing buttons would have no captions and neither would
        // accept or go back.
        if (!(record->flags & (CASHSCREEN_OKCANCEL | CASHSCREEN_PREVIOUSACCEPT))) {
            msg_box("Programming Error\n\nSpecify CASHSCREEN_PREVIOUSACCEPT or CASHSCREEN_OKCANCEL", "", MsgOk);
            return 2;
        }
        if (!common_haveApplication())
            return 2;
        return cashscreen_run(record, QApplication::activeWindow());
    } catch (...) {
        return 2;
    }
}
