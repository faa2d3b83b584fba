/*
 * Leads one technician at a time through starting or ending service work. The employee entry sets
 * m_current and m_now, and the order entry sets m_orderNumber, puts the rounded time in its field
 * and starts the countdown on one of two buttons. That button's handler writes through svc_start
 * or svc_end. Handlers return early while the state they need is empty, so the two entries must
 * succeed in that order. Start, end and cancel all finish in Reset, which brings the page back to
 * the employee entry.
 */
#include "servicetimepage.h"

#include "clockemployees.h"
#include "combobox.h"
#include "input.h"
#include "msgseam.h"
#include "qorcommon.h"
#include "reportctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

CServiceTimePage::CServiceTimePage(QWidget* parent) : QWidget(parent) {
    auto label = [this](const char* text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, 100, 24);
    };
    label("Employee", 20, 24);
    label("Service Order", 20, 60);
    label("Time", 20, 96);
    m_employee = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropDown);
    m_employee->setObjectName("serviceEmployee");
    m_employee->SetFormat('A', 5, 0);
    m_employee->setEditable(true);
    m_employee->SetSearchType(9);
    m_employee->setGeometry(120, 22, 260, 26);
    // While the text still equals the chosen item's text, the item's code is passed on instead of
    // the display text. Anything typed over it goes to OnEmployeeEnter as typed.
    m_employee->SetEnterCallback([this](CQOR_ComboBox* combo) {
        std::string typed = combo->currentText().toStdString();
        const int index = combo->currentIndex();
        if (index >= 0 && combo->itemText(index).toStdString() == typed)
            typed = combo->itemCode(index);
        return OnEmployeeEnter(typed);
    });
    m_order = new CQOR_Input(this);
    m_order->setObjectName("serviceOrder");
    m_order->SetFormat('@', 7, 0);
    m_order->setGeometry(120, 58, 100, 26);
    m_order->SetEnterCallback([this](CQOR_Input* input) { return OnOrderEnter(input->GetValue()); }, 0);
    m_time = new CQOR_Input(this);
    m_time->SetFormat('@', 5, 0);
    m_time->setReadOnly(true);
    m_time->setGeometry(120, 94, 80, 26);
    m_time->setFont(QFont("Tahoma", 14, QFont::Bold));
    m_spin = new CTimeSpin(this);
    m_spin->setGeometry(202, 94, 20, 26);
    m_spin->onStep = [this](int steps) { OnSpin(steps); };
    m_start = new QPushButton("Start Time", this);
    m_end = new QPushButton("End Time", this);
    m_cancel = new QPushButton("Cancel", this);
    m_start->setGeometry(240, 90, 130, 34);
    m_end->setGeometry(380, 90, 130, 34);
    m_cancel->setGeometry(520, 90, 100, 34);
    connect(m_start, &QPushButton::clicked, this, [this] { OnStartTime(); });
    connect(m_end, &QPushButton::clicked, this, [this] { OnEndTime(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    m_detail = new QLabel(this);
    m_detail->setObjectName("serviceDetail");
    m_detail->setFont(QFont("Liberation Mono", 9));
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detail->setGeometry(640, 20, 220, 110);
    m_list = new CReportCtrl(this);
    m_list->setObjectName("serviceList");
    m_list->AddColumn({"", 'A', 6, {}});
    m_list->AddColumn({"Employee", '@', 15, {}});
    m_list->AddColumn({"Order", 'A', 7, {}});
    m_list->AddColumn({"Product", '@', 8, {}});
    m_list->AddColumn({"Make", '@', 12, {}});
    m_list->AddColumn({"Model", '@', 15, {}});
    m_list->AddColumn({"Start", '@', 8, {}});
    m_list->AddColumn({"End", '@', 8, {}});
    m_list->AddColumn({"Total", '@', 8, {}});
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OnRowChosen(index.row());
    });
    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, [this] { OnCountdownTick(); });
    m_countdown.SetTimer(m_tick);

    // The hooks capture nothing of the page, so they hold no pointer to it that could outlive it.
    ServiceHooks hooks;
    hooks.status = [](const std::string& text) { _messagewindow_settext(text.c_str()); };
    // The window keeps painting while a locked order is waited for.
    hooks.wait = [](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        // One processEvents call may return early when nothing is pending, so the loop runs until
        // the full wait has elapsed. The 50 limits how long a single call keeps handling events.
        while (clock.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    hooks.beep = [] { QApplication::beep(); };
    svc_setHooks(hooks);
    // onBusy is not set yet at this point, so this first Reset reports nothing to the owner.
    Reset();
}

void CServiceTimePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The list starts at y 140 and keeps a margin of 20: a page of 800 by 600 gives it 760 by 440.
    // The lower limits keep its size positive on a tiny page.
    m_list->setGeometry(20, 140, std::max(100, width() - 40), std::max(60, height() - 160));
}

void CServiceTimePage::FillEmployees() {
    m_employee->ClearItems(1);
    for (const ClockEmployee& e : clockemployees_punchList())
        m_employee->AddItem(e.number, clockemployees_comboText(e));
    m_employee->setCurrentIndex(-1);
    m_employee->QComboBox::setEditText(QString());
}

void CServiceTimePage::Init(const ClockSettings& settings) {
    m_settings = settings;
    m_spin->setVisible(m_settings.allowUserChange == 1);
    FillEmployees();
}

// Returns 1 at the first check that fails, leaving m_current empty so that no order can be
// accepted. Old service times are ended only after all checks have passed.
int CServiceTimePage::OnEmployeeEnter(const std::string& typed) {
    ClockEmployee e;
    if (!clockemployees_find(typed, e)) {
        msg_box("Employee not found", "Employee");
        return 1;
    }
    if (e.terminated) {
        msg_box("Employee is terminated", "Employee");
        return 1;
    }
    if (!clock_takeNow(false, m_now))
        return 1;
    const long open = clock_findOpen(e.number.c_str());
    // GetField reads the record that clock_findOpen has just found, so the lookup must come first
    // and a result of 0 must skip the read. The first eight characters are the day: an open punch
    // from 20260114 does not count on 20260115.
    if (open == 0 || std::string(clock_file().GetField(CLK_CLOCK_IN)).substr(0, 8) != m_now.date) {
        msg_box("Employee has not clocked in today", "Employee");
        return 1;
    }
    if (!svc_isDesignation(e.number)) {
        msg_box("Employee is not setup in Cost Designation file", "Employee");
        return 1;
    }
    // Runs before an order can be entered, so outstanding work of the day before is dealt with
    // first. With today 20260115 the second date is 20260114.
    svc_autoEnd(e.number, m_now.date, svc_dayBefore(m_now.date));
    m_current = e.number;
    m_employee->setEnabled(false);
    m_order->setEnabled(true);
    m_cancel->setEnabled(true);
    FillList();
    m_order->setFocus();
    return 0;
}

// Shows the rows of m_current for the day in m_now, so both must be set before the call. Column 2
// has to stay the order number, because OnRowChosen reads it back from there.
void CServiceTimePage::FillList() {
    m_list->DeleteRows(RPT_ALL);
    if (m_current.empty())
        return;
    const std::string name = clockemployees_name(m_current);
    for (const ServiceRow& r : svc_todayRows(m_current, m_now.date)) {
        const int row = m_list->InsertRow(m_list->GetRowCount(), r.designation.c_str());
        m_list->SetRowKey(row, static_cast<int>(r.address));
        m_list->SetCellText(row, 1, name.c_str());
        m_list->SetCellText(row, 2, r.order.c_str());
        m_list->SetCellText(row, 3, r.product.c_str());
        m_list->SetCellText(row, 4, r.make.c_str());
        m_list->SetCellText(row, 5, r.model.c_str());
        m_list->SetCellText(row, 6, r.start.c_str());
        m_list->SetCellText(row, 7, r.end.c_str());
        m_list->SetCellText(row, 8, r.total.c_str());
    }
}

int CServiceTimePage::OnOrderEnter(const std::string& typed) {
    if (m_current.empty())
        return 1;
    ServiceOrder order;
    if (!svc_findOrder(typed, order)) {
        msg_box("Service Order not found", "Service Order");
        return 1;
    }
    const std::string yesterday = svc_dayBefore(m_now.date);
    // Decides which button this entry leads to. It also lets an order with status C through while
    // the technician has work open on it, since that work could not be ended here otherwise.
    const bool open = svc_findOpen(m_current, order.number, yesterday) != 0;
    if (order.status == "C" && !open) {
        msg_box("Service Order is flagged as complete", "Service Order");
        return 1;
    }
    if (svc_lastLine(order.number) > kMaxOrderLines) {
        msg_box("Service Order has reached maximum number of allowable lines.\n\nPlease Close Service Order and "
                "Start a New Service Order",
                "Service Order");
        return 1;
    }
    // The time is taken again because the one from the employee entry may be minutes old by now.
    // This m_now is what gets written as the start or end stamp.
    if (!clock_takeNow(false, m_now))
        return 1;
    m_orderNumber = order.number;
    m_order->SetValue(order.number);
    // Only the user's time is rounded; the stamp keeps its seconds. For 080731 the call gets 0807,
    // which an increment of 15 with method 1 turns into 08:15.
    const std::string hhmm = m_now.time.substr(0, 4);
    m_time->SetValue(clock_roundTime(hhmm.c_str(), m_settings.increment, m_settings.roundMethod));
    m_detail->setText(QString::fromStdString(svc_unitText(svc_unit(order))));
    m_start->setEnabled(!open);
    m_end->setEnabled(open);
    m_order->setEnabled(false);
    if (onBusy)
        onBusy(true);
    if (open)
        m_countdown.Start(m_end, "End", "%s Time (%d)", "End Time");
    else
        m_countdown.Start(m_start, "Start", "%s Time (%d)", "Start Time");
    return 0;
}

void CServiceTimePage::OnCountdownTick() {
    m_countdown.Tick();
}

void CServiceTimePage::OnSpin(int steps) {
    // SetSettings can change allowUserChange without touching the spin's visibility, so the
    // setting is tested again here. A step also stops the countdown, and the technician then has
    // to press the button himself.
    if (m_orderNumber.empty() || m_settings.allowUserChange != 1)
        return;
    m_countdown.Stop();
    m_time->SetValue(clock_spinTime(m_time->GetValue(), m_settings.increment, steps));
}

void CServiceTimePage::OnStartTime() {
    if (m_current.empty() || m_orderNumber.empty())
        return;
    // The start is stamped with m_now from the order entry, not with the moment of the click.
    m_countdown.Stop();
    svc_start(m_current, m_orderNumber, m_now, m_time->GetValue());
    Reset();
}

void CServiceTimePage::OnEndTime() {
    if (m_current.empty() || m_orderNumber.empty())
        return;
    // Stopped before the write, because posting the line may wait for a locked order while events,
    // timer ticks included, keep being handled.
    m_countdown.Stop();
    // Looked up afresh instead of being remembered from the order entry. If nothing is open any
    // more, the page just resets.
    const long at = svc_findOpen(m_current, m_orderNumber, "");
    if (at != 0)
        svc_end(at, m_now.date + m_now.time, m_time->GetValue(), "");
    Reset();
}

void CServiceTimePage::OnCancel() {
    Reset();
}

// Only fills the order field, and only while it is enabled and exactly one row is selected.
// OnOrderEnter is not called from here.
void CServiceTimePage::OnRowChosen(int row) {
    if (!m_order->isEnabled() || m_list->CountRows(RPT_SELECTED) != 1)
        return;
    m_order->SetValue(m_list->GetItemText(row, 2));
}

// Leaves m_now and the settings alone. The employee combo is enabled before it gets the focus,
// since a disabled widget cannot take it.
void CServiceTimePage::Reset() {
    m_countdown.Stop();
    m_time->SetValue("");
    m_current.clear();
    m_orderNumber.clear();
    m_order->SetValue("");
    m_detail->clear();
    m_list->DeleteRows(RPT_ALL);
    m_employee->setCurrentIndex(-1);
    m_employee->QComboBox::setEditText(QString());
    m_employee->setEnabled(true);
    m_order->setEnabled(false);
    m_start->setEnabled(false);
    m_end->setEnabled(false);
    m_cancel->setEnabled(false);
    if (onBusy)
        onBusy(false);
    m_employee->setFocus();
}
