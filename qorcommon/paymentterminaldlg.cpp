/*
 * Runs the payment window: the user picks a terminal and an amount, and a worker thread does the
 * exchange so that the window's own thread stays free. OnRequest checks the input and starts the
 * worker, RunExchange talks to the link, writes the log and fills the record, and two queued
 * signals report back to the window's thread. Single-shot timers then take over: a countdown to
 * closing after an approval, a message after a decline, a way to cancel after a long silence. The
 * record behind m_request is shared with the worker, so the caller must keep it alive until the
 * window is gone.
 */
#include "paymentterminaldlg.h"

#include "combobox.h"
#include "exportframe.h"
#include "input.h"
#include "msgseam.h"
#include "numtext.h"
#include "posfiles.h"
#include "prefs.h"
#include "resources.h"
#include "styledbutton.h"
#include "systemlog.h"
#include "windowhelpers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstring>

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 290;

std::string fieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

} // namespace

PayTermWindowTimings& CPaymentTerminalDlg::timings() {
    // Owned by the window: its waits, changed only by tests.
    static PayTermWindowTimings t;
    return t;
}

CPaymentTerminalDlg::CPaymentTerminalDlg(PaymentTerminalRequest* request, QWidget* parent)
    : CQOR_Dialog(4017, parent), m_request(request) {
    setObjectName("CPaymentTerminalDlg");
    setWindowTitle("Payment Terminal");
    setFont(QFont("Tahoma", 10));
    setFixedSize(kWidth, kHeight);

    auto* terminalLabel = new QLabel("Terminal", this);
    terminalLabel->setGeometry(20, 22, 80, 22);
    m_terminal = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_terminal->setObjectName("5081");
    m_terminal->setGeometry(100, 20, 210, 26);
    auto* amountLabel = new QLabel("Amount", this);
    amountLabel->setGeometry(20, 60, 80, 22);
    m_amount = new CQOR_Input(this);
    m_amount->setObjectName("5082");
    m_amount->SetFormat('C', 9, 0);
    m_amount->setGeometry(100, 58, 110, 26);
    m_requestButton = new CStyledButton("Request", this);
    m_requestButton->setObjectName("5085");
    m_requestButton->setGeometry(20, 100, 290, 40);
    m_requestButton->SetDefaultButton(1);
    m_declined = new QLabel("* Declined reason *", this);
    m_declined->setObjectName("5090");
    m_declined->setAlignment(Qt::AlignCenter);
    m_declined->setWordWrap(true);
    m_declined->setGeometry(10, 146, kWidth - 20, 40);
    m_declined->setStyleSheet("color: rgb(200, 0, 0);");
    m_declined->hide();
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setObjectName("5097");
    m_cancel->setGeometry((kWidth - 100) / 2, 190, 100, 26);
    m_cancel->hide();
    connect(m_requestButton, &QPushButton::clicked, this, &CPaymentTerminalDlg::OnRequest);
    connect(m_cancel, &QPushButton::clicked, this, &CPaymentTerminalDlg::OnCancelButton);
    connect(&m_relay, &CPayTermRelay::started, this, &CPaymentTerminalDlg::OnWorkerStarted, Qt::QueuedConnection);
    connect(&m_relay, &CPayTermRelay::finished, this, &CPaymentTerminalDlg::OnWorkerFinished, Qt::QueuedConnection);
    // The four TimerId values run from 5032 to 5035 without a gap, which lets Timer() turn an id
    // into an index by subtraction: 5034 is m_timers[2]. A further timer needs the enum, the array
    // and the bounds extended in step.
    for (int i = 0; i < 4; ++i) {
        m_timers[i] = new QTimer(this);
        m_timers[i]->setSingleShot(true);
        const int id = TimerApproved + i;
        connect(m_timers[i], &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }

    // The shop's terminals and methods of payment.
    m_terminals = payterm_loadTerminals();

    struct Logo {
        const char* id;
        char letter;
        const char* icon;
    };
    const Logo logos[] = {{"5088", 'D', "cc_debit.ico"},
                          {"5086", 'V', "cc_visa.ico"},
                          {"5087", 'M', "cc_master.ico"},
                          {"5089", 'A', "cc_amex.ico"}};
    std::vector<QWidget*> shown;
    // A logo is shown only when some method of payment takes its card letter. invmop_table() must
    // be filled by now, which payterm_loadTerminals did above.
    for (const Logo& l : logos) {
        auto* b = new CStyledButton(std::string(1, l.letter), this);
        b->setObjectName(l.id);
        b->SetIcons(res_loadIcon(l.icon, 32), CStyledButton::GrayIcon, QIcon());
        b->SetFlat(1, 0);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        m_logos.push_back(b);
        if (invmop_table().positionOfCardKind(l.letter) > 0)
            shown.push_back(b);
    }
    dlg_layoutButtonRow(this, 0, 0, kWidth, kHeight - 55, 32, 32, shown);
    m_requestButton->SetIcons(res_loadIcon("payterminal.ico", 24), CStyledButton::GrayIcon, QIcon());

    // A void goes back to the terminal named in the request, while a payment or refund starts from
    // the one OnRequest last saved under PAYTERMINAL.
    const std::string preselected = m_request->isVoid
                                        ? fieldText(m_request->terminalId, sizeof m_request->terminalId)
                                        : std::string(prefs_getValue("PAYTERMINAL"));
    if (preselected.empty())
        m_terminal->AddItem("", "<Select Terminal...>");
    int selected = preselected.empty() ? 0 : -1;
    for (size_t i = 0; i < m_terminals.size(); ++i) {
        // The item's key is the index in m_terminals, because the placeholder shifts the rows:
        // with it, terminal 0 sits in row 1. OnRequest takes its index from this key.
        const int at = m_terminal->AddItem(std::to_string(i), m_terminals[i].name);
        if (!preselected.empty() && m_terminals[i].id == preselected)
            selected = at;
    }
    m_terminal->setCurrentIndex(selected);

    m_request->refund = 0;
    // A negative amount is how the caller asks for a refund: -25.00 becomes refund 1 and amount
    // 25.00. From here on the amount has no sign and is the ceiling OnRequest checks against.
    if (m_request->amount < 0) {
        m_request->refund = 1;
        m_request->amount = -m_request->amount;
        m_requestButton->setText("Request refund");
    }
    setWindowTitle(QString::fromStdString(num_printf("Request %s for Invoice %s", m_request->refund ? "Refund" : "Payment",
                                                     fieldText(m_request->invoice, sizeof m_request->invoice).c_str())));
    m_amount->SetValueDouble(m_request->amount, 2);
    if (m_request->amount == 0)
        m_amount->setFocus();
    else if (m_request->amountChangeable == 0)
        m_amount->setEnabled(false);
    if (m_request->isVoid) {
        setWindowTitle(QString::fromStdString(
            num_printf("Request VOID for %s", fieldText(m_request->card[0], sizeof m_request->card[0]).c_str())));
        m_amount->setEnabled(false);
        m_terminal->setEnabled(false);
        m_requestButton->setText("Void Transaction");
    }
}

// Destroying a std::thread that is still joinable ends the program, so the worker must be joined
// here. The cancel flag ends the link's reading loop and BreakOff wakes a call waiting on the
// socket, so a worker that is reading does not sit out its time-outs.
CPaymentTerminalDlg::~CPaymentTerminalDlg() {
    // Never left running past the window: broken off and waited for.
    if (m_worker.joinable()) {
        payTerminal_link().m_cancel = 1;
        payTerminal_link().BreakOff();
        m_worker.join();
    }
}

QTimer* CPaymentTerminalDlg::Timer(int id) {
    const int i = id - TimerApproved;
    return i >= 0 && i < 4 ? m_timers[i] : nullptr;
}

void CPaymentTerminalDlg::StartTimer(int id, int ms) {
    if (QTimer* t = Timer(id))
        t->start(ms);
}

void CPaymentTerminalDlg::StopTimer(int id) {
    if (QTimer* t = Timer(id))
        t->stop();
}

void CPaymentTerminalDlg::fireTimer(int id) {
    StopTimer(id);
    OnTimer(id);
}

void CPaymentTerminalDlg::accept() {
    // Enter presses the Request button; the window's own OK does nothing.
}

// Escape and the title bar's close button come through here. They are ignored while the worker
// runs, and also after an approval, so that an approved payment cannot close as rejected.
void CPaymentTerminalDlg::reject() {
    if (m_busy || m_approved)
        return;
    QDialog::reject();
}

void CPaymentTerminalDlg::OnRequest() {
    m_declined->hide();
    // Pressing the button during the countdown after an approval must not send the payment a
    // second time: it only closes the window.
    if (m_request->result == 1) {
        QDialog::accept();
        return;
    }
    if (!m_terminal->CheckRequired("Terminal", 2, 1) || !m_amount->CheckRequired("Amount", 2, 1))
        return;
    const char* caption = m_request->refund ? "Refund" : "Purchase";
    const double amount = num_parse(m_amount->GetValue());
    if (amount <= 0) {
        msg_box("Cannot request a negative amount", caption, MsgOk);
        return;
    }
    // The small tolerance absorbs the rounding of parsed decimals: 25.01 against 25.00 is refused,
    // while an excess of 0.000001 passes.
    if (amount - m_request->amount >= 0.00001) {
        msg_box("Cannot request more than original amount", caption, MsgOk);
        return;
    }
    const int index = m_terminal->GetValueInt();
    if (index < 0 || index >= static_cast<int>(m_terminals.size()))
        return;
    m_chosen = m_terminals[static_cast<size_t>(index)];
    payTerminal_link().SetTerminal(m_chosen.address.c_str(), m_chosen.port);
    prefs_setValue("PAYTERMINAL", m_chosen.id.c_str());
    StartTimer(TimerTimeout, timings().timeoutMs);
    // Assigning to a std::thread that is still joinable would end the program, so a worker left
    // from an earlier request is joined first.
    JoinWorker();
    m_busy = true;
    m_worker = std::thread([this, amount, terminal = m_chosen] { RunExchange(amount, terminal); });
}

// Runs on the worker thread. A void's authorization and card are read from slot 0 of the record
// before payterm_fillRecord may overwrite that slot with the answer. The finished signal comes
// last, so the record and the log are complete when the window hears of it.
void CPaymentTerminalDlg::RunExchange(double amount, PayTerminalEntry terminal) {
    CPayTerminalLink& link = payTerminal_link();
    CPayTermLogWriter& log = payterm_logWriter();
    log.WriteStart(*m_request, terminal.id);
    const auto start = std::chrono::steady_clock::now();
    emit m_relay.started();
    PaymentTerminalRequest& r = *m_request;
    const int approved =
        r.isVoid ? link.RequestVoid(amount, fieldText(r.authorization[0], sizeof r.authorization[0]).c_str(), "",
                                    fieldText(r.card[0], sizeof r.card[0]).c_str())
                 : link.RequestSale(r.refund, amount, fieldText(r.invoice, sizeof r.invoice).c_str(),
                                    fieldText(r.customer, sizeof r.customer).c_str());
    const std::string text =
        num_printf("* Transaction %s - %s *", approved ? "Approved" : "Declined", link.GetResultText(-1));
    payterm_fillRecord(link, r, terminal.id);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    log.WriteEnd(r, terminal.id, link, static_cast<int>(seconds.count()));
    emit m_relay.finished(approved != 0, QString::fromStdString(text));
}

void CPaymentTerminalDlg::OnWorkerStarted() {
    if (!m_busy)
        return;
    m_requestButton->setText("Requesting...");
    m_requestButton->setEnabled(false);
    setEnabled(false);
}

// The finished signal is the worker's last step, so the join is short, and after it the record
// belongs to this thread alone.
void CPaymentTerminalDlg::OnWorkerFinished(bool approved, QString transactionText) {
    JoinWorker();
    m_busy = false;
    StopTimer(TimerCancelWait);
    m_cancel->hide();
    if (!approved) {
        m_declined->setText(transactionText);
        m_declined->show();
    }
    m_approved = approved;
    m_requestButton->setText("Request Again");
    m_requestButton->setEnabled(true);
    setEnabled(true);
    StartTimer(approved ? TimerApproved : TimerDeclined, timings().firstTickMs);
    StopTimer(TimerTimeout);
}

void CPaymentTerminalDlg::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

void CPaymentTerminalDlg::OnTimer(int id) {
    CPayTerminalLink& link = payTerminal_link();
    switch (id) {
    case TimerApproved:
        StopTimer(id);
        // m_closeDown starts at 4, so the button shows 3, 2, 1 and 0, and the fifth tick closes
        // the window: with the default timings, about 4.1 seconds after the approval arrived.
        if (--m_closeDown < 0) {
            QDialog::accept();
            return;
        }
        m_requestButton->setText(QString::fromStdString(
            num_printf("%s (%d)", m_request->refund ? "Refund Complete..." : "Approved...", m_closeDown)));
        StartTimer(id, timings().countdownMs);
        break;
    case TimerDeclined: {
        StopTimer(id);
        bool ask = false;
        const std::string text = payterm_declinedMessage(m_declined->text().toStdString(), &ask);
        if (ask) {
            while (msg_choose(text, "Declined", {"Yes", "No"}, 1) != 0) {
            }
        } else {
            msg_box(text, "Declined", MsgOk);
        }
        break;
    }
    case TimerTimeout:
        StopTimer(id);
        m_terminal->setEnabled(false);
        m_amount->setEnabled(false);
        // OnWorkerStarted disabled the whole window, so it must be enabled again for Cancel to
        // work; the inputs are switched off one by one because the exchange is still running.
        setEnabled(true);
        m_cancel->setText("Cancel");
        m_cancel->setEnabled(true);
        m_cancel->show();
        debuglog_writeLine(4, "Timeout to payment terminal HB:%d Response:%s", link.m_heartbeats.load(),
                           link.PendingResponseText().c_str());
        break;
    case TimerCancelWait:
        StopTimer(id);
        if (!m_busy)
            return;
        ++m_cancelWaitCount;
        if (!link.m_exchange) {
            // The exchange gave up by itself: the worker reports as usual.
            m_cancel->hide();
            return;
        }
        // With the defaults there are six waits of 5 seconds: counts 1 to 5 start the timer again,
        // and the sixth breaks the exchange off, about 30 seconds after the cancel.
        if (m_cancelWaitCount < timings().cancelWaits) {
            StartTimer(id, timings().cancelWaitMs);
            return;
        }
        m_cancel->hide();
        // The socket is shut down before the join, which would otherwise hold up this thread until
        // the terminal answered or timed out.
        link.BreakOff();
        JoinWorker();
        m_busy = false;
        QDialog::reject();
        break;
    default:
        break;
    }
}

void CPaymentTerminalDlg::OnCancelButton() {
    if (!m_busy)
        return;
    if (msg_choose("Program is waiting for Terminal to respond\n\nAre you sure you want to Cancel ?", "Time-Out",
                   {"Yes", "No"}, 1) != 0)
        return;
    m_cancel->setText("Canceling...");
    m_cancel->setEnabled(false);
    payTerminal_link().m_cancel = 1;
    m_cancelWaitCount = 0;
    // The exchange may end while the question above is open; the timer's work then finds the
    // window not busy and does nothing.
    StartTimer(TimerCancelWait, timings().cancelWaitMs);
}

int paymentTerminal_show(PaymentTerminalRequest* record, QWidget* parent) {
    CPaymentTerminalDlg dialog(record, parent);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

// The return value is the record's result, not the way the window closed. An exception stops here
// instead of crossing the C interface, and the result as it stands at that moment is returned.
extern "C" int _paymentTerminal_request(PaymentTerminalRequest* record) {
    if (!record)
        return 0;
    try {
        common_sessionSetUp(SetUpControlFile);
        if (!common_haveApplication())
            return record->result;
        CommonKitBracket kit(4);
        paymentTerminal_show(record, QApplication::activeWindow());
        return record->result;
    } catch (...) {
        return record->result;
    }
}
