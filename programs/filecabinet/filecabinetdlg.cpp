/*
 * Shows the stored payroll documents in a list and opens or mails the selected ones. Choosing a
 * type refills the period box, but the list changes only on Apply, which queries by type, employee
 * and period and keeps the result in m_documents. Each row's key is an index into that vector, and
 * both opening and mailing go from the selected rows through those keys to the documents. Mailing
 * checks the recipients' addresses first, asks for one combined mail or separate ones, then builds
 * each mail and hands it to the chosen sender.
 */
#include "filecabinetdlg.h"

#include "ansitext.h"
#include "combobox.h"
#include "datapath.h"
#include "datetext.h"
#include "employeeid.h"
#include "isam.h"
#include "msgseam.h"
#include "payname.h"
#include "prefs.h"
#include "qorcommon.h"
#include "reportctrl.h"
#include "reportdelivery.h"
#include "session.h"
#include "sessionenvironment.h"
#include "syswait.h"
#include "text.h"
#include "windowhelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSettings>

#include <cstdio>

namespace {

// Takes the place of the address once the selection has more than one recipient. It must never
// equal a real address; having no at sign, it cannot be one.
constexpr const char* kMultiple = "MULTIPLE";

void addColumn(CReportCtrl* list, const char* title, int type, int width) {
    CReportColumnDef c;
    c.title = title;
    c.type = type;
    c.width = width;
    list->AddColumn(c);
}

// Drops the last four characters without looking at them, so 2025.pdf gives 2025; a name of four
// characters or fewer comes back whole.
std::string stem(const std::string& name) {
    return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}

// Left open by the design: a setting of the installation.
std::string defaultSender() {
    // A missing setting reads as an empty string, which OnEmailDocuments then turns down as a
    // sender address.
    return QSettings("TessalyData", "Payroll").value("Mail/DefaultSender").toString().toStdString();
}

} // namespace

int dlg_layoutButtonRowEx(QWidget* /*dialog*/, int left, int /*top*/, int right, int bottom, int width, int height,
                          const std::vector<QWidget*>& buttons) {
    const int count = static_cast<int>(buttons.size());
    if (count == 0)
        return 0;
    const int y = bottom - 8 - height;
    if (count == 1) {
        buttons[0]->setGeometry(left + (right - left - width / 2) / 2, y, width / 2, height);
        buttons[0]->show();
        return 1;
    }
    // The half-width last button leaves the row width / 2 shorter than count full buttons, and
    // width / 4 moves it right by half of that. Three buttons of 140 in a width of 560 start at
    // (560 - 432) / 2 + 35 = 99, then 243 and 387, the last one 70 wide.
    int x = left + (right - count * (width + 4) - left) / 2 + width / 4;
    for (int i = 0; i < count; ++i) {
        const int w = i == count - 1 ? width / 2 : width;
        buttons[static_cast<size_t>(i)]->setGeometry(x, y, w, height);
        buttons[static_cast<size_t>(i)]->show();
        x += w + 4;
    }
    return count;
}

CSelectEmailOptionDlg::CSelectEmailOptionDlg(QWidget* parent, const EmailOptionState& state) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Email Option"));
    resize(560, 150);
    m_combine = new QRadioButton(ui_fromAnsi(state.combineText), this);
    m_separate = new QRadioButton(
        QStringLiteral("Multiple Emails - Send each selected Employee a separate email with their attachment"), this);
    m_combine->setGeometry(12, 12, 536, 24);
    m_separate->setGeometry(12, 44, 536, 24);
    // Radio buttons with the same parent exclude each other, so checking the combined choice below
    // clears this default. The combined choice can be checked and disabled at once, as it is for a
    // single document.
    m_separate->setChecked(true);
    m_combine->setEnabled(state.combineEnabled);
    if (state.combineChecked)
        m_combine->setChecked(true);
    m_send = new QPushButton(QStringLiteral("Send Email(s)"), this);
    m_sendUsing = new QPushButton(ui_fromAnsi(state.sendUsingText), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    std::vector<QWidget*> shown;
    // The order here is the order on screen, and the last shown button gets half the width. Hidden
    // buttons must stay out of the list, because the layout calls show() on every button it is
    // given.
    for (auto [button, show] : {std::pair{m_send, state.showSend}, std::pair{m_sendUsing, state.showSendUsing},
                                std::pair{m_cancel, state.showCancel}}) {
        button->setVisible(show);
        if (show)
            shown.push_back(button);
    }
    dlg_layoutButtonRowEx(this, 0, 0, width(), height(), shown.size() == 3 ? 140 : 160, 25, shown);
    connect(m_send, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(m_sendUsing, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the choice into the fields before the dialog closes. Cancel does not come through here,
// so both fields then keep their initial false.
void CSelectEmailOptionDlg::Finish(bool ownProgram) {
    m_combined = m_combine->isChecked();
    m_ownProgram = ownProgram;
    accept();
}

CPayrollDocumentsDlg::CPayrollDocumentsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Payroll Documents"));
    qor_setResolutionExact(this, 900, 800, 28);
    session_start("PAY", this, 0x19);
    setWindowTitle(ui_fromAnsi(session_windowTitle("PAY", "Payroll Documents")));
    INTISAM(12, 12, 4);
    // The path and client are read from g_session, so this has to follow session_start, and it
    // stands before the files are opened.
    MKN_SETUP(g_session.payPath.c_str(), g_session.payClient.c_str());
    m_files.Open();

    auto label = [this](const char* text, int x) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setGeometry(x, 8, 200, 20);
    };
    label("Document Type", 10);
    label("Employee", 200);
    label("Time Period", 520);
    m_type = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_type->setObjectName("documentType");
    m_employee = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_employee->setObjectName("employee");
    m_period = new CQOR_ComboBox(this, CQOR_ComboBox::KindDropList);
    m_period->setObjectName("timePeriod");
    m_type->setGeometry(10, 30, 170, 26);
    m_employee->setGeometry(200, 30, 300, 26);
    m_period->setGeometry(520, 30, 220, 26);
    m_apply = new QPushButton(QStringLiteral("&Apply"), this);
    m_apply->setGeometry(760, 30, 100, 26);
    m_list = new CReportCtrl(this);
    m_list->setObjectName("documents");
    m_list->SetGridLines(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_email = new QPushButton(QStringLiteral("Email"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    connect(m_apply, &QPushButton::clicked, this, &CPayrollDocumentsDlg::OnApply);
    connect(m_open, &QPushButton::clicked, this, &CPayrollDocumentsDlg::OnOpen);
    connect(m_email, &QPushButton::clicked, this, &CPayrollDocumentsDlg::OnEmailDocuments);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the selection like the Open button, so it opens every selected
    // row and not just the one under the pointer.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnOpen(); });

    // The empty code means no employee filter; OnApply tests for it before it normalises the
    // number.
    m_employee->AddItem("", "<All>");
    for (const CabinetEmployee& e : m_files.Employees()) {
        char shown[200];
        // The number is padded or cut to exactly five characters so that the names line up. The
        // item code beside it keeps the number uncut.
        std::snprintf(shown, sizeof shown, "%-5.5s - %s", employeeId_shown(e.number).c_str(), e.name.c_str());
        m_employee->AddItem(employeeId_shown(e.number), shown);
    }
    m_employee->setCurrentIndex(0);
    m_type->AddItem("S", "Pay Stubs");
    m_type->AddItem("T", "T4 Slips");
    m_type->SetValue("S");
    // The signal is connected only after this call, so the period box is filled once here and from
    // then on by each change of type. The document list stays empty until Apply is pressed.
    OnTypeChange();
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnTypeChange(); });
    LayOut();
}

CPayrollDocumentsDlg::~CPayrollDocumentsDlg() {
    m_files.Close();
}

// Uses the list and the three buttons without a null check, so they must exist before a resize
// event arrives. An area of 900 by 800 gives a list of 880 by 660; the lower limits keep the
// list's size positive in a very small window.
void CPayrollDocumentsDlg::LayOut() {
    const QRect area = rect();
    m_list->setGeometry(10, 80, std::max(100, area.width() - 20), std::max(60, area.height() - 80 - 60));
    dlg_layoutButtonRow(this, 0, 0, area.width(), area.height() - 25, 100, 24, {m_open, m_email, m_close});
}

void CPayrollDocumentsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

// Fills the period box with codes that OnApply reads back: a year or nothing for T4 slips; a
// letter or a payment date for pay stubs. The document list is left alone, so it may show another
// type than the box until the next Apply.
void CPayrollDocumentsDlg::OnTypeChange() {
    m_period->clear();
    if (std::string(m_type->GetValue()) == "T") {
        m_period->AddItem("", "<All>");
        for (int year : cabinet_t4Years())
            m_period->AddItem(std::to_string(year), std::to_string(year));
        // The first year is preselected without a check, so cabinet_t4Years must return at least
        // one.
        m_period->SetValue(std::to_string(cabinet_t4Years()[0]));
        return;
    }
    m_period->AddItem("A", "<All>");
    m_period->AddItem("M", "Current Month");
    m_period->AddItem("L", "Last Month");
    m_period->AddItem("Y", "Current Year");
    m_period->AddItem("N", "Last Year");
    for (const std::string& date : m_files.RecentPaymentDates()) {
        char shown[16] = {};
        date_toDisplay(date.c_str(), shown, sizeof shown);
        char text[64];
        std::snprintf(text, sizeof text, "Payments Dated %s", shown);
        // The code keeps the date in its stored form, which cabinet_periodBounds accepts as a
        // period; only the text uses the display form.
        m_period->AddItem(date, text);
    }
    m_period->SetValue("M");
}

void CPayrollDocumentsDlg::OnApply() {
    const char kind = std::string(m_type->GetValue()) == "T" ? 'T' : 'S';
    std::string employee = m_employee->currentIndex() >= 0 ? m_employee->itemCode(m_employee->currentIndex()) : "";
    if (!employee.empty())
        employee = employeeId_normalise(employee);
    const std::string period = m_period->currentIndex() >= 0 ? m_period->itemCode(m_period->currentIndex()) : "";
    while (m_list->GetRowCount() > 0)
        m_list->DeleteRow(0, false);
    // The columns are rebuilt on each Apply because the two types differ: column 2 is a date or a
    // year, and column 4 exists for pay stubs only.
    m_list->DeleteAllColumns();
    addColumn(m_list, "", '@', 2);
    addColumn(m_list, "Employee", '@', 30);
    if (kind == 'S') {
        addColumn(m_list, "Date", 'G', 10);
        addColumn(m_list, "Email", '@', 30);
        addColumn(m_list, "Payment ID", '@', 12);
    } else {
        addColumn(m_list, "Year", '@', 6);
        addColumn(m_list, "Email", '@', 30);
    }
    CabinetQuery query;
    query.kind = kind;
    if (kind == 'S')
        cabinet_periodBounds(period, &query.from, &query.to);
    else
        query.year = period;
    std::vector<CabinetEmployee> employees;
    for (const CabinetEmployee& e : m_files.Employees())
        if (employee.empty() || e.number == employee)
            employees.push_back(e);
    CabinetListing listing = cabinet_list(g_session.payPath, g_session.payClient, employees, query);
    // The new documents must be in place before the rows are keyed, as the keys index this vector.
    // A later Apply replaces it and with it the meaning of every key.
    m_documents = std::move(listing.documents);
    for (size_t i = 0; i < m_documents.size(); ++i) {
        const CabinetDocument& d = m_documents[i];
        const int row = m_list->InsertRow(static_cast<int>(i), "");
        m_list->SetRowKey(row, static_cast<int>(i));
        m_list->SetCellText(row, 1, (employeeId_shown(d.number) + " " + d.name).c_str());
        m_list->SetCellText(row, 2, kind == 'S' ? d.date.c_str() : d.year.c_str());
        m_list->SetCellText(row, 3, d.email.c_str());
        if (kind == 'S')
            m_list->SetCellText(row, 4, d.paymentId.c_str());
    }
    if (listing.truncated)
        msg_box("Only the first 500 documents are listed", "Payroll Documents");
}

// Starts before the first row with -1 and continues after each hit until a negative row comes
// back. The result holds indices into m_documents, not row numbers, and a key outside the vector
// is passed over.
std::vector<int> CPayrollDocumentsDlg::SelectedDocuments() const {
    std::vector<int> chosen;
    for (int row = m_list->FindNextRow(RPT_SELECTED, -1); row >= 0; row = m_list->FindNextRow(RPT_SELECTED, row)) {
        const int key = m_list->GetRowKey(row);
        if (key >= 0 && key < static_cast<int>(m_documents.size()))
            chosen.push_back(key);
    }
    return chosen;
}

void CPayrollDocumentsDlg::OnOpen() {
    const std::vector<int> chosen = SelectedDocuments();
    if (chosen.empty()) {
        msg_box("Please select document to open", "Open");
        return;
    }
    for (int i : chosen) {
        const CabinetDocument& d = m_documents[static_cast<size_t>(i)];
        if (g_session.payAlone) {
            pdfview_open(d.path.c_str(), "", 0, 0, 0);
            continue;
        }
        char title[300];
        // The kind comes from the document and not from the type box, which may have changed since
        // Apply. Slip files are named by year alone, so the employee number in the title tells two
        // slips of 2025 apart.
        if (d.kind == 'T')
            std::snprintf(title, sizeof title, "T4-%s-%s.pdf", employeeId_shown(d.number).c_str(),
                          stem(d.fileName).c_str());
        else
            std::snprintf(title, sizeof title, "%s.pdf", stem(d.fileName).c_str());
        pdfview_open(d.path.c_str(), title, 1, 0, 0);
    }
}

// Needs at least one document, since subject, body text and name come from the first. One Apply
// lists a single kind, so the subject fits all attachments. The sender is the first that is not
// empty of the company header line, the session's address and the installation setting; for the
// user's own program it stays empty.
CabinetMail CPayrollDocumentsDlg::Message(const std::vector<int>& documents, const std::string& recipient,
                                          bool ownProgram) {
    const CabinetDocument& first = m_documents[static_cast<size_t>(documents[0])];
    CabinetMail mail;
    mail.subject = std::string(cabinet_kindText(first.kind)) + " Attached";
    if (!ownProgram) {
        mail.sender = text_trimmedRight(g_companyHeader.line22);
        if (mail.sender.empty())
            mail.sender = g_session.email;
        if (mail.sender.empty())
            mail.sender = defaultSender();
    }
    mail.recipient = recipient;
    mail.body = cabinet_bodyText(m_files.MailBody(first.kind), first.kind, first.name);
    for (int i : documents)
        mail.attachments.push_back(m_documents[static_cast<size_t>(i)].path);
    return mail;
}

// A chooser that has been set answers instead of the dialog, so no window opens. After Cancel all
// three answers are false.
CPayrollDocumentsDlg::EmailChoice CPayrollDocumentsDlg::ChooseOption(const EmailOptionState& state) {
    if (m_chooser)
        return m_chooser(state);
    CSelectEmailOptionDlg dialog(this, state);
    EmailChoice choice;
    choice.send = dialog.exec() == QDialog::Accepted;
    choice.combine = dialog.combine();
    choice.ownProgram = dialog.ownProgram();
    return choice;
}

void CPayrollDocumentsDlg::OnEmailDocuments() {
    if (g_session.payAlone && !m_askedMailProgram) {
        // Set before the question is answered, so it is asked at most once per window: after a No,
        // the next click goes on without asking.
        m_askedMailProgram = true;
        if ((std::string(session_mailProgramName()).empty() || !cabinet_ownProgramInstalled()) &&
            msg_box("To send email a local email program must be installed.\n\nNo email program was "
                    "detected.\n\nAttempt anyway?",
                    "No Email Program", MsgYesNo) != AnswerYes)
            return;
    }
    const std::vector<int> chosen = SelectedDocuments();
    if (chosen.empty()) {
        msg_box("Please select one or more documents to email", "Email");
        return;
    }
    std::string recipient;
    // Every address is checked before the options are offered, so one missing or invalid address
    // stops the whole job before any mail has gone out.
    for (int i : chosen) {
        const CabinetDocument& d = m_documents[static_cast<size_t>(i)];
        if (d.email.empty()) {
            msg_box("One of more of the selected employees does not have an email address", "Missing Email");
            return;
        }
        if (!cabinet_addressValid(d.email)) {
            msg_box("Email address of " + d.name + " is not valid", "Invalid");
            return;
        }
        // The marker sticks once set: for addresses a, b, a the value goes a, MULTIPLE, MULTIPLE.
        // Addresses are compared as exact text.
        recipient = recipient.empty() || recipient == d.email ? d.email : kMultiple;
    }
    const EmailOptionState state =
        emailoptions_state(static_cast<int>(chosen.size()), recipient, g_session.payAlone != 0,
                           (g_session.sessionState & 0x2) != 0, session_mailProgramName());
    const EmailChoice choice = ChooseOption(state);
    if (!choice.send)
        return;
    auto send = [&](const CabinetMail& mail) {
        if (m_sender)
            return m_sender(mail, choice.ownProgram);
        return choice.ownProgram ? cabinet_sendOwnProgram(mail) : cabinet_sendAdvancedEmail(mail);
    };
    auto senderValid = [&](const CabinetMail& mail) {
        // Mail through the user's own program carries no sender from here, so there is nothing to
        // check.
        if (choice.ownProgram || cabinet_addressValid(mail.sender))
            return true;
        msg_box("Email address of " + mail.sender + " is not valid", "Invalid");
        return false;
    };
    // The second condition holds even if a chooser asks to combine: documents for different
    // addresses always go out separately.
    if (choice.combine && recipient != kMultiple) {
        const CabinetMail mail = Message(chosen, recipient, choice.ownProgram);
        if (!senderValid(mail))
            return;
        _messagewindow_settext(("Sending Email to " + recipient).c_str());
        const bool sent = send(mail);
        if (!choice.ownProgram) {
            _messagewindow_settext(sent ? "Sending Complete" : "Sending Failed");
            // Keeps the result readable for two seconds before the text is cleared at the end.
            sys_waitSeconds(2);
        }
    } else {
        for (int i : chosen) {
            const CabinetDocument& d = m_documents[static_cast<size_t>(i)];
            // The braces make a list of one document, so each mail greets its own employee and
            // carries one attachment. The sender does not depend on the document, so an invalid
            // one already stops the loop at the first.
            const CabinetMail mail = Message({i}, d.email, choice.ownProgram);
            if (!senderValid(mail))
                return;
            _messagewindow_settext(("Sending Email to " + d.email).c_str());
            // A failed mail does not end the loop; the remaining documents are still tried.
            if (!send(mail) && !choice.ownProgram) {
                _messagewindow_settext(("Sending Failed to " + d.email).c_str());
                sys_waitSeconds(2);
            }
        }
        _messagewindow_settext("Sending Complete");
        sys_waitSeconds(2);
    }
    _messagewindow_settext("");
}
