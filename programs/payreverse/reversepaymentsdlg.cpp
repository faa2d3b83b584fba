/*
 * Lets the user pick an employee, see the payments that can still be reversed, and reverse one
 * after confirming. The dialog has two states told apart by m_employee: empty while an employee is
 * being chosen, set while that employee's payments are listed. The entry leads through the lookup
 * to the list, and closing steps back the same way before it ends the dialog. The file work
 * belongs to the reversal object, which must open before the employee list is filled; m_rows and
 * the visible list are kept in step here.
 */
#include "reversepaymentsdlg.h"

#include "balloon.h"
#include "combobox.h"
#include "employeeid.h"
#include "input.h"
#include "isam.h"
#include "msgseam.h"
#include "numtext.h"
#include "paymast.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "resources.h"
#include "session.h"
#include "sessionenvironment.h"
#include "sessionwindow.h"
#include "setupinf.h"
#include "text.h"
#include "themedgroupbox.h"
#include "windowhelpers.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kButtonWidth = 130, kButtonHeight = 24;

void addColumn(CReportCtrl* list, const char* title, int type, int width, const char* picture = "") {
    CReportColumnDef c;
    c.title = title;
    c.type = type;
    c.width = width;
    c.picture = picture;
    list->AddColumn(c);
}

std::string picture(const char* format, double value) {
    return num_formatPicture(format, value);
}

} // namespace

CReversePaymentsDlg::CReversePaymentsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Edit Monthly Summay");
    qor_setResolution(this, 0, 28);
    resize(960, 560);
    session_start("PAY", this, 25);
    setWindowTitle(QString::fromStdString(session_windowTitle("PAY", "Reverse Payments")));

    m_group = new CThemedGroupBox("Employee", this);
    m_group->InitColors(1);
    // The frame is a sibling of the entry and covers the same area, so it must let mouse clicks
    // pass through.
    m_group->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_input = new CQOR_Input(this);
    m_input->setObjectName("employeeInput");
    m_input->SetFormat('A', 5, 0);
    m_input->setFont(QFont("Courier New", 11));
    m_combo = m_input->CreateComboBox(CQOR_ComboBox::KindDropDown, 1001, 0);
    m_combo->setObjectName("employeeCombo");
    m_combo->SetSearchType(9);
    m_combo->SetEnterCallback([this](CQOR_ComboBox* combo) { return OnEmployeeEnter(combo->editText()); });
    // Acts only while no employee is chosen. OnEmployeeEnter sets m_employee before it changes the
    // combo's value, so a selection change caused by that does not run the lookup again.
    m_combo->SetSelChangeCallback([this](CQOR_ComboBox* combo) {
        if (combo->currentIndex() >= 0 && m_employee.empty())
            OnEmployeeEnter(combo->itemCode(combo->currentIndex()));
    });
    m_employeeText = new QLabel(this);
    m_employeeText->setObjectName("employeeText");
    m_employeeText->setFont(QFont("Arial", 11));
    m_employeeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_list = new CReportCtrl(this);
    m_list->setObjectName("payments");
    m_list->setFont(QFont("Courier New", 11));
    m_list->SetGridLines(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    addColumn(m_list, "Emp", 'A', 5);
    addColumn(m_list, "Name", '@', 8);
    addColumn(m_list, "Cheque", '@', 10);
    addColumn(m_list, "Pay Date", 'G', 10);
    addColumn(m_list, "Dept", '@', 5);
    // Widths in characters, room for the pictures' widest values.
    addColumn(m_list, "Gross", 'C', 13, "#,###,###.##");
    addColumn(m_list, "Net", 'C', 13, "#,###,###.##");
    addColumn(m_list, "CPP", 'C', 10, "##,###.##");
    addColumn(m_list, "EI", 'C', 10, "##,###.##");
    addColumn(m_list, "Type", '@', 14);
    m_reverse = new QPushButton("&Reverse Entry", this);
    m_close = new QPushButton("&Close", this);
    connect(m_reverse, &QPushButton::clicked, this, &CReversePaymentsDlg::OnReverseEntry);
    connect(m_close, &QPushButton::clicked, this, &CReversePaymentsDlg::OnClose);

    ReversalOptions options;
    options.dataFolder = g_session.payPath;
    options.client = g_session.payClient;
    options.payAlone = g_session.payAlone != 0;
    options.glFolder = g_session.glPath;
    options.glClient = g_session.glClient;
    // Payroll alone short-circuits the setup lookup, so reconciliation is off there whatever the
    // GL setup holds.
    options.glReconcile = !options.payAlone && setupinf_isEnabledFor("GL", "GLRECONCILE", g_session.glClient.c_str());
    options.depositRetry = true;
    options.status = [](const std::string& text) { _messagewindow_settext(text.c_str()); };
    m_reversal = std::make_unique<CPaymentReversal>(options);
    if (!m_reversal->Open()) {
        if (!m_reversal->ProblemShown())
            msg_box(m_reversal->Problem());
        // The constructor cannot return a failure, so m_ended records it. The employee list,
        // starting state and layout are skipped, and the reversal object exists but is not open.
        m_ended = true;
        return;
    }
    FillEmployees();
    EmployeeMode();
    LayoutControls();
}

CReversePaymentsDlg::~CReversePaymentsDlg() {
    // Destroys the reversal object while the other members and the child widgets still exist; the
    // widgets go later, in the base class destructor.
    m_reversal.reset();
}

// Walks the master by its name key, so employees are added in that key's order, until an address
// of 0 ends it. The key buffer is handed from call to call and must not be altered between them.
void CReversePaymentsDlg::FillEmployees() {
    char key[64];
    for (long a = FRSKEY(PAYMAST_NAME_KEY, key); a != 0; a = NXTKEY(PAYMAST_NAME_KEY, key)) {
        // The unpack works on the shared master record, so the address has to be set first.
        paymast_record().address = a;
        paymast_unpackFields(1);
        char shown[160];
        // The number is padded or cut to five characters so the names line up: "12" takes three
        // trailing blanks before the dash. The item's code stays the stored number, which the
        // selection callback passes on.
        std::snprintf(shown, sizeof shown, "%-5.5s - %s", employeeId_shown(paymast_field(EMP_NUMBER)).c_str(),
                      paymast_field(EMP_NAME));
        m_combo->AddItem(paymast_field(EMP_NUMBER), shown);
    }
}

// At 960 by 560 the list starts at 140 and is 380 high, ending at 520 where the buttons begin;
// they sit at 340 and 490 across. The minimum sizes keep the widths and heights from going
// negative in a small window.
void CReversePaymentsDlg::LayoutControls() {
    const QRect area = rect();
    m_group->setGeometry(10, 4, 270, 70);
    m_input->setGeometry(25, 30, 240, 26);
    m_combo->setGeometry(25, 30, 240, 26);
    m_employeeText->setGeometry(300, 10, std::max(100, area.width() - 320), 110);
    m_list->setGeometry(10, 180 - 40, std::max(100, area.width() - 20), std::max(60, area.height() - 140 - 80 + 40));
    const int top = area.height() - 40;
    const int left = (area.width() - 2 * kButtonWidth - 20) / 2;
    m_reverse->setGeometry(left, top, kButtonWidth, kButtonHeight);
    m_close->setGeometry(left + kButtonWidth + 20, top, kButtonWidth, kButtonHeight);
}

void CReversePaymentsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CReversePaymentsDlg::EmployeeMode() {
    m_employee.clear();
    m_rows.clear();
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    m_employeeText->clear();
    m_input->setEnabled(true);
    m_combo->setEnabled(true);
    m_combo->SetValue("");
    m_list->setEnabled(false);
    m_reverse->setEnabled(false);
    m_close->setText("&Close");
    m_combo->setFocus();
    // The constructor calls this before the dialog is shown, when there is nothing on screen for a
    // balloon to point at.
    if (isVisible())
        balloon_showForControl("Employee", "Type Employee Number and press Enter\n\nType a question mark to search", m_combo, 1);
}

// Returns 1 when the entry is refused and 0 when it is accepted. An empty number is refused
// without a lookup, and a refusal leaves the dialog in its choosing state.
int CReversePaymentsDlg::OnEmployeeEnter(const std::string& typed) {
    const std::string employee = employeeId_normalise(typed);
    std::string shown;
    if (employee.empty() || !m_reversal->LookUpEmployee(employee, &shown)) {
        msg_box("Employee not found");
        m_combo->SetValue("");
        return 1;
    }
    m_employee = employee;
    m_combo->SetValue(employeeId_shown(employee));
    // Takes each byte as one Latin-1 character, so the text is not read as UTF-8.
    m_employeeText->setText(QString::fromLatin1(shown.c_str()));
    ListPayments();
    m_input->setEnabled(false);
    m_combo->setEnabled(false);
    m_list->setEnabled(true);
    m_reverse->setEnabled(true);
    m_close->setText("&Cancel");
    m_list->setFocus();
    return 0;
}

void CReversePaymentsDlg::ListPayments() {
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    m_rows = m_reversal->ListPayments(m_employee);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const ReversalRow& r = m_rows[i];
        const int row = m_list->InsertRow(static_cast<int>(i), employeeId_shown(r.employee).c_str());
        m_list->SetCellText(row, 1, "");
        m_list->SetCellText(row, 2, std::to_string(r.cheque).c_str());
        m_list->SetCellText(row, 3, r.payDate.c_str());
        m_list->SetCellText(row, 4, r.department.c_str());
        m_list->SetCellText(row, 5, picture("#,###,###.##", r.gross).c_str());
        m_list->SetCellText(row, 6, picture("#,###,###.##", r.net).c_str());
        m_list->SetCellText(row, 7, picture("##,###.##", r.cpp).c_str());
        m_list->SetCellText(row, 8, picture("##,###.##", r.ei).c_str());
        m_list->SetCellText(row, 9, r.deposit ? "Auto Deposit" : "Cheque");
        // The row carries its record number because positions shift when a row is deleted. The key
        // is an int, so the record number must fit in one.
        m_list->SetRowKey(row, static_cast<int>(r.record));
    }
}

void CReversePaymentsDlg::OnReverseEntry() {
    if (m_employee.empty())
        return;
    // The list permits selecting several rows, but one payment is reversed at a time, so none or
    // several are turned away here.
    if (m_list->CountRows(RPT_SELECTED) != 1) {
        msg_box("Please select entry to Reverse", "Reverse");
        return;
    }
    const int row = m_list->FindNextRow(RPT_SELECTED, -1);
    if (row < 0)
        return;
    if (msg_box("Reverse this Payment ?\n\nThis action cannot be undone", "Confirm Reversal", MsgYesNo, AnswerNo) != AnswerYes)
        return;
    const long record = m_list->GetRowKey(row);
    if (m_reversal->Reverse(m_employee, record) == CPaymentReversal::Reversed) {
        // A refused reversal leaves the list as it was. After a successful one the row goes from
        // both the list and m_rows, matched by record number.
        m_list->DeleteRow(row, false);
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            if (it->record == record) {
                m_rows.erase(it);
                // The erase invalidates the iterator, so the loop must stop here.
                break;
            }
        }
        msg_box(m_reversal->Done(), "Reverse");
    }
}

// With an employee chosen, this only returns to the choosing state; a second call closes the files
// and ends the dialog.
void CReversePaymentsDlg::OnClose() {
    if (!m_employee.empty()) {
        EmployeeMode();
        return;
    }
    m_reversal->Close();
    // Calling reject() here instead would come straight back into this method.
    QDialog::done(QDialog::Rejected);
}

// Qt sends Escape and the window's close button here, so both follow the same two steps as the
// button.
void CReversePaymentsDlg::reject() {
    OnClose();
}
